// Skins whose values or images are hostile: every number is brought into
// its range where the INI text is parsed, margins and image counts are held
// within the image they divide, images beyond the image bounds are refused
// at their header and not read again, the images of one skin stay within
// its pixel bound, and the folder form finds its files whatever their case.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/gdi.h"
#include "win/muldiv.h"

namespace {

using skintest::FlatFrames;
using skintest::NineGridFrames;
using skintest::SyntheticImage;
using skintest::SyntheticSkin;

constexpr uint32_t kHostileBackdrop = 0x404040;

struct HostileSchemaRelease {
    void operator()(CSKSkinManagerSchema* schema) const { schema->InternalRelease(); }
};
using HostileSchemaPtr = std::unique_ptr<CSKSkinManagerSchema, HostileSchemaRelease>;

// A schema of the skin in the folder form.
class HostileDrawing {
public:
    explicit HostileDrawing(const SyntheticSkin& skin, const std::wstring& iniName = L"SYNTH.INI")
    {
        path_ = skin.WriteFolder(folder_);
        schema_.reset(SKGetSkinManager()->OpenSchema(path_.c_str(), iniName.c_str()));
    }
    CSKSkinManagerSchema* schema() const { return schema_.get(); }
    CSKSkinManagerClass* Class(const wchar_t* name) const
    {
        return schema_ ? SKGetSkinManager()->LookupSkinClassIn(schema_.get(), name) : nullptr;
    }
    std::string Native(const std::string& name) const { return folder_.Native() + "/synth.skin/" + name; }

private:
    TempFolder folder_;
    std::wstring path_;
    HostileSchemaPtr schema_;
};

uint32_t HostileCrc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string HostileBigEndian(uint32_t value)
{
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string HostilePngChunk(const std::string& type, const std::string& data)
{
    return HostileBigEndian(uint32_t(data.size())) + type + data + HostileBigEndian(HostileCrc32(type + data));
}

// A PNG whose header declares width × height (8-bit RGBA) and whose data is
// a few bytes: enough for a decoder to reach its pixels.
std::string HostileDeclaredPng(uint32_t width, uint32_t height)
{
    std::string header = HostileBigEndian(width) + HostileBigEndian(height);
    header += std::string{8, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + HostilePngChunk("IHDR", header) +
           HostilePngChunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
}

TEST(HostileSkinValues, EveryNumberIsBroughtIntoItsRangeWhereItIsParsed)
{
    using namespace skinbounds;
    struct Case {
        const wchar_t* name;
        int type;
        const wchar_t* text;
        RECT rect;  // RECT properties (left, top, right, bottom)
        int value;  // INT properties; POSITION x (y is its negative)
    };
    const Case cases[] = {
        // Written left, right, top, bottom.
        {L"SIZINGMARGINS", 5, L"-3, 8, 4, 0", {0, 4, 8, 0}, 0},
        {L"SIZINGMARGINS", 5, L"2147483648, 99999999999, -2147483649, 7", {kMaxImageSide, 0, kMaxImageSide, 7}, 0},
        {L"CONTENTMARGINS", 5, L"-2147483648, -1, -1, -1", {0, 0, 0, 0}, 0},
        {L"CAPTIONMARGINS", 5, L"2147483647, 2147483647, 0, 0", {kMaxImageSide, 0, kMaxImageSide, 0}, 0},
        {L"DEFAULTPANESIZE", 5, L"-99999, 99999, 5, -5", {-kMaxCoordinate, 5, kMaxCoordinate, -5}, 0},
        {L"CAPTIONBARHEIGHT", 2, L"2147483647", {}, kMaxMetric},
        {L"SMCAPTIONBARHEIGHT", 2, L"-2147483648", {}, 0},
        {L"SCROLLBARWIDTH", 2, L"65535", {}, kMaxMetric},
        {L"SCROLLBARHEIGHT", 2, L"17", {}, 17},
        {L"IMAGECOUNT", 2, L"2147483647", {}, kMaxImageSide},
        {L"PROGRESSSPACESIZE", 2, L"-1", {}, 0},
        {L"PROGRESSCHUNKSIZE", 2, L"2147483647", {}, kMaxCoordinate},
        {L"BORDERSIZE", 2, L"-7", {}, 0},
        {L"ALPHALEVEL", 2, L"256", {}, 255},
        {L"GLYPHINDEX", 2, L"-99999999999999999999", {}, -kMaxCoordinate},
        {L"OFFSET", 9, L"0x7FFFFFFF,-0x7FFFFFFF", {}, kMaxCoordinate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.name).c_str() << " = " << std::wstring(c.text).c_str());
        std::unique_ptr<CSKSkinManagerSchemaProperty> property(
            CSKSkinManagerSchemaProperty::FromText(c.name, c.type, c.text));
        ASSERT_NE(property, nullptr);
        if (c.type == 5) {
            EXPECT_EQ(property->m_rect.left, c.rect.left);
            EXPECT_EQ(property->m_rect.top, c.rect.top);
            EXPECT_EQ(property->m_rect.right, c.rect.right);
            EXPECT_EQ(property->m_rect.bottom, c.rect.bottom);
        } else if (c.type == 9) {
            EXPECT_EQ(property->m_position.x, c.value);
            EXPECT_EQ(property->m_position.y, -c.value);
        } else {
            EXPECT_EQ(property->m_int, c.value);
        }
    }
    // A font's size in points is bounded before it is scaled to pixels.
    std::unique_ptr<CSKSkinManagerSchemaProperty> font(
        CSKSkinManagerSchemaProperty::FromText(L"CAPTIONFONT", 6, L"TAHOMA, 2147483647, BOLD"));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(font->m_font.lfHeight, -MulDiv(kMaxFontPoints, dpi, 72));
}

// A nine-grid button face drawn with hostile margins and counts draws as
// the same face with the values held within the image: a negative margin
// as 0, a margin beyond the frame as the frame's extent, a count beyond the
// image's rows as one frame a row.
TEST(HostileSkinValues, MarginsAndCountsAreHeldWithinTheImage)
{
    const std::array<uint32_t, 9> grid{0x110000, 0x220000, 0x330000, 0x440000, 0x550000,
                                       0x660000, 0x770000, 0x880000, 0x990000};
    struct Case {
        const char* hostile;  // lines for [Button.Pushbutton]
        const char* same;     // the lines it draws as
    };
    const Case cases[] = {
        {"SizingMargins = -3, 2, -2147483648, 2\n", "SizingMargins = 0, 2, 0, 2\n"},
        {"SizingMargins = 2, -1, 2, -99\n", "SizingMargins = 2, 0, 2, 0\n"},
        {"SizingMargins = 2147483647, 2147483647, 2147483647, 2147483647\n", "SizingMargins = 12, 12, 12, 12\n"},
        {"SizingMargins = 2, 2, 2, 2\nImageCount = 2147483647\nImageLayout = Vertical\n",
         "SizingMargins = 2, 2, 2, 2\nImageCount = 12\nImageLayout = Vertical\n"},
        {"SizingMargins = 2, 2, 2, 2\nImageCount = -2147483648\n", "SizingMargins = 2, 2, 2, 2\n"},
        {"SizingMargins = 2, 2, 2, 2\nImageCount = 2147483647\nImageLayout = Horizontal\n",
         "SizingMargins = 2, 2, 2, 2\nImageCount = 12\nImageLayout = Horizontal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostile);
        std::vector<std::unique_ptr<Canvas>> drawn;
        for (const char* lines : {c.hostile, c.same}) {
            SyntheticSkin skin;
            skin.images.push_back(NineGridFrames("FACE.PNG", 12, 12, RECT{2, 2, 2, 2}, {grid}));
            skin.ini = std::string("[Button.Pushbutton]\nImageFile = FACE.PNG\n") + lines;
            HostileDrawing drawing(skin);
            CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
            ASSERT_NE(button, nullptr);
            auto canvas = std::make_unique<Canvas>(40, 30, kHostileBackdrop);
            const RECT rect{0, 0, 40, 30};
            EXPECT_TRUE(button->DrawThemeBackground(canvas->dc(), 1, 1, &rect));
            drawn.push_back(std::move(canvas));
        }
        EXPECT_EQ(drawn[0]->Colors(), drawn[1]->Colors());
    }

    // Content margins around a glyph: negative ones count as 0.
    std::vector<std::unique_ptr<Canvas>> glyphs;
    for (const char* margins :
         {"ContentMargins = -2147483648, -2147483648, -2147483648, -2147483648\n", "ContentMargins = 0, 0, 0, 0\n"}) {
        SyntheticSkin skin;
        skin.images.push_back(FlatFrames("GLYPH.PNG", 6, 6, {0x123456}, true));
        skin.ini = std::string("[Button.Pushbutton]\nGlyphImageFile = GLYPH.PNG\n") + margins;
        HostileDrawing drawing(skin);
        CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
        ASSERT_NE(button, nullptr);
        auto canvas = std::make_unique<Canvas>(20, 20, kHostileBackdrop);
        const RECT rect{0, 0, 20, 20};
        EXPECT_TRUE(drawing.schema()->PaintGlyph(canvas->dc(), button, 1, 1, &rect));
        glyphs.push_back(std::move(canvas));
    }
    EXPECT_EQ(glyphs[0]->Colors(), glyphs[1]->Colors());
}

// Images beyond the bounds are refused from their header, before memory is
// asked for their pixels; one the skin holds but cannot use is not read
// again at the next paint (an absent one is: it may be written later).
TEST(HostileSkinImages, ImagesBeyondTheBoundsAreRefusedAtTheirHeaderAndNotReadAgain)
{
    struct Case {
        uint32_t width, height;
    };
    const Case cases[] = {{1000000, 1000000}, {1, 1000000}, {8193, 1}, {2049, 2048}, {0x7FFFFFFF, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SyntheticSkin skin;
        skin.ini = "[Button.Pushbutton]\nImageFile = HUGE.PNG\n";
        HostileDrawing drawing(skin);
        std::ofstream(drawing.Native("HUGE.PNG"), std::ios::binary) << HostileDeclaredPng(c.width, c.height);
        CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
        ASSERT_NE(button, nullptr);
        Canvas canvas(8, 8, kHostileBackdrop);
        const RECT rect{0, 0, 8, 8};
        EXPECT_FALSE(button->DrawThemeBackground(canvas.dc(), 1, 1, &rect));
        // A usable picture in its place now: the failed one is remembered.
        SyntheticSkin fixed;
        fixed.ini = skin.ini;
        fixed.images.push_back(FlatFrames("HUGE.PNG", 8, 8, {0x123456}, false));
        std::filesystem::remove(drawing.Native("HUGE.PNG"));
        TempFolder other;
        fixed.WriteFolder(other);
        std::filesystem::copy_file(other.Native() + "/synth.skin/HUGE.PNG", drawing.Native("HUGE.PNG"));
        EXPECT_FALSE(button->DrawThemeBackground(canvas.dc(), 1, 1, &rect));
        EXPECT_EQ(canvas.at(4, 4) & 0xFFFFFF, kHostileBackdrop);
    }
}

// The images of one skin together stay within the skin's pixel bound: four
// pictures of the largest size load, a fifth does not.
TEST(HostileSkinImages, TheImagesOfOneSkinStayWithinItsPixelBound)
{
    const int width = 512;
    const int height = int(skinbounds::kMaxImagePixels / width);
    ASSERT_EQ(int64_t(width) * height * 4, skinbounds::kMaxSkinPixels);
    SyntheticSkin skin;
    const char* parts[] = {"Pushbutton", "Radiobutton", "Checkbox", "Groupbox", "Userbutton"};
    for (int i = 0; i < 5; ++i)
        skin.ini += std::string("[Button.") + parts[i] + "]\nImageFile = BIG" + std::to_string(i) + ".PNG\n";
    HostileDrawing drawing(skin);
    {
        SyntheticSkin big;
        big.images.push_back(FlatFrames("BIG.PNG", width, height, {0x204060}, false));
        TempFolder other;
        big.WriteFolder(other);
        for (int i = 0; i < 5; ++i)
            std::filesystem::copy_file(other.Native() + "/synth.skin/BIG.PNG",
                                       drawing.Native("BIG" + std::to_string(i) + ".PNG"));
    }
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    ASSERT_NE(button, nullptr);
    Canvas canvas(8, 8, kHostileBackdrop);
    const RECT rect{0, 0, 8, 8};
    for (int part = 1; part <= 5; ++part)
        EXPECT_EQ(button->DrawThemeBackground(canvas.dc(), part, 1, &rect) != FALSE, part <= 4) << "part " << part;
}

// The folder form finds the INI file and images whatever the case of their
// names on disk: the INI text names them upper-cased.
TEST(HostileSkinFolders, TheFolderFormMatchesNamesWithoutRegardToCase)
{
    struct Case {
        const char* onDisk;
        const char* iniName;
    };
    const Case cases[] = {
        {"parts\\button.png", "synth.ini"},
        {"Parts\\Button.Png", "Synth.Ini"},
        {"PARTS\\BUTTON.PNG", "SYNTH.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onDisk);
        SyntheticSkin skin;
        skin.iniName = c.iniName;
        skin.ini = "[Button.Pushbutton]\nImageFile = Parts\\Button.png\n";
        skin.images.push_back(FlatFrames(c.onDisk, 4, 4, {0x13579B}, false));
        HostileDrawing drawing(skin, L"SYNTH.INI");
        ASSERT_NE(drawing.schema(), nullptr) << "the INI file is found";
        CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
        ASSERT_NE(button, nullptr);
        Canvas canvas(4, 4, kHostileBackdrop);
        const RECT rect{0, 0, 4, 4};
        EXPECT_TRUE(button->DrawThemeBackground(canvas.dc(), 1, 1, &rect));
        EXPECT_EQ(canvas.at(2, 2) & 0xFFFFFF, 0x13579Bu);
    }
    // Nothing outside the skin's folder.
    SyntheticSkin skin;
    skin.ini = "[Button.Pushbutton]\nImageFile = ..\\OUTSIDE.PNG\n";
    HostileDrawing drawing(skin);
    {
        SyntheticSkin outside;
        outside.images.push_back(FlatFrames("OUTSIDE.PNG", 4, 4, {0x13579B}, false));
        TempFolder other;
        outside.WriteFolder(other);
        std::filesystem::copy_file(other.Native() + "/synth.skin/OUTSIDE.PNG", drawing.Native("../OUTSIDE.PNG"));
    }
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    ASSERT_NE(button, nullptr);
    Canvas canvas(4, 4, kHostileBackdrop);
    const RECT rect{0, 0, 4, 4};
    EXPECT_FALSE(button->DrawThemeBackground(canvas.dc(), 1, 1, &rect));
}

}  // namespace
