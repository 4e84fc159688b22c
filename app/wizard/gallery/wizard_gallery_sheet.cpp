/*
 * Gives the gallery's wizard-sheet pages one way to read options, prepare settings and run the
 * sheet modally. A page first reads its options with ReadWizardGalleryOptions, which takes --rtl
 * and --test-font itself and passes every other word to the page's own callback. It then hands the
 * result and its prepare, show and settle steps to RunWizardGallerySheet. That function sets the
 * global gAppSettings and resources through PrepareWizardGalleryPage, runs a CZELPropertySheet,
 * and resets gAppSettings once the sheet has ended.
 */
#include "wizard_gallery_sheet.h"

#include <cstdio>

#include "app/program/AppSettings.h"
#include "app/wizard/CZELPropertySheet.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/classlib/classlib.h"
#include "win/wtext.h"

WizardGalleryOptions ReadWizardGalleryOptions(const std::vector<std::string>& options,
                                              const WizardGalleryOwnOption& own)
{
    WizardGalleryOptions read;
    for (size_t i = 0; i < options.size() && read.valid; ++i) {
        const std::string& option = options[i];
        if (option == "--rtl") {
            read.rightToLeft = true;
        } else if (option == "--test-font") {
            read.testFont = true;
        } else {
            // For example, {"--code", "7"} calls the callback with "--code" and "7"; an answer of
            // 2 also skips "7". With no callback, any other word counts as 0 and makes the options
            // invalid.
            const int taken = own ? own(option, i + 1 < options.size() ? &options[i + 1] : nullptr) : 0;
            read.valid = taken == 1 || (taken == 2 && i + 1 < options.size());
            if (taken == 2)
                ++i;
        }
    }
    return read;
}

void PrepareWizardGalleryPage(const gallery::PageContext& context, const WizardGalleryOptions& options)
{
    // Only a snapshot that ends at once uses the headless screen; with --stay the sheet must stay
    // visible until someone closes it.
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    // Before the page makes its fonts: a font keeps the face it was made with.
    tessel::platform::UseTestFontForAllFaces(options.testFont);
    AfxSetResourceHandle(context.resources);
    const std::wstring package = tessel::platform::Utf8ToWide(TESSEL_APP_PACKAGE_SOURCE);
    // Cleared first so that settings left by an earlier page do not carry over.
    gAppSettings = AppSettings();
    gAppSettings.languageFile = (package + L"/TesselApp_STR_EN.DAT").c_str();
    gAppSettings.iniPath = (package + L"/TesselApp.ini").c_str();
    gAppSettings.rightToLeft = options.rightToLeft;
}

int RunWizardGallerySheet(const gallery::PageContext& context, const WizardGalleryOptions& options,
                          const WizardGallerySteps& steps)
{
    if (!options.valid || (context.stay && context.snapshot.empty()))
        return gallery::kPageUsage;
    PrepareWizardGalleryPage(context, options);

    bool saved = true;
    INT_PTR result = 0;
    {
        // Scoped so the sheet is destroyed before gAppSettings is reset below.
        CZELPropertySheet sheet;
        if (steps.prepare)
            steps.prepare(sheet);
        sheet.SetWizardMode();
        tessel::platform::RunWhenIdle([&] {
            if (steps.show)
                steps.show(sheet);
        });
        // Queued after the show step, so settle and the picture come once the page shows.
        tessel::platform::RunWhenIdle([&] {
            if (steps.settle)
                steps.settle(sheet);
            UpdateWindow(sheet.m_hWnd);
            tessel::platform::FlushPresenter();
            if (!context.snapshot.empty()) {
                saved = tessel::platform::SaveWindowPng(sheet.m_hWnd, context.snapshot);
                // A failed save ends the sheet even with --stay, and "ready" is then not printed.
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
