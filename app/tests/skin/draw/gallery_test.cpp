// The toolkit's gallery pages against their checked-in pictures: drawn with
// the test font, they match exactly; the frame and menu bar of a dialog keep
// the system's face and match within a tolerance, as the real font does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/rect.h"
#include "win/window.h"
#include "win/wtext.h"

TEST(SkinColorsPage, MatchesItsPicture)
{
    TempFolder temp;
    const std::string snapshot = temp.Native() + "/colors.png";
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "skin-colors", "--snapshot", snapshot}), 0);
    HBITMAP drawn = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/skin_colors_page.png", RECT{0, 0, 680, 560},
                           "skin_colors_page"));
    DeleteObject(drawn);
}

TEST(SkinImagesPage, MatchesItsPicture)
{
    TempFolder temp;
    const std::string snapshot = temp.Native() + "/images.png";
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "skin-images", "--snapshot", snapshot}), 0);
    HBITMAP drawn = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/skin_images_page.png", RECT{0, 0, 560, 264},
                           "skin_images_page"));
    DeleteObject(drawn);
}

// Icon sets with their eight pictures, the shared bitmaps and a page header
// and footer at a fixed virtual date: within a tolerance, as the blends and
// the header's word breaks may move by a shade or a pixel.
TEST(SkinImageManagerPage, MatchesItsPicture)
{
    TempFolder temp;
    const std::string snapshot = temp.Native() + "/image_manager.png";
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "image-manager", "--snapshot", snapshot}), 0);
    HBITMAP drawn = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/image_manager_page.png", RECT{0, 0, 560, 620},
                           "image_manager_page", 8, 200));
    DeleteObject(drawn);
}

// The dialog the XML resource manager builds from the page's document, with
// its menu bar: in the test font exactly inside the client area (the frame
// and menu bar in the system's face within a tolerance), and in the real
// font within a tolerance (the glyphs depend on FreeType's version).
TEST(SkinXmlResourcesPage, MatchesItsPictures)
{
    TempFolder temp;
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    // The dialog's frame (popup, caption, system menu, modal frame) with a menu bar.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, 0x80C80080, TRUE, 0);
    const struct {
        const char* golden;
        bool testFont;
        SIZE size;
    } cases[] = {
        {"xml_resources_page_test_font", true, {331, 302}},
        {"xml_resources_page", false, {396, 282}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string snapshot = temp.Native() + "/" + c.golden + ".png";
        std::vector<std::string> args{program, "--page", "xml-resources", "--snapshot", snapshot};
        if (c.testFont)
            args.push_back("--test-font");
        ASSERT_EQ(tessel::harness::RunToEnd(args), 0);
        HBITMAP drawn = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
        ASSERT_NE(drawn, nullptr);
        BITMAP info{};
        GetObjectW(drawn, sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, c.size.cx);
        EXPECT_EQ(info.bmHeight, c.size.cy);
        const std::string golden = std::string(TESSEL_GOLDEN_DIR) + "/" + c.golden + ".png";
        const RECT whole{0, 0, c.size.cx, c.size.cy};
        EXPECT_TRUE(MatchesPng(drawn, golden, whole, c.golden, 48, 1500));
        if (c.testFont) {
            const RECT client{-frame.left, -frame.top, c.size.cx - frame.right, c.size.cy - frame.bottom};
            EXPECT_TRUE(MatchesPng(drawn, golden, client, std::string(c.golden) + "_client"));
        }
        DeleteObject(drawn);
    }
}
