#include <gtest/gtest.h>

#include "sim/harness/ChildProcess.h"
#include "support/image_compare.h"
#include "support/temp_folder.h"
#include "tessel/png.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

// The drawing page against its checked-in picture: exact where only the
// test font draws text, tolerant in the band of DejaVu text, whose glyphs
// depend on FreeType's rendering.
TEST(Gallery, DrawingPageMatchesItsPicture)
{
    TempFolder temp;
    std::string snapshot = temp.Native() + "/drawing.png";
    std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    const std::string golden = std::string(TESSEL_GOLDEN_DIR) + "/drawing_page.png";
    EXPECT_TRUE(MatchesPng(drawn, golden, RECT{0, 0, 640, 396}, "drawing_page"));
    EXPECT_TRUE(MatchesPng(drawn, golden, RECT{0, 396, 640, 480}, "drawing_page_dejavu", 48, 640 * 84 / 100));
    DeleteObject(drawn);

    EXPECT_EQ(tessel::harness::RunToEnd({program, "--page", "none"}), 2) << "usage";
}

// The windows page, headless, against its picture: everything in it is
// drawn with the test font, so it matches exactly.
TEST(Gallery, WindowsPageMatchesItsPicture)
{
    TempFolder temp;
    std::string snapshot = temp.Native() + "/windows.png";
    std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "windows", "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(
        MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/windows_page.png", RECT{0, 0, 440, 340}, "windows_page"));
    DeleteObject(drawn);
}

// The dialogs page, headless: the class library's dialogs from the
// gallery's own templates, drawn with the test font, match exactly.
TEST(Gallery, DialogsPageMatchesItsPicture)
{
    TempFolder temp;
    std::string snapshot = temp.Native() + "/dialogs.png";
    std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "dialogs", "--snapshot", snapshot}), 0);
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(
        MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/dialogs_page.png", RECT{0, 0, 1024, 768}, "dialogs_page"));
    DeleteObject(drawn);
}
