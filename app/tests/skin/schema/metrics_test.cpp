// Skin metrics (sizes, colours, fonts from [SysMetrics]) and skin classes
// (cached typed reads, theme text, part sizes), caption buttons and frame
// borders.
#include <gtest/gtest.h>

#include <memory>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "tessel/gdi.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/gdi.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"

namespace {

using skintest::FlatFrames;
using skintest::SyntheticSkin;

// Schemas are reference-counted objects released through InternalRelease, so this deleter lets a
// unique_ptr drop its reference at scope exit instead of calling delete.
struct MetricsSchemaRelease {
    void operator()(CSKSkinManagerSchema* schema) const { schema->InternalRelease(); }
};
using MetricsSchemaPtr = std::unique_ptr<CSKSkinManagerSchema, MetricsSchemaRelease>;

// Writes the synthetic skin's files into the folder and opens its SYNTH.INI through the global
// skin manager. A failed open yields a null pointer, which every caller checks with ASSERT_NE
// before using the schema.
MetricsSchemaPtr OpenSynthetic(const TempFolder& folder, const SyntheticSkin& skin)
{
    const std::wstring path = skin.WriteFolder(folder);
    return MetricsSchemaPtr(SKGetSkinManager()->OpenSchema(path.c_str(), L"SYNTH.INI"));
}

// Holds the manager's apply flags at a given value for one scope and puts the earlier value back
// on destruction. A case loop can therefore change them per iteration without leaking its setting
// into later tests.
class ScopedApplyFlags {
public:
    explicit ScopedApplyFlags(DWORD flags) : old_(SKGetSkinManager()->GetApplyFlags())
    {
        SKGetSkinManager()->SetApplyFlags(flags);
    }
    ~ScopedApplyFlags() { SKGetSkinManager()->SetApplyFlags(old_); }

private:
    DWORD old_;
};

TEST(SkinMetrics, SizesFromTheSkinUnderTheMetricsFlag)
{
    // System sizes read up front are the expected values wherever the skin's own sizes are not
    // applied.
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int smallCaption = GetSystemMetrics(SM_CYSMCAPTION);
    const int scroll = GetSystemMetrics(SM_CXVSCROLL);
    struct Case {
        const char* ini;
        DWORD flags;
        int caption, smallCaption, scrollWidth, arrowHeight;
    };
    // Only flags 15 has bit 0 set. Under it each caption height is one more than the skin value
    // (24 gives 25, 18 gives 19), or one more than the system value when the skin has none. A zero
    // width or negative height falls back to the system scroll sizes. Flags 14 and 6 lack bit 0
    // and keep every system size, even where the skin sets its own.
    const Case cases[] = {
        {"[SysMetrics]\nScrollbarWidth = 0\nScrollbarHeight = -3\n", 15, caption + 1, smallCaption + 1, scroll,
         GetSystemMetrics(SM_CYVSCROLL)},
        {"[SysMetrics]\nScrollbarWidth = 0\n", 14, caption, smallCaption, scroll, GetSystemMetrics(SM_CYVSCROLL)},
        {"[SysMetrics]\nCaptionBarHeight = 24\nSmCaptionBarHeight = 18\nScrollbarWidth = 20\nScrollbarHeight = 19\n",
         15, 25, 19, 20, 19},
        {"[SysMetrics]\nCaptionBarHeight = 24\nScrollbarWidth = 20\n", 6, caption, smallCaption, scroll,
         GetSystemMetrics(SM_CYVSCROLL)},
    };
    for (const Case& c : cases) {
        // The guard is declared before the folder and schema, so it is destroyed after them and
        // the flags stay in force while the schema is released.
        ScopedApplyFlags flags(c.flags);
        TempFolder folder;
        SyntheticSkin skin;
        skin.ini = c.ini;
        MetricsSchemaPtr schema = OpenSynthetic(folder, skin);
        ASSERT_NE(schema, nullptr);
        const CSKSkinManagerMetrics* metrics = schema->GetMetrics();
        EXPECT_EQ(metrics->m_captionHeight, c.caption) << c.ini;
        EXPECT_EQ(metrics->m_smallCaptionHeight, c.smallCaption) << c.ini;
        EXPECT_EQ(metrics->m_cxVScroll, c.scrollWidth) << c.ini;
        // One skin width serves both the vertical bar's width and the horizontal bar's, as the
        // third case's 20 shows.
        EXPECT_EQ(metrics->m_cxHScroll, c.scrollWidth) << c.ini;
        EXPECT_EQ(metrics->m_cyVScroll, c.arrowHeight) << c.ini;
        // The system width is kept alongside whatever the skin chose, for every flags value.
        EXPECT_EQ(metrics->m_systemVScrollWidth, scroll);
        EXPECT_FALSE(metrics->IsRefreshing());
    }
}

TEST(SkinMetrics, ColoursBrushesAndFonts)
{
    TempFolder folder;
    SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 240 240 240\nWindow = 255 255 255\nHighlight = 47 111 179\n"
               "CaptionFont = Segoe UI, 9, Bold\nMenuFont = Segoe UI, 9\n";
    MetricsSchemaPtr schema = OpenSynthetic(folder, skin);
    ASSERT_NE(schema, nullptr);
    CSKSkinManagerMetrics* metrics = schema->GetMetrics();
    EXPECT_EQ(metrics->GetColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(metrics->GetColor(COLOR_HIGHLIGHT), RGB(47, 111, 179));
    // COLOR_SCROLLBAR is index 0, so a colour missing from the skin takes the matching entry of
    // the default table.
    EXPECT_EQ(metrics->GetColor(COLOR_SCROLLBAR), CSKSkinManagerMetrics::kDefaultColors[0]) << "not in the skin";
    // 31 is past COLOR_MENUBAR (30), the last system colour index, and reads as 0 rather than
    // failing.
    EXPECT_EQ(metrics->GetColor(31), 0u);
    EXPECT_EQ(schema->FaceColor(), RGB(240, 240, 240));
    // The shadow edge colour follows COLOR_BTNSHADOW even though the skin does not set that
    // colour.
    EXPECT_EQ(metrics->m_edgeShadow, metrics->GetColor(COLOR_BTNSHADOW));
    // Brushes handed out by the metrics, the face brush included, are recognised as its own; a
    // brush made elsewhere is not.
    EXPECT_TRUE(metrics->IsMetricsBrush(metrics->GetBrush(COLOR_HIGHLIGHT)));
    EXPECT_TRUE(metrics->IsMetricsBrush(metrics->m_faceBrush));
    HBRUSH other = CreateSolidBrush(0);
    EXPECT_FALSE(metrics->IsMetricsBrush(other));
    DeleteObject(other);
    LOGFONTW font{};
    ASSERT_TRUE(metrics->m_captionFont.GetSafeHandle());
    GetObjectW(metrics->m_captionFont.GetSafeHandle(), sizeof(font), &font);
    // Bold gives weight 700, and 9 points at 96 pixels per inch gives -MulDiv(9, 96, 72) = -12.
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfHeight, -12);
    // Brushes are remade only for colours that changed.
    const HBRUSH highlight = metrics->GetBrush(COLOR_HIGHLIGHT);
    // Counting GDI objects around the refresh shows that a refresh with unchanged colours creates
    // no brush and keeps the old handle.
    const size_t objects = tessel::platform::GdiObjectCount();
    metrics->RefreshMetrics();
    EXPECT_EQ(metrics->GetBrush(COLOR_HIGHLIGHT), highlight);
    EXPECT_EQ(tessel::platform::GdiObjectCount(), objects);
}

TEST(SkinClasses, TypedReadsDefaultsAndMismatches)
{
    TempFolder folder;
    SyntheticSkin skin;
    skin.ini =
        "[Button]\nTextColor = 1 2 3\nWidth = 4\n[Button.Pushbutton(Hot)]\nWidth = 5\nContentMargins = 1,2,3,4\n";
    MetricsSchemaPtr schema = OpenSynthetic(folder, skin);
    ASSERT_NE(schema, nullptr);
    // Lookups go through the manager with an explicit schema and return that schema's class
    // object, or null.
    CSKSkinManagerClass* button = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"BUTTON"), button) << "one class per name";
    EXPECT_EQ(button->GetSkinClassName(), CString(L"Button"));
    // Button's class id is 7, the same number the schema's own queries use for [Button] sections.
    EXPECT_EQ(button->GetClassId(), 7);
    // Part 1 state 2 is the [Button.Pushbutton(Hot)] section and returns its 5. Part 1 state 1 has
    // no section of its own and falls back to the class-level 4.
    EXPECT_EQ(button->GetThemeInt(1, 2, 2416, 0), 5);
    EXPECT_EQ(button->GetThemeInt(1, 1, 2416, 0), 4);
    // A colour asked as integer: the default, every time.
    EXPECT_EQ(button->GetThemeInt(1, 1, kSKPropTextColor, 7), 7);
    EXPECT_EQ(button->GetThemeInt(1, 1, kSKPropTextColor, 8), 8);
    // The same colour property read as a colour returns the skin's 1 2 3.
    EXPECT_EQ(button->GetThemeColor(1, 1, kSKPropTextColor, 0), RGB(1, 2, 3));
    // A remembered miss stays a miss.
    EXPECT_EQ(button->GetThemeInt(1, 1, 2417, 9), 9);
    // The cached miss leaves no property that FindProperty could return.
    EXPECT_EQ(button->FindProperty(kSKTypeInt, 1, 1, 2417), nullptr);
    // Margins are read as left, right, top, bottom, so "1,2,3,4" gives left 1 and top 3.
    const RECT margins = button->GetThemeRect(1, 2, kSKPropContentMargins);
    EXPECT_EQ(margins.left, 1);
    EXPECT_EQ(margins.top, 3);
    // 3401 is Offset, absent here, so the supplied defaults 6 and 7 come back.
    const POINT position = button->GetThemePosition(1, 1, 3401, 6, 7);
    EXPECT_EQ(position.x, 6);
    // 3201 is Text, also absent, so the default string is returned.
    EXPECT_EQ(button->GetThemeString(1, 1, 3201, L"none"), CString(L"none"));
    // The first argument is shifted by 14 and the second by 20, above the property id: 3803 +
    // 16384 + 2097152 = 2113339.
    EXPECT_EQ(CSKSkinManagerClass::MakeCacheKey(1, 2, 3803), 3803u + (1u << 14) + (2u << 20));
}

TEST(SkinClasses, ThemeTextDrawsItsShadowFirst)
{
    // Every face name resolves to the test font while this is on, so the Tahoma font below draws
    // the test glyph. The last line of the test switches it off again.
    tessel::platform::UseTestFontForAllFaces(true);
    TempFolder folder;
    SyntheticSkin skin;
    skin.ini = "[Button.Pushbutton]\nTextColor = 0 0 200\nTextShadowType = Single\nTextShadowOffset = 3, 2\n"
               "TextShadowColor = 200 0 0\nCaptionMargins = 4, 0, 9, 9\n"
               "[Button.Checkbox]\nTextColor = 0 0 200\nTextShadowType = Single\nTextShadowColor = 200 0 0\n"
               "ContentAlignment = Right\n";
    MetricsSchemaPtr schema = OpenSynthetic(folder, skin);
    ASSERT_NE(schema, nullptr);
    CSKSkinManagerClass* button = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"BUTTON");
    ASSERT_NE(button, nullptr);
    HFONT font = CreateFontW(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    Canvas canvas(60, 30, 0xFFFFFF);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    const RECT rect{0, 0, 60, 30};
    // Part 1 state 1 is [Button.Pushbutton]: blue text, a single red shadow offset 3, 2, and a
    // left caption margin of 4.
    EXPECT_TRUE(button->DrawThemeText(canvas.dc(), 1, 1, L"I", DT_LEFT | DT_TOP | DT_SINGLELINE, &rect));
    // The text's box from x = 4 (the caption margin), its shadow 3 right and 2 down.
    int textLeft = -1, shadowRight = -1;
    // Canvas pixels are 0xRRGGBB, so text colour 0 0 200 reads 0x0000C8 and shadow colour 200 0 0
    // reads 0xC80000. Row 3 finds the text's first column, and row 10 finds the shadow's last.
    for (int x = 0; x < 60; ++x) {
        if (textLeft < 0 && (canvas.at(x, 3) & 0xFFFFFF) == 0x0000C8)
            textLeft = x;
        if ((canvas.at(x, 10) & 0xFFFFFF) == 0xC80000)
            shadowRight = x;
    }
    EXPECT_EQ(textLeft, 4);
    EXPECT_EQ(canvas.at(7, 3) & 0xFFFFFF, 0x0000C8u) << "the text drawn over its shadow";
    // The text spans columns 4 to 7, so its shadow, shifted 3 right, ends at column 7 + 3 = 10.
    EXPECT_EQ(shadowRight, textLeft + 3 + 3) << "the box's shadow, 3 right and 2 down, under the text\n"
                                             << canvas.Picture({{0xFFFFFF, '.'}, {0x0000C8, 'T'}, {0xC80000, 'S'}});
    // Drawing leaves the DC in transparent background mode.
    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
    // Without an offset there is no shadow; alignment 2 adds no flag.
    Canvas plain(60, 30, 0xFFFFFF);
    SelectObject(plain.dc(), font);
    // Part 3 is [Button.Checkbox], which has a shadow type and colour but no offset, and asks for
    // right alignment.
    EXPECT_TRUE(button->DrawThemeText(plain.dc(), 3, 1, L"I", DT_LEFT | DT_TOP | DT_SINGLELINE, &rect));
    for (uint32_t pixel : plain.Colors())
        EXPECT_NE(pixel, 0xC80000u);
    // With no caption margin the text starts at column 0.
    EXPECT_EQ(plain.at(0, 3) & 0xFFFFFF, 0x0000C8u) << "left, not centred";
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    tessel::platform::UseTestFontForAllFaces(false);
}

TEST(SkinClasses, CaptionButtonsPartSizesAndFrameBorders)
{
    TempFolder folder;
    SyntheticSkin skin;
    // The close button image has five 21 by 21 frames; WIDE.PNG has two 30 by 20 frames.
    skin.images.push_back(FlatFrames("CLOSE.PNG", 21, 21, {1, 2, 3, 4, 5}, true));
    skin.images.push_back(FlatFrames("WIDE.PNG", 30, 20, {1, 2}, false));
    skin.ini = "[Window.CloseButton]\nImageFile = CLOSE.PNG\nImageCount = 5\nImageLayout = Horizontal\n"
               "[Button.Pushbutton]\nImageFile = WIDE.PNG\nImageCount = 2\nImageLayout = Vertical\n"
               "UniformSizing = True\n"
               "[Button.Checkbox]\nImageFile = WIDE.PNG\nSizingType = TrueSize\n"
               "[Button.Radiobutton]\nBgType = BorderFill\n";
    MetricsSchemaPtr schema = OpenSynthetic(folder, skin);
    ASSERT_NE(schema, nullptr);
    CSKSkinManagerClass* window = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"WINDOW");
    CSKSkinManagerClass* button = SKGetSkinManager()->LookupSkinClassIn(schema.get(), L"BUTTON");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(button, nullptr);
    // Even with the 21-pixel close frames the result is the 18 asked for in both directions, just
    // as for a class that has no close button image.
    const SIZE caption = schema->CaptionButtonSize(window, 18);
    EXPECT_EQ(caption.cx, 18);
    EXPECT_EQ(caption.cy, 18);
    EXPECT_EQ(schema->CaptionButtonSize(button, 18).cx, 18) << "no close button image";
    SIZE size{};
    const RECT rect{0, 0, 100, 40};
    // Part 1 is [Button.Pushbutton]; with 1 as the size kind, the answer is one frame, 30 by 20.
    EXPECT_TRUE(button->GetThemePartSize(1, 1, &rect, 1, &size));
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 20);
    // With kind 2 and uniform sizing, the rectangle's 40-pixel height scales both sides: 30 * 40 /
    // 20 = 60.
    EXPECT_TRUE(button->GetThemePartSize(1, 1, &rect, 2, &size));
    EXPECT_EQ(size.cx, 60) << "uniform: 40 high keeps 30 : 20";
    EXPECT_EQ(size.cy, 40);
    // Part 3 is [Button.Checkbox] with TrueSize sizing. With kind 2 the width stays at the frame's
    // 30 while the height takes the rectangle's 40.
    EXPECT_TRUE(button->GetThemePartSize(3, 1, &rect, 2, &size));
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 40);
    EXPECT_FALSE(button->GetThemePartSize(2, 1, &rect, 1, &size)) << "a border fill";
    EXPECT_FALSE(button->GetThemePartSize(4, 1, &rect, 1, &size)) << "no image";

    const CSKSkinManagerMetrics* metrics = schema->GetMetrics();
    // n, used by the expected frames below, is one more than the metrics' border width.
    const int n = 1 + metrics->m_borderWidth;
    struct Case {
        DWORD style, exStyle;
        RECT borders;
    };
    // An overlapped window has n on each side plus the caption on top, and WS_EX_WINDOWEDGE adds 2
    // per side. A tool window uses the small caption. A bordered child with a client edge has 3
    // per side, and a bare popup has none.
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, {n, metrics->m_captionHeight + n, n, n}},
        {WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE, {n + 2, metrics->m_captionHeight + n + 2, n + 2, n + 2}},
        {WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, {n, metrics->m_smallCaptionHeight + n, n, n}},
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},
        {WS_POPUP, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT borders = schema->FrameBordersForStyle(c.style, c.exStyle);
        EXPECT_TRUE(EqualRect(&borders, &c.borders))
            << std::hex << c.style << " " << c.exStyle << std::dec << ": " << borders.left << "," << borders.top << ","
            << borders.right << "," << borders.bottom;
    }
    // The two calls differ only in the third argument: FALSE gives 2 units and TRUE gives n + 2.
    EXPECT_EQ(schema->BorderUnits(WS_CAPTION | WS_THICKFRAME, WS_EX_CLIENTEDGE, FALSE, TRUE), 2);
    EXPECT_EQ(schema->BorderUnits(WS_CAPTION | WS_THICKFRAME, WS_EX_CLIENTEDGE, TRUE, TRUE), n + 2);
    // For a maximized window the side border equals the system inset from AdjustWindowRectEx. The
    // top is the skin caption height plus that same inset, since adjusted.left is negative.
    const RECT maximized = schema->FrameBordersForStyle(WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0);
    RECT adjusted{0, 0, 100, 100};
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, FALSE, 0);
    EXPECT_EQ(maximized.left, -adjusted.left);
    EXPECT_EQ(maximized.top, metrics->m_captionHeight - adjusted.left);
}

}  // namespace
