// The toolkit's gallery pages against their checked-in pictures: drawn with
// the test font only, so they match exactly.
#include <gtest/gtest.h>

#include <string>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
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
