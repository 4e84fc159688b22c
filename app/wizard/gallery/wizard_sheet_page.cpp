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
#include <string>
#include <vector>

#include "app/wizard/CZELPropertySheet.h"
#include "gallery_page.h"
#include "wizard_gallery_sheet.h"

namespace {

int RunWizardSheetPage(const gallery::PageContext& context)
{
    int page = kWelcomePage;
    const WizardGalleryOptions options =
        ReadWizardGalleryOptions(context.options, [&](const std::string& option, const std::string* value) {
            if (option != "--show" || !value || (*value != "welcome" && *value != "agreement"))
                return 0;
            page = *value == "agreement" ? kAgreementPage : kWelcomePage;
            return 2;
        });
    return RunWizardGallerySheet(context, options,
                                 {.show = [&](CZELPropertySheet& sheet) { sheet.SetActivePage(page); }});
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
