// The wizard-sheet page of ui-gallery: TesselApp's wizard sheet on its
// welcome or agreement page, run modally as the program runs it, with the
// program's own resources, the shipped English language file and
// TesselApp.ini, and the default skin beside ui-gallery when it is there:
//   ui-gallery --page wizard-sheet [--show welcome|agreement] [--rtl]
//              [--test-font] [--snapshot file.png [--stay]]
// --rtl lays it out mirrored, as for the "AB" and "HB" languages;
// --test-font draws "Segoe UI" in the test font instead of DejaVu Sans. With
// --snapshot the sheet is saved with its frame once the page shows and then
// ended (with --stay it stays until it is closed). The page prints how the
// sheet ended.
#include <cstdio>
#include <string>
#include <vector>

#include "app/wizard/AppSettings.h"
#include "app/wizard/CZELPropertySheet.h"
#include "gallery_page.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/classlib/classlib.h"
#include "win/wtext.h"

namespace {

struct WizardSheetChoice {
    bool valid = true;
    int page = kWelcomePage;
    bool rightToLeft = false;
    bool testFont = false;
};

WizardSheetChoice ReadWizardSheetOptions(const std::vector<std::string>& options)
{
    WizardSheetChoice choice;
    for (size_t i = 0; i < options.size() && choice.valid; ++i) {
        const std::string& option = options[i];
        if (option == "--rtl") {
            choice.rightToLeft = true;
        } else if (option == "--test-font") {
            choice.testFont = true;
        } else if (option == "--show" && i + 1 < options.size()) {
            const std::string& value = options[++i];
            choice.valid = value == "welcome" || value == "agreement";
            choice.page = value == "agreement" ? kAgreementPage : kWelcomePage;
        } else {
            choice.valid = false;
        }
    }
    return choice;
}

int RunWizardSheetPage(const gallery::PageContext& context)
{
    const WizardSheetChoice choice = ReadWizardSheetOptions(context.options);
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
    INT_PTR result = 0;
    {
        CZELPropertySheet sheet;
        sheet.SetWizardMode();
        tessel::platform::RunWhenIdle([&] { sheet.SetActivePage(choice.page); });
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

const gallery::PageRegistrar kWizardSheetPage({
    .name = "wizard-sheet",
    .about =
        "TesselApp's wizard sheet on its welcome or agreement page, with the program's resources and English texts",
    .run = RunWizardSheetPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--show welcome|agreement] [--rtl] [--test-font]",
});

}  // namespace
