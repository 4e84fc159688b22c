// The search-dialog page of ui-gallery: ScoutDlg's device search dialog as
// TesselApp's "Add Printer" opens it. The library is loaded by its name, its
// exports are bound by name and GetDeviceList_LCode runs the dialog modally
// with TesselApp's option document (or one read from a file) and a host
// handler that answers as TesselApp's does:
//   ui-gallery --page search-dialog [--options FILE] [--lang CODE]
//              [--sort COLUMN] [--snmp-settings]
//              [--mode 2|3|4 [--address A]...] [--mode 5 --app NAME]
//              [--sim-printers N] [--snapshot file.png [--stay]]
// --mode opens the dialog in that mode with an option document whose device
// list holds one network printer per --address (modes 3 and 4 log in to the
// last one first: a printer behind a web login shows the login dialog,
// which is then the picture).
// The language code defaults to "EN". The modal result and the document the
// dialog wrote are printed, and the document is freed. With --snapshot the
// dialog is saved with its frame once it shows and then cancelled (with
// --stay it stays until it is closed); the dialog searches as it opens, and
// the picture is taken once that search has ended. With --sort the title of
// the list's column (1 to 5) is clicked then, as a person clicks it, which
// sorts the list by it. With --snmp-settings its
// "SNMP settings" button is pressed then: the picture is the SNMP community
// dialog's, which is cancelled or stays like the search dialog, and the
// search dialog is cancelled once it has closed. Run it in a network of its
// own (tools/ui-demo does): the search broadcasts.
// With --mode 5 the dialog opens in update mode on the stored device list of
// the application NAME (below the data folder, XDG_DATA_HOME); the picture is
// taken once the first status refresh has ended, and the dialog is then
// confirmed with its OK (which stores the list): the document printed is the
// chosen device (empty when none is chosen). With --stay a person closes it:
// OK prints the chosen device, Cancel every listed one.
// With --sim-printers N (1 to 8) the page first moves into a network
// namespace of its own and starts N printer-sim printers there, each in a
// test host of that network (10.77.0.2, 10.77.0.3, ...; two models in turn),
// which the search finds; it refuses to start them anywhere else.
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gallery_page.h"
#include "scout/service/ScoutDlg.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/ui.h"
#include "win/clock.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/header.h"
#include "win/input.h"
#include "win/listview.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace gallery {

namespace {

// TesselApp's option document of its "Add Printer" button (dialog mode 1).
constexpr wchar_t kTesselAppOptions[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn><dialogmode>1</dialogmode>"
    L"<snmp_community_key>public</snmp_community_key><appname>TESSELAPP</appname><iotype>Network</iotype>"
    L"<updateonselect>0</updateonselect><searchusbscanner>1</searchusbscanner>"
    L"<dialogcaption>TESSELAPP</dialogcaption><mui_filename>vorMUIdll.dll</mui_filename>"
    L"<showstatusicon>0</showstatusicon><vendor>Halvern</vendor><xmldevicepath>TESSELAPP</xmldevicepath>"
    L"<iprangepath>TESSELAPP</iprangepath></option>";

// Update mode's options for an application's stored list.
std::wstring UpdateModeOptions(const std::string& app)
{
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn>"
           L"<dialogmode>5</dialogmode><snmp_community_key>public</snmp_community_key><appname>" +
           tessel::platform::Utf8ToWide(app) +
           L"</appname><iotype>Network</iotype><mui_filename>vorMUIdll.dll</mui_filename>"
           L"<vendor>Halvern</vendor></option>";
}

// TesselApp's answers: every device may be offered, Add is confirmed, the
// other events are the dialog's to show.
class GalleryHost : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    int OnControlEvent(const wchar_t* eventName, HGLOBAL, const wchar_t*, int* handled) override
    {
        if (std::wstring(eventName) == L"addbtn.onclick") {
            *handled = 1;
            return IDYES;
        }
        // Update mode tells of the chosen device; the page prints it.
        if (std::wstring(eventName) == L"selectbtn.event") {
            *handled = 1;
            return 0;
        }
        return IDCANCEL;
    }
};

// The option document of a dialog mode whose device list holds the
// addresses, in order.
std::wstring ModeOptions(int mode, const std::vector<std::string>& addresses)
{
    std::wstring devices;
    int n = 0;
    for (const std::string& address : addresses) {
        const std::wstring wide = tessel::platform::Utf8ToWide(address);
        const std::wstring name = L"Printer " + std::to_wstring(++n);
        // printer-sim's model unless it is told another one: mode 2 marks
        // the printers of other models.
        devices += L"<device><devicename>" + name + L"</devicename><modelname>Halvern LX-4200</modelname><ipaddress>" +
                   wide + L"</ipaddress><iotype>Network</iotype>";
        // The columns as the dialog's titles of the mode name them.
        if (mode == 2)
            devices += L"<column1>Halvern LX-4200</column1><column2>" + name + L"</column2><column3>" + wide +
                       L"</column3><column4>Floor " + std::to_wstring(n) + L"</column4>";
        else
            devices += L"<column1>" + name + L"</column1><column2>" + wide + L"</column2><column3>Floor " +
                       std::to_wstring(n) + L"</column3><column4>sRGB</column4><column5>Office</column5>";
        devices += L"</device>";
    }
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn><dialogmode>" +
           std::to_wstring(mode) +
           L"</dialogmode><snmp_community_key>public</snmp_community_key><appname>TESSELAPP</appname>"
           L"<vendor>Halvern</vendor><login_id>admin</login_id><login_issavedid>1</login_issavedid><devicelist>" +
           devices + L"</devicelist></option>";
}

// The page's printers: printer n is an LX-4200 (odd n) or an MF-7 (even n),
// "Printer n" on floor (n + 1) / 2.
std::vector<std::string> PagePrinterArguments(int n)
{
    char mac[32];
    std::snprintf(mac, sizeof mac, "02:ab:cd:00:47:%02x", n);
    return {"--snmp",
            "--mac",
            mac,
            "--model",
            n % 2 ? "Halvern LX-4200" : "MF-7",
            "--sys-name",
            "Printer " + std::to_string(n),
            "--location",
            "Floor " + std::to_string((n + 1) / 2)};
}

int RunSearchDialogPage(const PageContext& context)
{
    int printers = 0;
    std::string language = "EN";
    std::string optionsFile;
    bool snmpSettings = false;
    int sortColumn = 0;
    int mode = 1;
    std::vector<std::string> addresses;
    std::string app;
    for (size_t i = 0; i < context.options.size(); ++i) {
        const std::string& option = context.options[i];
        if (option == "--snmp-settings") {
            snmpSettings = true;
            continue;
        }
        if (i + 1 == context.options.size())
            return kPageUsage;
        const std::string& value = context.options[++i];
        if (option == "--lang")
            language = value;
        else if (option == "--options")
            optionsFile = value;
        else if (option == "--sort" && value.size() == 1 && value[0] >= '1' && value[0] <= '5')
            sortColumn = value[0] - '0';
        else if (option == "--mode" && value.size() == 1 && value[0] >= '2' && value[0] <= '5')
            mode = value[0] - '0';
        else if (option == "--address")
            addresses.push_back(value);
        else if (option == "--app")
            app = value;
        else if (option == "--sim-printers" && value.size() == 1 && value[0] >= '1' && value[0] <= '8')
            printers = value[0] - '0';
        else
            return kPageUsage;
    }
    const bool update = mode == 5;
    if ((mode == 1 && !addresses.empty()) || (mode != 1 && !optionsFile.empty()) ||
        (update && (app.empty() || !addresses.empty())) || (!update && !app.empty()))
        return kPageUsage;
    if (context.stay && context.snapshot.empty())
        return kPageUsage;
    auto bind = [&](const char* name) { return reinterpret_cast<void (*)()>(GetProcAddress(context.library, name)); };
    auto show = reinterpret_cast<GetDeviceList_LCode_FN>(bind("GetDeviceList_LCode"));
    auto release = reinterpret_cast<FreeDeviceList_FN>(bind("FreeDeviceList"));
    if (!show || !release) {
        std::fprintf(stderr, "ui-gallery: ScoutDlg has no GetDeviceList_LCode or FreeDeviceList\n");
        return 1;
    }
    // Before any thread of the page's: the dialog's workers search the
    // network the printers are in.
    tessel::harness::PrintersInOwnNetwork started;
    if (printers && !started.Start(printers, PagePrinterArguments, "ui-gallery"))
        return 1;
    std::wstring options = update      ? UpdateModeOptions(app)
                           : mode == 1 ? std::wstring(kTesselAppOptions)
                                       : ModeOptions(mode, addresses);
    if (!optionsFile.empty()) {
        std::ifstream file(optionsFile, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "ui-gallery: cannot read %s\n", optionsFile.c_str());
            return 1;
        }
        std::ostringstream text;
        text << file.rdbuf();
        options = tessel::platform::Utf8ToWide(text.str());
    }

    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    bool saved = true;
    // The picture is taken once the automatic search has ended: Cancel is
    // enabled again (at most about 60 s).
    int searchSteps = 0;
    // In update mode, once the banner shows its two lines (the status check
    // has ended).
    auto busy = [update](HWND dialog) {
        if (update) {
            wchar_t text[256] = {};
            GetDlgItemTextW(dialog, 9016, text, 256);
            return std::wstring(text).find(L'\n') == std::wstring::npos;
        }
        HWND cancel = GetDlgItem(dialog, 1012);
        return cancel && !IsWindowEnabled(cancel);
    };
    std::function<void()> takePicture = [&] {
        HWND dialog = GetActiveWindow();
        HWND cancel = GetDlgItem(dialog, 1012);
        // The login dialog of modes 3 and 4 (its Cancel is 1011).
        const bool login = !cancel && GetDlgItem(dialog, 1011) && GetDlgItem(dialog, 1119);
        if (busy(dialog) && ++searchSteps < 1200) {
            Sleep(50);
            tessel::platform::RunWhenIdle(takePicture);
            return;
        }
        if (sortColumn > 0) {
            // A click on the column's title; the picture follows once it is
            // handled, the mouse moved away.
            HWND header = reinterpret_cast<HWND>(SendMessageW(GetDlgItem(dialog, 1111), LVM_GETHEADER, 0, 0));
            RECT title{};
            if (header && SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(sortColumn),
                                       reinterpret_cast<LPARAM>(&title))) {
                POINT middle{(title.left + title.right) / 2, (title.top + title.bottom) / 2};
                ClientToScreen(header, &middle);
                tessel::platform::InjectClick(middle.x, middle.y);
                tessel::platform::InjectMouseMove(0, 0);
            }
            sortColumn = 0;
            tessel::platform::RunWhenIdle(takePicture);
            return;
        }
        if (snmpSettings) {
            // The community dialog's own loop takes the picture.
            snmpSettings = false;
            searchSteps = 0;
            tessel::platform::RunWhenIdle(takePicture);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(9006, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, 9006)));
            // The page ends with the community dialog.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
            return;
        }
        if (update)
            // Its banner's buttons and status line may still owe a paint.
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        else
            UpdateWindow(dialog);
        tessel::platform::FlushPresenter();
        if (!context.snapshot.empty()) {
            saved = tessel::platform::SaveWindowPng(dialog, context.snapshot);
            if (!saved || !context.stay) {
                // The search dialog's Cancel (in update mode its OK), the
                // login dialog's Cancel or the community dialog's.
                const bool community = !login && GetDlgItem(dialog, 1012) == nullptr;
                if (community)
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                else
                    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(login ? 1011 : update ? 1010 : 1012, BN_CLICKED), 0);
                return;
            }
        }
        std::printf("ready\n");
        std::fflush(stdout);
    };
    tessel::platform::RunWhenIdle(takePicture);
    GalleryHost host;
    int modal = 0;
    HGLOBAL document = nullptr;
    const int result = show(nullptr, language.c_str(), options.c_str(), &modal, &document, &host);
    std::printf("GetDeviceList_LCode %d, modal result %d\n", result, modal);
    if (document) {
        std::printf("%s\n", tessel::platform::WideToUtf8(static_cast<const wchar_t*>(document)).c_str());
        release(&document);
    }
    std::fflush(stdout);
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(context.snapshot).c_str());
        return 1;
    }
    return 0;
}

const PageRegistrar kSearchDialogPage({
    .name = "search-dialog",
    .about = "ScoutDlg's device search dialog, as TesselApp's Add Printer opens it",
    .run = RunSearchDialogPage,
    .library = L"ScoutDlg.dll",
    .usage = "[--options FILE] [--lang CODE] [--sort COLUMN] [--snmp-settings] [--mode 2|3|4 [--address A]...] "
             "[--mode 5 --app NAME] [--sim-printers N]",
});

}  // namespace

}  // namespace gallery
