// ui-gallery's page wizard-dialogs: its headless pictures against the goldens
// of the dialogs' own tests (the page shows what the wizard shows), and each
// shown variant on a private X server as headless.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "testing/x11_screen.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;

// The page's variants: its options, the golden and the tolerance (0 for the
// test font; DejaVu Sans' glyphs depend on FreeType's version), and the
// dialog's caption (the title of its X window).
struct WizardPageVariant {
    std::vector<std::string> options;
    const char* golden;
    int tolerance;
    int mismatches;
    const char* title;
};

const WizardPageVariant kWizardPageVariants[] = {
    {{"--code", "0", "--test-font"}, "minver_code0", 0, 0, "Halvern Printer Firmware Update"},
    {{"--code", "4", "--rtl", "--test-font"}, "minver_code4_rtl", 0, 0, "Halvern Printer Firmware Update"},
    {{"--code", "9", "--test-font"}, "minver_code9", 0, 0, "Halvern Printer Firmware Update"},
    {{"--dialog", "wait", "--test-font"}, "wait_page", 0, 0, "Searching"},
    {{"--code", "0"}, "minver_code0_dejavu", 48, 400, "Halvern Printer Firmware Update"},
    {{"--dialog", "wait"}, "wait_page_dejavu", 48, 300, "Searching"},
};

std::string WizardGalleryProgram()
{
    return tp::WideToUtf8(tp::ProgramFolder()) + "ui-gallery";
}

// Each variant of the page saved headless matches its golden.
void ExpectPageMatchesGoldens(const char* page, std::span<const WizardPageVariant> variants)
{
    TempFolder temp;
    for (const WizardPageVariant& variant : variants) {
        SCOPED_TRACE(variant.golden);
        const std::string snapshot = temp.Native() + "/" + variant.golden + ".png";
        std::vector<std::string> args{WizardGalleryProgram(), "--page", page, "--snapshot", snapshot};
        args.insert(args.end(), variant.options.begin(), variant.options.end());
        ASSERT_EQ(tessel::harness::RunToEnd(args), 0);
        HBITMAP drawn = tp::ReadPngFile(tp::Utf8ToWide(snapshot));
        ASSERT_NE(drawn, nullptr);
        BITMAP info{};
        GetObjectW(drawn, sizeof info, &info);
        EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/" + variant.golden + ".png",
                               RECT{0, 0, info.bmWidth, info.bmHeight}, variant.golden, variant.tolerance,
                               variant.mismatches));
        DeleteObject(drawn);
    }
}

}  // namespace

// Each variant saved headless matches its golden: the message box's in the
// test font are the very pictures of the dialogs' in-process tests.
TEST(WizardDialogsPage, MatchesTheGoldens)
{
    ExpectPageMatchesGoldens("wizard-dialogs", kWizardPageVariants);
}

// The page wizard-sheet saved headless matches the goldens of the sheet's
// own test.
TEST(WizardSheetPage, MatchesTheGoldens)
{
    const WizardPageVariant variants[] = {
        {{"--test-font"}, "wizard_welcome", 0, 0, ""},
        {{"--show", "agreement", "--test-font"}, "wizard_agreement", 0, 0, ""},
        {{}, "wizard_welcome_dejavu", 48, 1500, ""},
        {{"--show", "agreement"}, "wizard_agreement_dejavu", 48, 1500, ""},
    };
    ExpectPageMatchesGoldens("wizard-sheet", variants);
}

// The page wizard-update at work matches the picture of the update page's
// own test.
TEST(WizardUpdatePage, MatchesTheGoldens)
{
    const WizardPageVariant variants[] = {
        {{"--show", "progress"}, "update_progress", 48, 1500, ""},
    };
    ExpectPageMatchesGoldens("wizard-update", variants);
}

// Options the page does not take end it with its usage.
TEST(WizardDialogsPage, RefusesOptionsItDoesNotTake)
{
    const std::vector<std::vector<std::string>> refused = {
        {"--dialog", "login"}, {"--code"}, {"--code", "x"}, {"--dialog", "wait", "--code", "4"}, {"--mirror"},
    };
    for (const auto& options : refused) {
        std::vector<std::string> args{WizardGalleryProgram(), "--page", "wizard-dialogs", "--snapshot", "/dev/null"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(tessel::harness::RunToEnd(args), 2) << options.back();
    }
}

// One line per variant: its X window equals its headless picture.
TEST(WizardDialogsOnX11, ShowsAsHeadless)
{
    for (const WizardPageVariant& variant : kWizardPageVariants) {
        SCOPED_TRACE(variant.golden);
        EXPECT_TRUE(
            ShowsOnX11AsHeadless({.page = "wizard-dialogs", .options = variant.options, .title = variant.title}));
    }
}
