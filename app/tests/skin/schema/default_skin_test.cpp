// The default skin (app/skin/default): every section and line of its INI
// text is one the tables know, and every image it names loads, from the
// skin file beside the tests and from a folder made of the same sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "testing/temp_folder.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

namespace {

struct DefaultSchemaRelease {
    void operator()(CSKSkinManagerSchema* schema) const { schema->InternalRelease(); }
};
using DefaultSchemaPtr = std::unique_ptr<CSKSkinManagerSchema, DefaultSchemaRelease>;

std::vector<std::string> DefaultSkinImages()
{
    std::vector<std::string> images;
    std::stringstream list(TESSEL_DEFAULT_SKIN_IMAGES);
    for (std::string image; std::getline(list, image, '|');)
        images.push_back(image);
    return images;
}

// The folder form: the INI source and the pictures under the upper-case
// names the INI gives them.
std::wstring MakeDefaultSkinFolder(const TempFolder& folder)
{
    const std::filesystem::path root = std::filesystem::path(folder.Native()) / "Application.hskin";
    std::filesystem::create_directories(root);
    std::filesystem::copy_file(TESSEL_DEFAULT_SKIN_INI, root / "ZIZ_popupwindow.ini");
    for (const std::string& image : DefaultSkinImages()) {
        std::string file = image;
        for (char& c : file)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::filesystem::copy_file(std::filesystem::path(TESSEL_DEFAULT_SKIN_ART) / file, root / image);
    }
    return folder.Path(L"Application.hskin");
}

TEST(DefaultSkin, ReadsCompletelyInBothForms)
{
    ASSERT_FALSE(DefaultSkinImages().empty());
    TempFolder folder;
    const std::wstring forms[] = {tessel::platform::ProgramFolder() + L"Application.hskin",
                                  MakeDefaultSkinFolder(folder)};
    for (const std::wstring& path : forms) {
        const std::string where = tessel::platform::WideToUtf8(path);
        DefaultSchemaPtr schema(SKGetSkinManager()->OpenSchema(path.c_str(), L"ZIZ_popupwindow.ini"));
        ASSERT_NE(schema, nullptr) << where;
        EXPECT_EQ(schema->GetIgnoredSectionCount(), 0) << where;
        EXPECT_EQ(schema->GetIgnoredLineCount(), 0) << where;
        EXPECT_TRUE(schema->GetPremultiply()) << "straight alpha: " << where;
        CSKSkinManagerClass* scrollbar = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"SCROLLBAR");
        ASSERT_NE(scrollbar, nullptr);
        for (const std::string& image : DefaultSkinImages())
            EXPECT_NE(scrollbar->GetImage(tessel::platform::Utf8ToWide(image).c_str()), nullptr)
                << image << " " << where;
        // What the look asks for.
        const CSKSkinManagerMetrics* metrics = schema->GetMetrics();
        EXPECT_EQ(metrics->GetColor(COLOR_BTNFACE), RGB(240, 240, 240));
        EXPECT_EQ(metrics->GetColor(COLOR_WINDOW), RGB(255, 255, 255));
        EXPECT_EQ(metrics->GetColor(COLOR_BTNTEXT), RGB(32, 32, 32));
        EXPECT_EQ(metrics->GetColor(COLOR_HIGHLIGHT), RGB(47, 111, 179));
        EXPECT_EQ(metrics->m_captionHeight, 25);
        EXPECT_EQ(metrics->m_smallCaptionHeight, 19);
        EXPECT_EQ(metrics->m_cxVScroll, 17);
        SIZE size{};
        EXPECT_TRUE(scrollbar->GetThemePartSize(1, 1, nullptr, 1, &size));
        EXPECT_EQ(size.cx, 17);
        EXPECT_EQ(size.cy, 17);
        // Its menus are themed, and every part of "MENU" they draw is there.
        CSKSkinManagerClass* menu = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"MENU");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetThemeInt(9, 0, kSKPropBorderSize, 0), 1);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT box{0, 0, 40, 22};
        for (int part = 9; part <= 20; ++part)
            EXPECT_TRUE(schema->PaintBackground(dc, menu, part, 1, &box)) << "menu part " << part;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        CString author;
        EXPECT_EQ(schema->QueryString(2, 0, 0, 604, author), S_OK);
        EXPECT_EQ(author, CString(L"TESSEL"));
        for (int index = 0; index < 31; ++index) {
            COLORREF colour = 0;
            EXPECT_EQ(schema->QueryColor(3, 0, 0, 1601 + index, &colour), S_OK) << "colour " << index;
        }
    }
}

}  // namespace
