// Skin images and theme backgrounds: frames by state, true size, colour
// keys and alpha, nine-grid margins and tiling, solid areas, colour
// filters, right-to-left contexts and reloading. Every synthetic frame and
// piece is one flat colour, so one pixel names what was drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/gdi.h"

namespace {

using skintest::FlatFrames;
using skintest::NineGridFrames;
using skintest::SyntheticImage;
using skintest::SyntheticSkin;

// Mid grey that no synthetic frame or piece uses, so a pixel still equal to it proves that nothing
// was drawn there.
constexpr uint32_t kBackdrop = 0x404040;
// The colour a Transparent image keys out; an alpha image draws it like any other colour.
constexpr uint32_t kMagenta = 0xFF00FF;

// Deleter for the schema handle: the schema is given back with InternalRelease, never with delete.
struct ImageSchemaRelease {
    void operator()(CSKSkinManagerSchema* schema) const { schema->InternalRelease(); }
};
using ImageSchemaPtr = std::unique_ptr<CSKSkinManagerSchema, ImageSchemaRelease>;

// A schema of the skin in the folder form, and its skin classes.
class SkinDrawing {
public:
    // Writes the skin's INI text and images into the temporary folder, then opens that folder's
    // SYNTH.INI as a schema. A failed open leaves schema() null, which the tests assert against
    // before drawing.
    explicit SkinDrawing(const SyntheticSkin& skin)
    {
        path_ = skin.WriteFolder(folder_);
        // The skin manager returns a schema that reset takes over, so ImageSchemaRelease gives it
        // back when the SkinDrawing goes.
        schema_.reset(SKGetSkinManager()->OpenSchema(path_.c_str(), L"SYNTH.INI"));
    }
    CSKSkinManagerSchema* schema() const { return schema_.get(); }
    CSKSkinManagerClass* Class(const wchar_t* name) const
    {
        // Class names are looked up without regard to case: the INI says Button while the tests
        // ask for BUTTON.
        return SKGetSkinManager()->LookupSkinClassIn(schema_.get(), name);
    }
    const TempFolder& folder() const { return folder_; }

private:
    // Declared before path_ and schema_, so it is built first and destroyed last: the schema is
    // released while its files still exist. Tests also write new files into this folder after the
    // schema is open.
    TempFolder folder_;
    std::wstring path_;
    ImageSchemaPtr schema_;
};

uint32_t PixelAt(const Canvas& canvas, int x, int y)
{
    // Drops the top byte so that only red, green and blue are compared with the 0xRRGGBB
    // constants.
    return canvas.at(x, y) & 0xFFFFFF;
}

// Red, green and blue each 10 up (at most 255): a filter whose second
// application shows.
class BrightenFilter : public CSKSkinManagerColorFilter {
public:
    // Worked example: 0x204060 becomes 0x2A4A6A, and a channel of 250 stops at 255. A colour
    // filtered twice would come out 20 higher, which is what the tests look for.
    void ApplyColorFilter(COLORREF& color) override
    {
        auto up = [](int c) { return std::min(255, c + 10); };
        color = RGB(up(GetRValue(color)), up(GetGValue(color)), up(GetBValue(color)));
    }
};

class ScopedColorFilter {
public:
    // Filters apply to schemas opened while they are in place, so the tests create this before
    // their SkinDrawing.
    ScopedColorFilter() { SKGetSkinManager()->AddColorFilter(new BrightenFilter); }
    // Removes every filter, not just this one, so no filter outlives the test that added it.
    ~ScopedColorFilter() { SKGetSkinManager()->RemoveColorFilters(); }
};

TEST(SkinBackground, FramesFollowTheState)
{
    SyntheticSkin skin;
    // Four frames side by side in one strip; the class draws one frame for each state.
    skin.ini = "[Button.Pushbutton]\nImageFile = STRIP.PNG\nImageCount = 4\nImageLayout = Horizontal\n";
    skin.images.push_back(FlatFrames("STRIP.PNG", 25, 20, {0x100000, 0x200000, 0x300000, 0x400000}, true));
    SkinDrawing drawing(skin);
    ASSERT_NE(drawing.schema(), nullptr);
    CSKSkinManagerClass* button = drawing.Class(L"Button");
    ASSERT_NE(button, nullptr);
    // State n picks frame n: 3 gives the third colour and 4 the fourth, while 0 and 5, outside 1
    // to 4, both fall back to the first frame.
    const std::pair<int, uint32_t> cases[] = {{3, 0x300000}, {0, 0x100000}, {5, 0x100000}, {4, 0x400000}};
    for (const auto& [state, colour] : cases) {
        Canvas canvas(25, 20, kBackdrop);
        const RECT rect{0, 0, 25, 20};
        EXPECT_TRUE(button->DrawThemeBackground(canvas.dc(), 1, state, &rect));
        // The whole frame, nothing of its neighbours.
        for (uint32_t pixel : canvas.Colors())
            ASSERT_EQ(pixel, colour) << "state " << state;
    }
    SIZE size{};
    // The part size is one frame, 25 by 20, not the 100-pixel-wide strip.
    EXPECT_TRUE(button->GetThemePartSize(1, 1, nullptr, 1, &size));
    EXPECT_EQ(size.cx, 25);
    EXPECT_EQ(size.cy, 20);
}

TEST(SkinBackground, TrueSizeCentresAndClampsWithTheStretchMark)
{
    // Left half green, right half opaque blue, so one pixel tells which half of the frame landed
    // where.
    SyntheticImage image = FlatFrames("TRUE.PNG", 30, 30, {0x00A000}, true);
    image.Fill(RECT{15, 0, 30, 30}, 0xFF0000A0);
    SyntheticSkin skin;
    // One image in three parts: plain true size, true size with the stretch mark, and true size
    // aligned to the bottom.
    skin.ini = "[Button.Radiobutton]\nImageFile = TRUE.PNG\nSizingType = TrueSize\n"
               "[Button.Checkbox]\nImageFile = TRUE.PNG\nSizingType = TrueSize\nTrueSizeStretchMark = 1\n"
               "[Button.Groupbox]\nImageFile = TRUE.PNG\nSizingType = TrueSize\nVAlign = Bottom\n";
    skin.images.push_back(image);
    SkinDrawing drawing(skin);
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    ASSERT_NE(button, nullptr);
    // Narrower than the 30-pixel frame and taller than it: centring gives y = (50 - 30) / 2 = 10,
    // while x would be (20 - 30) / 2 = -5 and is held at 0.
    const RECT rect{0, 0, 20, 50};
    struct Probe {
        int part, x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        // 30 x 30 at (0, 10), not at x = -5.
        {2, 0, 10, 0x00A000},
        {2, 0, 9, kBackdrop},
        {2, 14, 20, 0x00A000},
        {2, 15, 20, 0x0000A0},
        {2, 29, 39, 0x0000A0},
        {2, 29, 40, kBackdrop},
        // 20 x 30 at (0, 10), the frame squeezed into it.
        {3, 19, 20, 0x0000A0},
        {3, 20, 20, kBackdrop},
        {3, 9, 39, 0x00A000},
        {3, 0, 40, kBackdrop},
        // At the bottom: (0, 20) to (30, 50).
        {4, 0, 19, kBackdrop},
        {4, 0, 20, 0x00A000},
        {4, 0, 49, 0x00A000},
    };
    for (const Probe& p : probes) {
        // The canvas is larger than the rectangle, so a true-size frame that runs past its right
        // edge, as part 2 does to x = 29, still shows.
        Canvas canvas(60, 60, kBackdrop);
        EXPECT_TRUE(button->DrawThemeBackground(canvas.dc(), p.part, 1, &rect));
        EXPECT_EQ(PixelAt(canvas, p.x, p.y), p.colour) << "part " << p.part << " at " << p.x << "," << p.y;
    }
}

TEST(SkinBackground, KeysAlphaBorderOnlyAndNineGridRules)
{
    SyntheticSkin skin;
    // 10 x 10: magenta frame of 1 around red.
    SyntheticImage keyed = FlatFrames("KEYED.PNG", 10, 10, {kMagenta}, true);
    // Red fills 1 to 9 each way, leaving the 1-pixel magenta frame.
    keyed.Fill(RECT{1, 1, 9, 9}, 0xFFC00000);
    skin.images.push_back(keyed);
    // The same with alpha: magenta is drawn, the corner pixel is transparent.
    SyntheticImage alpha = keyed;
    alpha.name = "ALPHA.PNG";
    alpha.alpha = true;
    // Alpha zero at the top-left pixel only; the rest of the copy keeps its opaque magenta and
    // red.
    alpha.Fill(RECT{0, 0, 1, 1}, 0);
    skin.images.push_back(alpha);
    // Nine-grids of 30 x 30, margins 10.
    const std::array<uint32_t, 9> pieces = {0x010101, 0x020202, 0x030303, 0x040404, 0x050505,
                                            0x060606, 0x070707, 0x080808, 0x090909};
    // Each of the nine pieces is one colour, counted row by row from the top left: 1 to 3 the top,
    // 5 the centre, 7 to 9 the bottom.
    skin.images.push_back(NineGridFrames("GRID.PNG", 30, 30, RECT{10, 10, 10, 10}, {pieces}));
    std::array<uint32_t, 9> keyedPieces = pieces;
    keyedPieces[4] = kMagenta;
    // The same grid with a magenta centre, which Transparent keys out.
    skin.images.push_back(NineGridFrames("HOLE.PNG", 30, 30, RECT{10, 10, 10, 10}, {keyedPieces}));
    // A right margin of 20 against a left one of 10, so a squeezed width splits unevenly.
    skin.images.push_back(NineGridFrames("WIDE.PNG", 30, 30, RECT{10, 10, 20, 10}, {pieces}));
    // Parts follow the section order: Pushbutton 1, Radiobutton 2, Checkbox 3, Groupbox 4 and
    // Userbutton 5, with FrameLeft 7 of WINDOW and EditText 1 of EDIT. The INI margins list left
    // and right first, here 10 and 20.
    skin.ini = "[Button.Pushbutton]\nImageFile = KEYED.PNG\nTransparent = True\n"
               "[Button.Radiobutton]\nImageFile = ALPHA.PNG\nTransparent = True\n"
               "[Button.Checkbox]\nImageFile = GRID.PNG\nSizingMargins = 10, 10, 10, 10\nBorderOnly = True\n"
               "[Window.FrameLeft]\nImageFile = GRID.PNG\nSizingMargins = 10, 10, 10, 10\nBorderOnly = True\n"
               "[Button.Groupbox]\nImageFile = GRID.PNG\nSizingMargins = 10, 10, 10, 10\nSizingType = Tile\n"
               "[Button.Userbutton]\nImageFile = HOLE.PNG\nSizingMargins = 10, 10, 10, 10\nTransparent = True\n"
               "[Edit.EditText]\nImageFile = WIDE.PNG\nSizingMargins = 10, 20, 10, 10\n";
    SkinDrawing drawing(skin);
    ASSERT_NE(drawing.schema(), nullptr);
    struct Probe {
        const wchar_t* className;
        int part;
        RECT rect;
        int x, y;
        uint32_t colour;
        const char* what;
    };
    const Probe probes[] = {
        {L"BUTTON", 1, {0, 0, 20, 20}, 0, 0, kBackdrop, "magenta keyed out"},
        {L"BUTTON", 1, {0, 0, 20, 20}, 10, 10, 0xC00000, "the keyed image's inside"},
        {L"BUTTON", 2, {0, 0, 20, 20}, 19, 19, kMagenta, "an alpha image ignores TRANSPARENT"},
        {L"BUTTON", 2, {0, 0, 20, 20}, 0, 0, kBackdrop, "its transparent pixel"},
        {L"BUTTON", 3, {0, 0, 40, 40}, 20, 20, kBackdrop, "BORDERONLY leaves the centre"},
        {L"BUTTON", 3, {0, 0, 40, 40}, 20, 5, 0x020202, "and draws the border"},
        {L"WINDOW", 7, {0, 0, 40, 40}, 20, 20, 0x050505, "not for a WINDOW frame border"},
        // 10 + 10 margins of a 30-pixel source into 12 pixels: 6 and 6.
        {L"BUTTON", 4, {0, 0, 45, 12}, 20, 5, 0x020202, "top edge, scaled margin"},
        {L"BUTTON", 4, {0, 0, 45, 12}, 20, 6, 0x080808, "bottom edge, scaled margin"},
        {L"BUTTON", 4, {0, 0, 45, 12}, 5, 0, 0x010101, "corner"},
        {L"BUTTON", 4, {0, 0, 45, 12}, 44, 11, 0x090909, "corner"},
        {L"BUTTON", 5, {0, 0, 40, 40}, 20, 20, kBackdrop, "a keyed solid centre untouched"},
        {L"BUTTON", 5, {0, 0, 40, 40}, 20, 35, 0x080808, "around it the edges"},
        // Margins 10 and 20 into 15 pixels: the corners share it as 5 and 10.
        {L"EDIT", 1, {0, 0, 15, 40}, 4, 0, 0x010101, "left corner, 5 wide"},
        {L"EDIT", 1, {0, 0, 15, 40}, 5, 0, 0x030303, "right corner from 5"},
    };
    for (const Probe& p : probes) {
        // A fresh canvas for each probe, so no earlier drawing can supply the expected pixel.
        Canvas canvas(50, 50, kBackdrop);
        CSKSkinManagerClass* skinClass = drawing.Class(p.className);
        ASSERT_NE(skinClass, nullptr);
        EXPECT_TRUE(skinClass->DrawThemeBackground(canvas.dc(), p.part, 1, &p.rect));
        EXPECT_EQ(PixelAt(canvas, p.x, p.y), p.colour) << p.what;
    }
}

TEST(SkinBackground, SolidImagesAreFilledInTheFilteredColour)
{
    SyntheticSkin skin;
    // A 3 by 3 image of one colour, which the image keeps as one solid area and fills instead of
    // stretching.
    skin.ini = "[Button.Pushbutton]\nImageFile = DOT.PNG\n";
    skin.images.push_back(FlatFrames("DOT.PNG", 3, 3, {0x204060}, true));
    ScopedColorFilter filter;
    SkinDrawing drawing(skin);
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    ASSERT_NE(button, nullptr);
    // Drawn twice: if the filter reached the fill again the second round would give 0x345474
    // instead of 0x2A4A6A.
    for (int round = 0; round < 2; ++round) {
        Canvas canvas(300, 200, kBackdrop);
        const RECT rect{0, 0, 300, 200};
        EXPECT_TRUE(button->DrawThemeBackground(canvas.dc(), 1, 1, &rect));
        for (uint32_t pixel : canvas.Colors())
            ASSERT_EQ(pixel, 0x2A4A6Au) << "round " << round;
    }
    CSKSkinImage* image = button->GetImage(L"DOT.PNG");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetSolidAreas().size(), 1u);
    // The solid area keeps the colour of the file; the filter is applied on each fill.
    EXPECT_EQ(image->GetSolidAreas()[0].color, RGB(0x20, 0x40, 0x60)) << "kept unfiltered, filtered when drawn";
}

TEST(SkinBackground, ColourFiltersReachStripsOnce)
{
    SyntheticSkin skin;
    // A strip of two frames and a text colour, so both the image and a colour property pass
    // through the filter.
    skin.ini = "[Button.Pushbutton]\nImageFile = PAIR.PNG\nImageCount = 2\nImageLayout = Horizontal\n"
               "TextColor = 100 100 100\n";
    skin.images.push_back(FlatFrames("PAIR.PNG", 8, 8, {0x204060, 0x604020}, true));
    ScopedColorFilter filter;
    SkinDrawing drawing(skin);
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    ASSERT_NE(button, nullptr);
    // 100 + 10 = 110 in each channel.
    EXPECT_EQ(button->GetThemeColor(1, 1, kSKPropTextColor, 0), RGB(110, 110, 110));
    EXPECT_EQ(button->GetThemeColor(1, 1, kSKPropBorderColor, RGB(1, 2, 3)), RGB(1, 2, 3)) << "defaults unfiltered";
    for (int round = 0; round < 2; ++round) {
        Canvas canvas(8, 8, kBackdrop);
        const RECT rect{0, 0, 8, 8};
        // State 2 draws the second frame, 0x604020, which the filter turns into 0x6A4A2A; the
        // second round must match, so the cached strip is filtered once.
        EXPECT_TRUE(button->DrawThemeBackground(canvas.dc(), 1, 2, &rect));
        EXPECT_EQ(PixelAt(canvas, 4, 4), 0x6A4A2Au) << "round " << round;
    }
}

TEST(SkinBackground, SolidFillsMatchTheBlitsPixelForPixel)
{
    SyntheticSkin skin;
    const std::array<uint32_t, 9> normal = {0x808080, 0x909090, 0x808080, 0x909090, 0xF0F0F0,
                                            0x909090, 0x808080, 0x909090, 0x808080};
    std::array<uint32_t, 9> hot = normal;
    hot[4] = 0xE5EFFA;
    std::array<uint32_t, 9> pressed = normal;
    pressed[4] = 0xC0D8F0;
    // Three 12 by 12 frames stacked vertically with 3-pixel margins; edges and corners stay alike
    // while the centre colour differs for each state.
    skin.images.push_back(NineGridFrames("BUTTON.PNG", 12, 12, RECT{3, 3, 3, 3}, {normal, hot, pressed}));
    skin.ini = "[Button.Pushbutton]\nImageFile = BUTTON.PNG\nImageCount = 3\nImageLayout = Vertical\n"
               "SizingMargins = 3, 3, 3, 3\n";
    SkinDrawing drawing(skin);
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    ASSERT_NE(button, nullptr);
    for (int state = 1; state <= 3; ++state) {
        // Inset by 2 on a larger canvas, so drawing outside the rectangle would change the
        // backdrop border and break the comparison.
        const RECT rect{2, 2, 82, 26};
        Canvas fast(84, 28, kBackdrop);
        Canvas slow(84, 28, kBackdrop);
        EXPECT_TRUE(button->DrawThemeBackground(fast.dc(), 1, state, &rect));
        // A static switch: the slow canvas is drawn by blitting, and turning the fill back on at
        // once keeps later draws and tests on the fill path.
        CSKSkinImage::SetSolidFillForTest(FALSE);
        EXPECT_TRUE(button->DrawThemeBackground(slow.dc(), 1, state, &rect));
        CSKSkinImage::SetSolidFillForTest(TRUE);
        EXPECT_EQ(fast.Colors(), slow.Colors()) << "state " << state;
        // (40, 12) lies in the centre piece, since the margins take only 3 pixels on each side of
        // the 80 by 24 rectangle.
        EXPECT_EQ(PixelAt(fast, 40, 12), state == 1 ? 0xF0F0F0u : state == 2 ? 0xE5EFFAu : 0xC0D8F0u);
    }
    EXPECT_FALSE(button->GetImage(L"BUTTON.PNG")->GetSolidAreas().empty());
}

TEST(SkinBackground, AlphaImagesFlipForRightToLeftAndBack)
{
    SyntheticImage image = FlatFrames("ARROW.PNG", 20, 10, {0x00C000}, true);
    image.Fill(RECT{10, 0, 20, 10}, 0xFF0000C0);
    // One half-transparent pixel keeps the image from being one solid area, so it is drawn as an
    // alpha image.
    image.Fill(RECT{0, 0, 1, 1}, 0x80FFFFFF);
    image.alpha = true;
    SyntheticSkin skin;
    skin.ini = "[Button.Pushbutton]\nImageFile = ARROW.PNG\n";
    skin.images.push_back(image);
    SkinDrawing drawing(skin);
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    ASSERT_NE(button, nullptr);
    const RECT rect{0, 0, 20, 10};
    Canvas rtl(20, 10, kBackdrop);
    // Mirrors the device context, so its x = 0 is on the right of the screen.
    SetLayout(rtl.dc(), LAYOUT_RTL);
    EXPECT_TRUE(button->DrawThemeBackground(rtl.dc(), 1, 1, &rect));
    CSKSkinImage* arrow = button->GetImage(L"ARROW.PNG");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->IsAlpha());
    // The image remembers which way it was last drawn; the left-to-right draw below turns it back.
    EXPECT_TRUE(arrow->IsFlipped());
    // Seen on the screen, the picture is mirrored: its green half on the right.
    EXPECT_EQ(PixelAt(rtl, 15, 5), 0x00C000u);
    EXPECT_EQ(PixelAt(rtl, 5, 5), 0x0000C0u);
    Canvas ltr(20, 10, kBackdrop);
    EXPECT_TRUE(button->DrawThemeBackground(ltr.dc(), 1, 1, &rect));
    EXPECT_FALSE(arrow->IsFlipped());
    EXPECT_EQ(PixelAt(ltr, 5, 5), 0x00C000u);
    EXPECT_EQ(PixelAt(ltr, 15, 5), 0x0000C0u);
}

TEST(SkinImages, PremultiplyFollowsTheImagesOwnSchemaAndFailedLoadsAreRetried)
{
    // Half-transparent red: premultiplied it blends to half red over black;
    // declared premultiplied already, it is added as it is.
    SyntheticImage image = FlatFrames("HALF.PNG", 4, 4, {0}, true);
    image.Fill(RECT{0, 0, 4, 4}, 0x80FF0000);
    // The one opaque pixel breaks the single flat colour, so the image is blended instead of
    // filled.
    image.Fill(RECT{0, 0, 1, 1}, 0xFFFF0000);  // not one solid area
    image.alpha = true;
    struct Case {
        const char* ini;
        uint32_t red;
    };
    const Case cases[] = {
        {"[Button.Pushbutton]\nImageFile = HALF.PNG\n", 0x800000},
        {"[Documentation]\nAlphaLevel = 255\n[Button.Pushbutton]\nImageFile = HALF.PNG\n", 0xFF0000},
    };
    // With no current schema, the premultiply choice can only come from the schema that loaded the
    // image.
    ASSERT_EQ(SKGetSkinManager()->GetCurrentSchema(), nullptr) << "no skin is current";
    for (const Case& c : cases) {
        SyntheticSkin skin;
        skin.ini = c.ini;
        skin.images.push_back(image);
        SkinDrawing drawing(skin);
        CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
        ASSERT_NE(button, nullptr);
        // Black backdrop: a premultiplied half-transparent red blends to about 0xFF * 0x80 / 0xFF
        // = 0x80 in red.
        Canvas canvas(4, 4, 0);
        const RECT rect{0, 0, 4, 4};
        EXPECT_TRUE(button->DrawThemeBackground(canvas.dc(), 1, 1, &rect));
        // Only the red byte is compared, with 1 of tolerance for rounding in the blend.
        EXPECT_NEAR(int(PixelAt(canvas, 2, 2) >> 16), int(c.red >> 16), 1) << c.ini;
    }

    SyntheticSkin skin;
    skin.ini = "[Button.Pushbutton]\nImageFile = LATE.PNG\n";
    SkinDrawing drawing(skin);
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    ASSERT_NE(button, nullptr);
    Canvas canvas(4, 4, kBackdrop);
    const RECT rect{0, 0, 4, 4};
    // The image is missing from the folder, so the draw fails.
    EXPECT_FALSE(button->DrawThemeBackground(canvas.dc(), 1, 1, &rect)) << "no such image yet";
    SyntheticSkin late;
    late.ini = skin.ini;
    late.images.push_back(FlatFrames("LATE.PNG", 2, 2, {0x123456}, true));
    // Writes the image into the folder the open schema reads; the next draw loads it, so the
    // earlier failure was not remembered.
    late.WriteFolder(drawing.folder());
    EXPECT_TRUE(button->DrawThemeBackground(canvas.dc(), 1, 1, &rect));
    EXPECT_EQ(PixelAt(canvas, 1, 1), 0x123456u);
}

TEST(SkinBackground, BorderFillsNoneAndGlyphs)
{
    SyntheticSkin skin;
    skin.images.push_back(FlatFrames("GLYPHS.PNG", 4, 4, {0x111111, 0x222222}, false));
    // A 2-pixel border of (10, 20, 30), 0x0A141E, around a fill of 200, 0xC8C8C8; pixel x = 1 lies
    // in the border and x = 2 in the fill.
    skin.ini = "[Button.Pushbutton]\nBgType = BorderFill\nBorderSize = 2\nBorderColor = 10 20 30\n"
               "FillColor = 200 200 200\n"
               "[Button.Radiobutton]\nBgType = None\n"
               "[Button.Checkbox]\nBgType = Stretch\n"
               "[Button.Groupbox]\nBgType = BorderFill\nFillColor = 1 2 3\nBorderColor = 4 5 6\nBorderOnly = True\n"
               "[Scrollbar.ArrowBtn]\nImageFile = NOTHERE.PNG\nGlyphType = ImageGlyph\n"
               "[Scrollbar.SizeBox]\nBgType = BorderFill\nFillColor = 50 50 50\nGlyphType = ImageGlyph\n"
               "GlyphImageFile = GLYPHS.PNG\nImageCount = 2\nImageLayout = Vertical\n";
    SkinDrawing drawing(skin);
    CSKSkinManagerClass* button = drawing.Class(L"BUTTON");
    CSKSkinManagerClass* scrollbar = drawing.Class(L"SCROLLBAR");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(scrollbar, nullptr);
    const RECT rect{0, 0, 20, 20};
    Canvas fill(20, 20, kBackdrop);
    EXPECT_TRUE(button->DrawThemeBackground(fill.dc(), 1, 1, &rect));
    EXPECT_EQ(PixelAt(fill, 1, 10), 0x0A141Eu);
    EXPECT_EQ(PixelAt(fill, 2, 10), 0xC8C8C8u);
    // BgType None, and Stretch with no image, both succeed and draw nothing.
    for (int part : {2, 3}) {
        Canvas none(20, 20, kBackdrop);
        EXPECT_TRUE(button->DrawThemeBackground(none.dc(), part, 1, &rect)) << part;
        EXPECT_EQ(PixelAt(none, 10, 10), kBackdrop) << part;
    }
    Canvas border(20, 20, kBackdrop);
    // BorderOnly on a border fill draws the border colour and leaves the inside alone.
    EXPECT_TRUE(button->DrawThemeBackground(border.dc(), 4, 1, &rect));
    EXPECT_EQ(PixelAt(border, 0, 0), 0x040506u);
    EXPECT_EQ(PixelAt(border, 10, 10), kBackdrop);
    Canvas missing(20, 20, kBackdrop);
    // A class whose image file does not exist returns failure.
    EXPECT_FALSE(scrollbar->DrawThemeBackground(missing.dc(), 1, 1, &rect));
    // A glyph on a border fill: frame state - 1, centred, its own size.
    Canvas glyph(20, 20, kBackdrop);
    // Part 10, state 2: the glyph strip gives frame 1, its second colour, 4 by 4 and centred at
    // (20 - 4) / 2 = 8, so pixels 8 to 11 are covered.
    drawing.schema()->PaintGlyph(glyph.dc(), scrollbar, 10, 2, &rect);
    EXPECT_EQ(PixelAt(glyph, 8, 8), 0x222222u);
    EXPECT_EQ(PixelAt(glyph, 7, 8), kBackdrop);
    EXPECT_EQ(PixelAt(glyph, 11, 11), 0x222222u);
    EXPECT_EQ(PixelAt(glyph, 12, 12), kBackdrop);
}

}  // namespace
