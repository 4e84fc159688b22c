// The skin-sheet page against its checked-in picture: the default skin
// drawn with the test font; tolerant, so that a changed anti-aliased pixel
// of a glyph does not fail it while a changed layout or colour does.
#include <gtest/gtest.h>

#include <string>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/wtext.h"

TEST(SkinSheetPage, MatchesItsPicture)
{
    TempFolder temp;
    const std::string snapshot = temp.Native() + "/sheet.png";
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "skin-sheet", "--snapshot", snapshot}), 0);
    HBITMAP drawn = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/skin_sheet_page.png", RECT{0, 0, 780, 520},
                           "skin_sheet_page", 8, 40));
    DeleteObject(drawn);
}
