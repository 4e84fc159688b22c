#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

// The effects page, headless, against its checked-in picture: only the
// test font draws text on it, so it matches exactly; its textures come
// first in a fresh process, so their noise is the same every run.
TEST(HtmlviewGallery, EffectsPageMatchesItsPicture)
{
    TempFolder temp;
    const std::string snapshot = temp.Native() + "/effects.png";
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "effects", "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(
        MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/effects_page.png", RECT{0, 0, 640, 500}, "effects_page"));
    DeleteObject(drawn);
}

// The markup page, headless, against its checked-in picture: exact above
// y = 410, where only the test font draws; tolerant in the band of the real
// font below it, whose glyphs depend on FreeType's version.
TEST(HtmlviewGallery, MarkupPageMatchesItsPicture)
{
    TempFolder temp;
    const std::string snapshot = temp.Native() + "/markup.png";
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "markup", "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    const std::string golden = std::string(TESSEL_GOLDEN_DIR) + "/markup_page.png";
    EXPECT_TRUE(MatchesPng(drawn, golden, RECT{0, 0, 500, 410}, "markup_page"));
    EXPECT_TRUE(MatchesPng(drawn, golden, RECT{0, 410, 500, 500}, "markup_page_real_font", 48, 600));
    DeleteObject(drawn);
}

// The markup controls' page, headless: in the real font against its picture,
// tolerantly (the glyphs depend on FreeType's version); in the test font
// exactly below the title, which names its own face.
TEST(HtmlviewGallery, ControlsPageMatchesItsPictures)
{
    TempFolder temp;
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    const struct {
        const char* golden;
        bool testFont;
        RECT area;
        int tolerance;
        int mismatches;
    } cases[] = {
        {"markup_controls_page", false, RECT{0, 0, 486, 388}, 48, 2500},
        {"markup_controls_page_test_font", true, RECT{0, 80, 486, 388}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string snapshot = temp.Native() + "/" + c.golden + ".png";
        std::vector<std::string> args{program, "--page", "markup-controls", "--snapshot", snapshot};
        if (c.testFont)
            args.push_back("--test-font");
        ASSERT_EQ(tessel::harness::RunToEnd(args), 0);
        HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
        ASSERT_NE(drawn, nullptr);
        BITMAP info{};
        GetObjectW(drawn, sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, 486);
        EXPECT_EQ(info.bmHeight, 388);
        EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/" + c.golden + ".png", c.area, c.golden,
                               c.tolerance, c.mismatches));
        DeleteObject(drawn);
    }
}
