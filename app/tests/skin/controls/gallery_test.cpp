// The skin-controls page against its checked-in pictures: with the test
// font exactly, and with the real fonts tolerantly (a changed anti-aliased
// pixel of a glyph does not fail it, a changed part, state or colour does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/wtext.h"

TEST(SkinControlsPage, MatchesItsPictures)
{
    struct Case {
        const char* golden;
        std::vector<std::string> options;
        int tolerance, mismatches;
    };
    const Case cases[] = {
        {"skin_controls_page_test_font", {"--test-font"}, 0, 0},
        {"skin_controls_page", {}, 8, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        TempFolder temp;
        const std::string snapshot = temp.Native() + "/controls.png";
        const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
        std::vector<std::string> command = {program, "--page", "skin-controls", "--snapshot", snapshot};
        command.insert(command.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(tessel::harness::RunToEnd(command), 0);
        HBITMAP drawn = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/" + c.golden + ".png", RECT{0, 0, 560, 540},
                               c.golden, c.tolerance, c.mismatches));
        DeleteObject(drawn);
    }
}
