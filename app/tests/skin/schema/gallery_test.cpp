// The skin-sheet page against its checked-in picture: the default skin
// drawn with the test font; tolerant, so that a changed anti-aliased pixel
// of a glyph does not fail it while a changed layout or colour does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

// The skin-sheet page of the default skin, saved headless and read back.
HBITMAP SheetPagePicture(const TempFolder& temp)
{
    const std::string snapshot = temp.Native() + "/sheet.png";
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    if (tessel::harness::RunToEnd({program, "--page", "skin-sheet", "--snapshot", snapshot}) != 0)
        return nullptr;
    return tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(snapshot));
}

}  // namespace

TEST(SkinSheetPage, MatchesItsPicture)
{
    TempFolder temp;
    HBITMAP drawn = SheetPagePicture(temp);
    ASSERT_NE(drawn, nullptr);
    BITMAP info{};
    GetObjectW(drawn, sizeof info, &info);
    EXPECT_TRUE(MatchesPng(drawn, std::string(TESSEL_GOLDEN_DIR) + "/skin_sheet_page.png",
                           RECT{0, 0, info.bmWidth, info.bmHeight}, "skin_sheet_page", 8, 40));
    DeleteObject(drawn);
}

// Every section of the default skin that names an image or a border fill
// shows, once per state, on a page that fits a 1024 x 768 screen: the page
// frames each state's cell (at least 12 pixels a side) in a one-pixel grey
// line, so the picture holds as many such frames as the sections have
// states.
TEST(SkinSheetPage, ShowsEveryStateOfEverySection)
{
    const std::wstring skin = tessel::platform::ProgramFolder() + L"Application.hskin";
    CSKSkinManagerSchema* schema = SKGetSkinManager()->OpenSchema(skin.c_str(), L"ZIZ_popupwindow.ini");
    ASSERT_NE(schema, nullptr);
    std::set<std::pair<int, int>> sections;
    const CSKSchemaPropertyMap& properties = schema->GetProperties();
    for (POSITION p = properties.GetStartPosition(); p;) {
        unsigned int key = 0;
        CSKSkinManagerSchemaProperty* property = nullptr;
        properties.GetNextAssoc(p, key, property);
        const int id = int(key % 16384);
        if (id == kSKPropImageFile || (id == kSKPropBgType && property->m_int == 1))
            sections.insert({int((key / 16384) % 64), int((key / 16384 / 64) % 64)});
    }
    int states = 0;
    for (const auto& [classId, part] : sections) {
        CSKSkinManagerClass* skinClass =
            SKGetSkinManager()->LookupSkinClassIn(schema, CSKSkinManagerSchema::ClassNameFromId(classId));
        ASSERT_NE(skinClass, nullptr);
        states += std::max(1, skinClass->GetThemeInt(part, 0, kSKPropImageCount, 1));
    }
    schema->InternalRelease();
    EXPECT_GE(sections.size(), 60u) << "the default skin draws most of its controls";

    TempFolder temp;
    HBITMAP drawn = SheetPagePicture(temp);
    ASSERT_NE(drawn, nullptr);
    DIBSECTION section{};
    GetObjectW(drawn, sizeof section, &section);
    const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
    // With the gallery's frame, from its place at (40, 40).
    EXPECT_LE(width, 1024 - 64);
    EXPECT_LE(height, 768 - 80);
    const auto* pixels = static_cast<const uint32_t*>(section.dsBm.bmBits);
    auto frame = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && (pixels[size_t(y) * width + x] & 0xFFFFFF) == 0xC8C8C8;
    };
    // A cell's frame: its top-left corner, with the line going on right
    // and down past the smallest cell's side.
    int cells = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cells += frame(x, y) && !frame(x - 1, y) && !frame(x, y - 1) && frame(x + 13, y) && frame(x, y + 13);
    EXPECT_EQ(cells, states);
    DeleteObject(drawn);
}
