// The wizard-result page of ui-gallery: TesselApp's result page in the wizard
// sheet, run modally, with the program's own resources, the shipped English
// language file and TesselApp.ini, and the default skin beside ui-gallery
// when it is there. The program keeps this page out of its wizard; the
// gallery adds it to a sheet to show what it would look like:
//   ui-gallery --page wizard-result [--code N] [--rtl] [--test-font]
//              [--snapshot file.png [--stay]]
// --code is the result code whose heading, icon and message the page shows
// (6, the installation error, when not given); --rtl lays it out mirrored;
// --test-font draws "Segoe UI" in the test font instead of DejaVu Sans. With
// --snapshot the sheet is saved with its frame once the page shows and then
// ended (with --stay it stays until it is closed).
#include <cstdio>
#include <string>
#include <vector>

#include "app/wizard/AppSettings.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResult.h"
#include "gallery_page.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/classlib/classlib.h"
#include "win/wtext.h"

namespace {

struct WizardResultChoice {
    bool valid = true;
    int code = 6;
    bool rightToLeft = false;
    bool testFont = false;
};

WizardResultChoice ReadWizardResultOptions(const std::vector<std::string>& options)
{
    WizardResultChoice choice;
    for (size_t i = 0; i < options.size() && choice.valid; ++i) {
        const std::string& option = options[i];
        if (option == "--rtl") {
            choice.rightToLeft = true;
        } else if (option == "--test-font") {
            choice.testFont = true;
        } else if (option == "--code" && i + 1 < options.size()) {
            const std::string& value = options[++i];
            choice.valid =
                !value.empty() && value.size() <= 3 && value.find_first_not_of("0123456789") == std::string::npos;
            if (choice.valid)
                choice.code = std::stoi(value);
        } else {
            choice.valid = false;
        }
    }
    return choice;
}

int RunWizardResultPage(const gallery::PageContext& context)
{
    const WizardResultChoice choice = ReadWizardResultOptions(context.options);
    if (!choice.valid || (context.stay && context.snapshot.empty()))
        return gallery::kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    // Before the sheet makes its fonts: a font keeps the face it was made with.
    tessel::platform::UseTestFontForAllFaces(choice.testFont);
    AfxSetResourceHandle(context.resources);
    const std::wstring package = tessel::platform::Utf8ToWide(TESSEL_APP_PACKAGE_SOURCE);
    gAppSettings = AppSettings();
    gAppSettings.languageFile = (package + L"/TesselApp_STR_EN.DAT").c_str();
    gAppSettings.iniPath = (package + L"/TesselApp.ini").c_str();
    gAppSettings.rightToLeft = choice.rightToLeft;

    bool saved = true;
    {
        CZELPropertySheet sheet;
        sheet.AddPage(&sheet.resultPage);
        sheet.SetWizardMode();
        // After the sheet's start, which sets 6 when it finds no engine beside
        // the program.
        tessel::platform::RunWhenIdle([&] {
            SetWizardResultCode(choice.code);
            sheet.SetActivePage(&sheet.resultPage);
        });
        tessel::platform::RunWhenIdle([&] {
            UpdateWindow(sheet.m_hWnd);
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
        sheet.DoModal();
    }
    SetWizardResultCode(0);
    gAppSettings = AppSettings();
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(context.snapshot).c_str());
        return 1;
    }
    return 0;
}

const gallery::PageRegistrar kWizardResultPage({
    .name = "wizard-result",
    .about = "TesselApp's result page in the wizard sheet for a result code, with the program's resources and English "
             "texts",
    .run = RunWizardResultPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--code N] [--rtl] [--test-font]",
});

}  // namespace
