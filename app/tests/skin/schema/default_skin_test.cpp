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
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

namespace {

struct DefaultSchemaRelease {
    // Lets a unique_ptr give up its schema through InternalRelease rather than delete.
    void operator()(CSKSkinManagerSchema* schema) const { schema->InternalRelease(); }
};
using DefaultSchemaPtr = std::unique_ptr<CSKSkinManagerSchema, DefaultSchemaRelease>;

std::vector<std::string> DefaultSkinImages()
{
    // Splits the build's '|'-separated image list; "A.PNG|B.PNG" gives two names. An empty list
    // yields no names, which the first test asserts against.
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
    // The folder carries the same name as the packed skin file, so both forms are opened with the
    // same INI name.
    const std::filesystem::path root = std::filesystem::path(folder.Native()) / "Application.hskin";
    std::filesystem::create_directories(root);
    std::filesystem::copy_file(TESSEL_DEFAULT_SKIN_INI, root / "ZIZ_popupwindow.ini");
    for (const std::string& image : DefaultSkinImages()) {
        // The art sources are stored lower-cased, so "BUTTON.PNG" is read from button.png and
        // written under the upper-case name the INI uses.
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
    // The packed skin beside the test program and the folder built from its sources must read the
    // same.
    const std::wstring forms[] = {tessel::platform::ProgramFolder() + L"Application.hskin",
                                  MakeDefaultSkinFolder(folder)};
    for (const std::wstring& path : forms) {
        const std::string where = tessel::platform::WideToUtf8(path);
        // OpenSchema hands over a reference; the smart pointer releases it at the end of each pass
        // of the loop.
        DefaultSchemaPtr schema(SKGetSkinManager()->OpenSchema(path.c_str(), L"ZIZ_popupwindow.ini"));
        ASSERT_NE(schema, nullptr) << where;
        // Zero ignored sections and lines means every section and line of the INI matched the
        // tables.
        EXPECT_EQ(schema->GetIgnoredSectionCount(), 0) << where;
        EXPECT_EQ(schema->GetIgnoredLineCount(), 0) << where;
        EXPECT_TRUE(schema->GetPremultiply()) << "straight alpha: " << where;
        CSKSkinManagerClass* scrollbar = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"SCROLLBAR");
        ASSERT_NE(scrollbar, nullptr);
        // Every image in the build's list must resolve by name through a class of the schema.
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
        // Part 1, state 1 of the scroll bar measures 17 × 17, the same as m_cxVScroll above.
        EXPECT_TRUE(scrollbar->GetThemePartSize(1, 1, nullptr, 1, &size));
        EXPECT_EQ(size.cx, 17);
        EXPECT_EQ(size.cy, 17);
        // Its menus are themed, and every part of "MENU" they draw is there.
        CSKSkinManagerClass* menu = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"MENU");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetThemeInt(9, 0, kSKPropBorderSize, 0), 1);
        // A 40 × 40 memory bitmap holds the 40 × 22 box that each menu part from 9 to 20 is
        // painted into. The old bitmap is selected back before the new one is deleted, because GDI
        // will not delete an object that is still selected into a DC.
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
        // String 604 of the schema must answer "TESSEL".
        EXPECT_EQ(schema->QueryString(2, 0, 0, 604, author), S_OK);
        EXPECT_EQ(author, CString(L"TESSEL"));
        // All 31 colour ids from 1601 to 1631 must answer S_OK.
        for (int index = 0; index < 31; ++index) {
            COLORREF colour = 0;
            EXPECT_EQ(schema->QueryColor(3, 0, 0, 1601 + index, &colour), S_OK) << "colour " << index;
        }
    }
}

// The up-down, track-bar and toolbar parts draw the look the skin's
// comments give, read at one pixel each (0xRRGGBB): faces and borders by
// state, glyphs centred, pointed thumbs at their true size.
TEST(DefaultSkin, UpDownTrackBarAndToolbarParts)
{
    // This test reads only the packed form.
    DefaultSchemaPtr schema(SKGetSkinManager()->OpenSchema(
        (tessel::platform::ProgramFolder() + L"Application.hskin").c_str(), L"ZIZ_popupwindow.ini"));
    ASSERT_NE(schema, nullptr);
    const struct {
        const wchar_t* skinClass;
        int part, state;
        SIZE size;
        POINT at;
        uint32_t colour;
        const char* what;
    } cases[] = {
        {L"SPIN", 1, 2, {17, 11}, {1, 1}, 0xE5EFFA, "up, hot face"},
        {L"SPIN", 1, 1, {17, 11}, {8, 6}, 0x202020, "up arrow's base"},
        {L"SPIN", 2, 3, {17, 11}, {8, 6}, 0x202020, "down arrow's point"},
        {L"SPIN", 1, 4, {17, 11}, {8, 6}, 0xAAAAAA, "disabled arrow"},
        {L"SPIN", 4, 1, {11, 17}, {3, 8}, 0x202020, "left arrow's point"},
        {L"SPIN", 3, 1, {11, 17}, {6, 8}, 0x202020, "right arrow's point"},
        {L"TRACKBAR", 1, 1, {40, 4}, {20, 2}, 0xE6E6E6, "channel"},
        {L"TRACKBAR", 1, 1, {40, 4}, {20, 0}, 0xADADAD, "channel's border"},
        {L"TRACKBAR", 4, 1, {11, 19}, {5, 18}, 0xADADAD, "bottom thumb's point"},
        {L"TRACKBAR", 4, 4, {11, 19}, {0, 0}, 0x2F6FB3, "focused thumb's accent border"},
        {L"TRACKBAR", 4, 5, {11, 19}, {5, 5}, 0xF4F4F4, "disabled thumb"},
        {L"TRACKBAR", 7, 2, {19, 11}, {0, 5}, 0x2F6FB3, "left thumb's point, hot"},
        {L"TRACKBAR", 3, 3, {11, 24}, {5, 12}, 0xCCE0F5, "plain thumb stretched, pressed"},
        {L"TOOLBAR", 1, 1, {24, 22}, {0, 0}, 0xF0F0F0, "flat normal button"},
        {L"TOOLBAR", 1, 5, {24, 22}, {0, 0}, 0x2F6FB3, "checked button's border"},
        {L"TOOLBAR", 1, 5, {24, 22}, {12, 11}, 0xCCE0F5, "checked button's face"},
        {L"TOOLBAR", 4, 2, {13, 22}, {6, 11}, 0x202020, "split button's arrow"},
        {L"TOOLBAR", 5, 1, {8, 22}, {3, 11}, 0xC8C8C8, "separator line"},
        {L"TOOLBAR", 5, 1, {8, 22}, {3, 1}, 0xF0F0F0, "separator's end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSKSkinManagerClass* skinClass = SKGetSkinManager()->LookupSkinClassIn(schema.get(), c.skinClass);
        ASSERT_NE(skinClass, nullptr);
        // The canvas is prefilled with 0x123456, so a pixel a part leaves unpainted reads as the
        // backdrop and fails the expected colour; the mask at the comparison drops the alpha byte.
        Canvas canvas(c.size.cx, c.size.cy, 0x123456);
        const RECT rect{0, 0, c.size.cx, c.size.cy};
        EXPECT_TRUE(skinClass->DrawThemeBackground(canvas.dc(), c.part, c.state, &rect));
        EXPECT_EQ(canvas.at(c.at.x, c.at.y) & 0xFFFFFF, c.colour);
    }
    int type = 0;
    // The id of the COLOR property is looked up by its name; the type it writes is not used.
    const int colourId = CSKSkinManagerSchema::PropertyIdFromName(L"COLOR", &type);
    CSKSkinManagerClass* trackBar = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"TRACKBAR");
    // Both tics parts of the track bar, 9 and 10, give grey 160 in state 1.
    for (int ticsPart : {9, 10})
        EXPECT_EQ(trackBar->GetThemeColor(ticsPart, 1, colourId, 0), RGB(160, 160, 160));
}

}  // namespace
