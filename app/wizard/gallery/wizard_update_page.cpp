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
#include <cstdio>
#include <string>
#include <vector>

#include "app/wizard/AppSettings.h"
#include "app/wizard/CDlgFWUpdate.h"
#include "app/wizard/CZELPropertySheet.h"
#include "gallery_page.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/classlib/classlib.h"
#include "win/wtext.h"

namespace {

struct WizardUpdateChoice {
    bool valid = true;
    bool finished = false;
    bool rightToLeft = false;
    bool testFont = false;
};

WizardUpdateChoice ReadWizardUpdateOptions(const std::vector<std::string>& options)
{
    WizardUpdateChoice choice;
    for (size_t i = 0; i < options.size() && choice.valid; ++i) {
        const std::string& option = options[i];
        if (option == "--rtl") {
            choice.rightToLeft = true;
        } else if (option == "--test-font") {
            choice.testFont = true;
        } else if (option == "--show" && i + 1 < options.size()) {
            const std::string& value = options[++i];
            choice.valid = value == "progress" || value == "finished";
            choice.finished = value == "finished";
        } else {
            choice.valid = false;
        }
    }
    return choice;
}

int RunWizardUpdatePage(const gallery::PageContext& context)
{
    const WizardUpdateChoice choice = ReadWizardUpdateOptions(context.options);
    if (!choice.valid || (context.stay && context.snapshot.empty()))
        return gallery::kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    tessel::platform::UseTestFontForAllFaces(choice.testFont);
    AfxSetResourceHandle(context.resources);
    const std::wstring package = tessel::platform::Utf8ToWide(TESSEL_APP_PACKAGE_SOURCE);
    gAppSettings = AppSettings();
    gAppSettings.languageFile = (package + L"/TesselApp_STR_EN.DAT").c_str();
    gAppSettings.iniPath = (package + L"/TesselApp.ini").c_str();
    gAppSettings.rightToLeft = choice.rightToLeft;

    // USB printers only: their rows need no network.
    AppDeviceInfoRecord printers[2];
    printers[0].portName = L"USB001";
    printers[1].portName = L"USB002";
    bool saved = true;
    INT_PTR result = 0;
    {
        CZELPropertySheet sheet;
        sheet.SetWizardMode();
        for (AppDeviceInfoRecord& printer : printers) {
            printer.connectionKind = 1;
            sheet.selection[printer.portName] = &printer;
        }
        tessel::platform::RunWhenIdle([&] {
            sheet.SetActivePage(kUpdatePage);
            CDlgFWUpdate& page = sheet.firmwarePage;
            if (choice.finished) {
                page.ApplyAnswer(L"USB001", 18, 100);
                page.ApplyAnswer(L"USB002", 8, 0);
                // The next poll finds every result shown.
                page.SendMessage(WM_TIMER, CDlgFWUpdate::kPollTimer);
            } else {
                page.ApplyAnswer(L"USB001", 14, 12);
                page.ApplyAnswer(L"USB002", 16, 45);
                ::KillTimer(page.m_hWnd, CDlgFWUpdate::kPollTimer);
            }
        });
        tessel::platform::RunWhenIdle([&] {
            ::KillTimer(sheet.firmwarePage.m_hWnd, CDlgFWUpdate::kPollTimer);
            ::KillTimer(sheet.firmwarePage.m_hWnd, CDlgFWUpdate::kLimitTimer);
            RedrawWindow(sheet.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            tessel::platform::FlushPresenter();
            if (!context.snapshot.empty()) {
                saved = tessel::platform::SaveWindowPng(sheet.m_hWnd, context.snapshot);
                if (!saved || !context.stay) {
                    sheet.EndDialog(IDCANCEL);
                    return;
                }
            }
            std::printf("ready\n");
            std::fflush(stdout);
        });
        result = sheet.DoModal();
    }
    std::printf("DoModal %d\n", static_cast<int>(result));
    std::fflush(stdout);
    gAppSettings = AppSettings();
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(context.snapshot).c_str());
        return 1;
    }
    return 0;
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
