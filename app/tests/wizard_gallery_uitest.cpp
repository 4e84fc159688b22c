// ui-gallery's page wizard-dialogs: its headless pictures against the goldens
// of the dialogs' own tests (the page shows what the wizard shows), and each
// shown variant on a private X server as headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/golden.h"
#include "testing/temp_folder.h"
#include "testing/x11_screen.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;

// The page's variants: its options, the golden and the tolerance (0 for the
// test font; the real font's glyphs depend on FreeType's version), and the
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
    {{"--code", "0"}, "minver_code0_real_font", 48, 400, "Halvern Printer Firmware Update"},
    {{"--dialog", "wait"}, "wait_page_real_font", 48, 300, "Searching"},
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
        EXPECT_TRUE(PictureLooksLike(drawn, variant.golden, variant.tolerance, variant.mismatches));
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
        {{}, "wizard_welcome_real_font", 48, 1500, ""},
        {{"--show", "agreement"}, "wizard_agreement_real_font", 48, 1500, ""},
    };
    ExpectPageMatchesGoldens("wizard-sheet", variants);
}

// The page wizard-result saved headless matches its goldens: the
// installation error (the one code the program sets), success, a warning
// mirrored, and the error in the real font within a tolerance.
TEST(WizardResultPage, MatchesTheGoldens)
{
    const WizardPageVariant variants[] = {
        {{"--test-font"}, "wizard_result_error", 0, 0, ""},
        {{"--code", "5", "--test-font"}, "wizard_result_success", 0, 0, ""},
        {{"--code", "12", "--rtl", "--test-font"}, "wizard_result_warning_rtl", 0, 0, ""},
        {{}, "wizard_result_error_real_font", 48, 1500, ""},
    };
    ExpectPageMatchesGoldens("wizard-result", variants);
}

// On a private X server the result page shows as headless.
TEST(WizardResultPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless(
        {.page = "wizard-result", .options = {"--test-font"}, .title = "Halvern Printer Firmware Update"}));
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

// The page wizard-devices without a search: two USB printers, the first
// checked, in the test font and mirrored.
TEST(WizardDevicesPage, MatchesTheGoldens)
{
    const WizardPageVariant variants[] = {
        {{"--test-font"}, "wizard_devices", 0, 0, ""},
        {{"--rtl", "--test-font"}, "wizard_devices_rtl", 0, 0, ""},
    };
    ExpectPageMatchesGoldens("wizard-devices", variants);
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

// The page wizard-look: the skinned wizard sheet of markup controls, on its
// two pages in the test font and on the first in DejaVu Sans.
const WizardPageVariant kWizardLookVariants[] = {
    {{"--test-font"}, "wizard_look_page_test_font", 0, 0, "Halvern Printer Firmware Update"},
    {{"--show", "2", "--test-font"}, "wizard_look_settings_test_font", 0, 0, "Halvern Printer Firmware Update"},
    {{}, "wizard_look_page", 48, 1500, "Halvern Printer Firmware Update"},
};

TEST(WizardLookPage, MatchesTheGoldens)
{
    ExpectPageMatchesGoldens("wizard-look", kWizardLookVariants);
}

TEST(WizardLookOnX11, ShowsAsHeadless)
{
    for (const WizardPageVariant& variant : kWizardLookVariants) {
        SCOPED_TRACE(variant.golden);
        EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "wizard-look", .options = variant.options, .title = variant.title}));
    }
}

// Back, Next and Cancel each change their own look under the mouse: the
// pixels that differ from the page without the mouse lie in one button's
// width of the button row.
TEST(WizardLookPage, ButtonsLightUpUnderTheMouse)
{
    TempFolder temp;
    auto snapshot = [&](const std::vector<std::string>& options, const std::string& name) {
        const std::string path = temp.Native() + "/" + name + ".png";
        std::vector<std::string> args{
            WizardGalleryProgram(), "--page", "wizard-look", "--snapshot", path, "--show", "2", "--test-font"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(tessel::harness::RunToEnd(args), 0);
        return tp::ReadPngFile(tp::Utf8ToWide(path));
    };
    HBITMAP plain = snapshot({}, "plain");
    ASSERT_NE(plain, nullptr);
    BITMAP info{};
    GetObjectW(plain, sizeof info, &info);
    const int width = info.bmWidth, height = info.bmHeight;
    auto pixels = [&](HBITMAP bitmap) {
        std::vector<uint32_t> out(size_t(width) * height);
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = -height;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        GetDIBits(dc, bitmap, 0, height, out.data(), &format, DIB_RGB_COLORS);
        DeleteDC(dc);
        return out;
    };
    const std::vector<uint32_t> before = pixels(plain);
    DeleteObject(plain);
    for (const char* button : {"back", "next", "cancel"}) {
        SCOPED_TRACE(button);
        HBITMAP hovered = snapshot({"--hover", button}, button);
        ASSERT_NE(hovered, nullptr);
        const std::vector<uint32_t> after = pixels(hovered);
        DeleteObject(hovered);
        RECT box{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((before[size_t(y) * width + x] & 0xFFFFFF) != (after[size_t(y) * width + x] & 0xFFFFFF)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        ASSERT_GT(box.right, 0) << "no change under the mouse";
        EXPECT_GE(box.top, height - 50) << "in the button row";
        EXPECT_LE(box.right - box.left, 100) << "one button";
    }
}
