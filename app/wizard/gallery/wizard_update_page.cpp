// The wizard-update page of ui-gallery: TesselApp's update page in the
// wizard sheet with two USB printers, as their polls leave them, with the
// program's own resources, the shipped English language file and
// TesselApp.ini:
//   ui-gallery --page wizard-update [--show progress|finished] [--rtl]
//              [--test-font] [--snapshot file.png [--stay]]
// "progress": one printer sending at 12 %, one updating at 45 %; "finished":
// one updated and one that needs no update, the wizard in its finished
// state. The page's own polling is stopped once the printers' states are
// set, so the picture stays. --rtl lays it out mirrored; --test-font draws
// "Segoe UI" in the test font instead of DejaVu Sans. With --snapshot the
// sheet is saved with its frame and ended (with --stay it stays until it is
// closed).
#include <string>
#include <vector>

#include "app/wizard/CDlgFWUpdate.h"
#include "app/wizard/CZELPropertySheet.h"
#include "gallery_page.h"
#include "wizard_gallery_sheet.h"

namespace {

int RunWizardUpdatePage(const gallery::PageContext& context)
{
    bool finished = false;
    const WizardGalleryOptions options =
        ReadWizardGalleryOptions(context.options, [&](const std::string& option, const std::string* value) {
            if (option != "--show" || !value || (*value != "progress" && *value != "finished"))
                return 0;
            finished = *value == "finished";
            return 2;
        });
    // USB printers only: their rows need no network.
    AppDeviceInfoRecord printers[2];
    printers[0].portName = L"USB001";
    printers[1].portName = L"USB002";
    WizardGallerySteps steps;
    steps.prepare = [&](CZELPropertySheet& sheet) {
        for (AppDeviceInfoRecord& printer : printers) {
            printer.connectionKind = 1;
            sheet.selection[printer.portName] = &printer;
        }
    };
    steps.show = [&](CZELPropertySheet& sheet) {
        sheet.SetActivePage(kUpdatePage);
        CDlgFWUpdate& page = sheet.firmwarePage;
        if (finished) {
            page.ApplyAnswer(L"USB001", 18, 100);
            page.ApplyAnswer(L"USB002", 8, 0);
            // The next poll finds every result shown.
            page.SendMessage(WM_TIMER, CDlgFWUpdate::kPollTimer);
        } else {
            page.ApplyAnswer(L"USB001", 14, 12);
            page.ApplyAnswer(L"USB002", 16, 45);
            ::KillTimer(page.m_hWnd, CDlgFWUpdate::kPollTimer);
        }
    };
    steps.settle = [](CZELPropertySheet& sheet) {
        ::KillTimer(sheet.firmwarePage.m_hWnd, CDlgFWUpdate::kPollTimer);
        ::KillTimer(sheet.firmwarePage.m_hWnd, CDlgFWUpdate::kLimitTimer);
        RedrawWindow(sheet.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    return RunWizardGallerySheet(context, options, steps);
}

const gallery::PageRegistrar kWizardUpdatePage({
    .name = "wizard-update",
    .about = "TesselApp's update page with two printers at work or finished, with the program's resources and "
             "English texts",
    .run = RunWizardUpdatePage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--show progress|finished] [--rtl] [--test-font]",
});

}  // namespace
