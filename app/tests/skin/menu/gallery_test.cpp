// The skin-menus page against its checked-in pictures: the skinned window
// with its menu bar, the File menu opened from the bar and its open
// submenu, or the window's system menu, in the default skin. In the test
// font it matches exactly; in the real font within a tolerance (the glyphs
// depend on FreeType's version).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/wtext.h"

TEST(SkinMenusPage, MatchesItsPictures)
{
    TempFolder temp;
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    const struct {
        const char* golden;
        bool testFont;
        bool systemMenu;
        int tolerance, mismatches;
    } cases[] = {
        {"skin_menus_page_test_font", true, false, 0, 0},
        {"skin_menus_page", false, false, 8, 300},
        {"skin_menus_page_system_menu_test_font", true, true, 0, 0},
        {"skin_menus_page_system_menu", false, true, 8, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string snapshot = temp.Native() + "/" + c.golden + ".png";
        std::vector<std::string> args{program, "--page", "skin-menus", "--snapshot", snapshot};
        if (c.testFont)
            args.push_back("--test-font");
        if (c.systemMenu)
            args.push_back("--system-menu");
        ASSERT_EQ(tessel::harness::RunToEnd(args), 0);
        HBITMAP drawn = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/" + c.golden + ".png", RECT{0, 0, 456, 299},
                               c.golden, c.tolerance, c.mismatches));
        DeleteObject(drawn);
    }
}
