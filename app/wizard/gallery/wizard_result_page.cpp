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
#include <string>
#include <vector>

#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResult.h"
#include "gallery_page.h"
#include "wizard_gallery_sheet.h"

namespace {

int RunWizardResultPage(const gallery::PageContext& context)
{
    int code = 6;
    const WizardGalleryOptions options =
        ReadWizardGalleryOptions(context.options, [&](const std::string& option, const std::string* value) {
            if (option != "--code" || !value || value->empty() || value->size() > 3 ||
                value->find_first_not_of("0123456789") != std::string::npos)
                return 0;
            code = std::stoi(*value);
            return 2;
        });
    const int result =
        RunWizardGallerySheet(context, options,
                              {
                                  .prepare = [](CZELPropertySheet& sheet) { sheet.AddPage(&sheet.resultPage); },
                                  // After the sheet's start, which sets 6 when it finds no engine
                                  // beside the program.
                                  .show =
                                      [&](CZELPropertySheet& sheet) {
                                          SetWizardResultCode(code);
                                          sheet.SetActivePage(&sheet.resultPage);
                                      },
                              });
    SetWizardResultCode(0);
    return result;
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
