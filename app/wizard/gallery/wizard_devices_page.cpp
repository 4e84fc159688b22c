// The wizard-devices page of ui-gallery: TesselApp's device-list page in the
// wizard sheet, with the program's own resources, the shipped English
// language file and TesselApp.ini:
//   ui-gallery --page wizard-devices [--search | --sim-printers N] [--rtl]
//              [--test-font] [--snapshot file.png [--stay]]
// Without --search the page shows two USB printers of the package's model
// (USB001 checked) and searches nothing. With --search it searches as on
// its first activation in the program (installed printers, ScoutDlg's USB
// and network searches, behind the wait dialog), and the picture is taken
// once the rows are shown; "Add Printer" then opens ScoutDlg's search
// dialog. Run it in a network of its own (tools/ui-demo does): the searches
// broadcast. With --sim-printers N (1 to 8) the page first moves into a
// network namespace of its own and starts N printer-sim printers of the
// package's model there (10.77.0.2, 10.77.0.3, ...; "Room 1", "Room 2",
// ...), then searches; it refuses to start them anywhere else. --rtl lays
// it out mirrored; --test-font draws "Segoe UI" in the test font instead of
// DejaVu Sans.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/CZELPropertySheet.h"
#include "gallery_page.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/ui.h"
#include "win/clock.h"
#include "win/listview.h"
#include "wizard_gallery_sheet.h"

namespace {

// The longest a search may take before the picture is taken all the same.
constexpr DWORD kLongestSearchMs = 60000;

AppDeviceInfoRecord GalleryUsbPrinter(const wchar_t* port)
{
    AppDeviceInfoRecord record;
    record.connectionKind = 1;
    record.portName = port;
    record.modelName = L"Halvern LX-4200 Series";
    record.firmwareVersion = L"HLX4200_V1.00.01.10";
    return record;
}

// The page's printers: printer-sims of the package's model, printer n in
// "Room n".
std::vector<std::string> DevicesPagePrinterArguments(int n)
{
    char mac[32];
    std::snprintf(mac, sizeof mac, "02:ab:cd:00:59:%02x", n);
    return {"--snmp",
            "--snmp-listen",
            "udp:161",
            "--mac",
            mac,
            "--firmware",
            "HLX4200_V1.00.01.10",
            "--device-id",
            "MFG:Halvern;CMD:PJL;MDL:LX-4200 Series;FWV:1;",
            "--location",
            "Room " + std::to_string(n)};
}

int RunWizardDevicesPage(const gallery::PageContext& context)
{
    bool search = false;
    int printers = 0;
    const WizardGalleryOptions options =
        ReadWizardGalleryOptions(context.options, [&](const std::string& option, const std::string* value) {
            if (option == "--search") {
                search = true;
                return 1;
            }
            if (option != "--sim-printers" || !value || value->size() != 1 || (*value)[0] < '1' || (*value)[0] > '8')
                return 0;
            printers = (*value)[0] - '0';
            search = true;
            return 2;
        });
    tessel::harness::PrintersInOwnNetwork sims;
    if (options.valid && printers > 0 && !sims.Start(printers, DevicesPagePrinterArguments, "ui-gallery"))
        return 1;
    WizardGallerySteps steps;
    steps.prepare = [&](CZELPropertySheet& sheet) { sheet.deviceListPage.searchOnActivation = search ? 1 : 0; };
    steps.show = [&](CZELPropertySheet& sheet) {
        sheet.SetActivePage(kDeviceListPage);
        if (search)
            return;
        CDlgDeviceList& page = sheet.deviceListPage;
        page.ShownDevices = {{L"", GalleryUsbPrinter(L"USB001")}, {L"", GalleryUsbPrinter(L"USB002")}};
        page.FillDeviceRows();
        // USB001 checked, as a click on its box checks it (and selects it).
        if (CWnd* list = page.GetDlgItem(CDlgDeviceList::kListId)) {
            LVITEMW item{};
            item.state = INDEXTOSTATEIMAGEMASK(2);
            item.stateMask = LVIS_STATEIMAGEMASK;
            list->SendMessage(LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        }
    };
    steps.settle = [&](CZELPropertySheet& sheet) {
        // The search's ticks (and the wait dialog they open) run here until
        // its rows are shown.
        const DWORD start = GetTickCount();
        while (search && sheet.deviceListPage.searchOnActivation && GetTickCount() - start < kLongestSearchMs) {
            tessel::platform::ProcessPendingMessages();
            Sleep(20);
        }
        RedrawWindow(sheet.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    return RunWizardGallerySheet(context, options, steps);
}

const gallery::PageRegistrar kWizardDevicesPage({
    .name = "wizard-devices",
    .about = "TesselApp's device-list page with two USB printers, or with the printers its search finds "
             "(--search in a network of its own, or --sim-printers), with the program's resources and English texts",
    .run = RunWizardDevicesPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--search | --sim-printers N] [--rtl] [--test-font]",
});

}  // namespace
