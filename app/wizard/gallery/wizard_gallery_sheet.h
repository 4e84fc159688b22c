// What the gallery's wizard pages share: the options every one of them
// takes, the settings read from the package's sources (the shipped English
// language file and TesselApp.ini), and the sheet run modally until its
// picture is saved.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gallery_page.h"

class CZELPropertySheet;

struct WizardGalleryOptions {
    bool valid = true;
    bool rightToLeft = false;  // --rtl: laid out mirrored
    bool testFont = false;     // --test-font: "Segoe UI" in the test font instead of DejaVu Sans
};

// The page's own options: given an option and the word after it (null at
// the end), answers how many words it took (1 or 2), or 0 for an option it
// does not take or a value it refuses.
using WizardGalleryOwnOption = std::function<int(const std::string& option, const std::string* value)>;

WizardGalleryOptions ReadWizardGalleryOptions(const std::vector<std::string>& options,
                                              const WizardGalleryOwnOption& own);

struct WizardGallerySteps {
    std::function<void(CZELPropertySheet&)> prepare;  // before the sheet runs: its pages and selection
    std::function<void(CZELPropertySheet&)> show;     // once it runs: the page to show
    std::function<void(CZELPropertySheet&)> settle;   // before the picture, once the page shows
};

// Before a page makes its windows: the headless screen for a picture that
// is not to stay, the test font or DejaVu, the page's resources and the
// package's settings (language file, TesselApp.ini, reading order).
void PrepareWizardGalleryPage(const gallery::PageContext& context, const WizardGalleryOptions& options);

// Runs the sheet with the package's settings; with --snapshot saves it with
// its frame and ends it (with --stay it stays until it is closed). Prints
// "ready" once the picture is taken and "DoModal N" at the end.
int RunWizardGallerySheet(const gallery::PageContext& context, const WizardGalleryOptions& options,
                          const WizardGallerySteps& steps);
