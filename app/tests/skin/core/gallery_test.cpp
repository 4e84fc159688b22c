// The skin-dialog page against its checked-in pictures: the standard
// controls plain and under the default skin. In the test font exactly; in
// the real font within a tolerance, as the glyphs depend on FreeType's
// version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/wtext.h"

TEST(SkinDialogPage, MatchesItsPictures)
{
    TempFolder temp;
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    const struct {
        const char* golden;
        bool testFont;
        int tolerance;  // per channel
        int differing;  // pixels beyond it
    } cases[] = {
        {"skin_dialog_page_test_font", true, 0, 0},
        {"skin_dialog_page", false, 48, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string snapshot = temp.Native() + "/" + c.golden + ".png";
        std::vector<std::string> args{program, "--page", "skin-dialog", "--snapshot", snapshot};
        if (c.testFont)
            args.push_back("--test-font");
        ASSERT_EQ(tessel::harness::RunToEnd(args), 0);
        HBITMAP drawn = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/" + c.golden + ".png", RECT{0, 0, 748, 310},
                               c.golden, c.tolerance, c.differing));
        DeleteObject(drawn);
    }
}
