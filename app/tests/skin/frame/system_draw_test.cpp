// Skinned system drawing: edges and frame controls in the skin's colours,
// the fill primitives, icon sizes and the bitmap resources of a skin file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/frame/SKSkinSystemDraw.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/icon.h"
#include "win/module.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"

namespace {

// The skin's colours of the indices the drawing uses, each its own letter
// in the pictures: w window, f window frame, F face, s shadow, h highlight,
// d dark shadow, l light; "." is the untouched canvas.
const std::vector<std::pair<uint32_t, char>> kSystemDrawKey = {
    {0x000000, '.'}, {0x050B0A, 'w'}, {0x060B0A, 'f'}, {0x0F0B0A, 'F'},
    {0x100B0A, 's'}, {0x140B0A, 'h'}, {0x150B0A, 'd'}, {0x160B0A, 'l'},
};

// Fixture for the tests that need a skin. Before each test it loads a synthetic skin whose colours
// and scroll bar images the expected pictures depend on, and it unloads that skin afterwards.
class SkinSystemDraw : public ::testing::Test {
protected:
    // Each colour is RGB(n, 11, 10) with its own n, so every pixel can be traced back to one skin
    // index through kSystemDrawKey. The asserts on the border metrics matter because the edge
    // pictures and the rectangle adjustments assume one-pixel passes.
    void SetUp() override
    {
        skintest::SyntheticSkin skin;
        // Colour n is RGB(n, 11, 10); metrics untouched (borders of one pixel).
        skin.ini = "[SysMetrics]\nWindow = 5 11 10\nWindowFrame = 6 11 10\nBtnFace = 15 11 10\n"
                   "BtnShadow = 16 11 10\nBtnHighlight = 20 11 10\nDkShadow3d = 21 11 10\nLight3d = 22 11 10\n";
        // The scroll bar's arrow states 1 to 16, each a flat colour 0x2000nn
        // (n the state), and a size box of one colour.
        std::vector<uint32_t> arrows;
        // The colour of each frame encodes its state number: state 5 is filled with 0x200005. A
        // drawn arrow therefore shows which of the 16 frames was picked.
        for (uint32_t state = 1; state <= 16; ++state)
            arrows.push_back(0x200000 + state);
        skin.images.push_back(skintest::FlatFrames("ARROWS.PNG", 4, 4, arrows, false));
        // The grip has a single colour, 0x334455, which the frame control test keys as 'g'. With
        // TrueSize it stays 3 by 3 instead of filling the rectangle.
        skin.images.push_back(skintest::FlatFrames("GRIP.PNG", 3, 3, {0x334455}, false));
        skin.ini += "[Scrollbar.ArrowBtn]\nImageFile = ARROWS.PNG\nImageCount = 16\nImageLayout = Vertical\n"
                    "[Scrollbar.SizeBox]\nImageFile = GRIP.PNG\nSizingType = TrueSize\n";
        const std::wstring path = skin.WriteFolder(folder_);
        // A fatal assert in SetUp keeps the test body from running, so no test draws without this
        // skin.
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        ASSERT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
        ASSERT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
    }
    void TearDown() override { SKGetSkinManager()->LoadSkinFile(L"", L""); }
    // Holds the written skin files. gtest calls TearDown before the fixture is destroyed, so the
    // skin is replaced while these files still exist.
    TempFolder folder_;
};

// Turns a RECT into its four sides so that EXPECT_EQ can compare two rectangles and print the
// values when they differ.
std::vector<LONG> SystemDrawSides(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// One character per pixel and one line per row, using the fixture's colour key.
std::string SystemDrawPicture(const Canvas& canvas)
{
    return canvas.Picture(kSystemDrawKey);
}

TEST_F(SkinSystemDraw, EdgesInTheSkinColours)
{
    struct Case {
        const char* what;
        UINT edge, flags;
        BOOL result;
        RECT after;
        const char* picture;
    };
    // With a sunken edge, the outer pass draws shadow at the top and left and highlight at the
    // bottom and right, and the inner pass draws dark and light. Each pass is one pixel wide, so
    // BF_ADJUST moves every side in by two: {0,0,6,6} becomes {2,2,4,4}. Mono draws only one
    // frame-colour pixel, yet the rectangle still moves in by two on the sides asked for. The pair
    // "flat takes raised with sunken" and "raised with sunken outside: nothing" shows that a
    // raised and sunken mix is accepted only with BF_FLAT. A FALSE result can still come with the
    // outer pass drawn.
    const Case cases[] = {
        {"sunken, two borders in",
         EDGE_SUNKEN,
         BF_RECT | BF_ADJUST,
         TRUE,
         {2, 2, 4, 4},
         "sssssh\nsdddlh\nsd..lh\nsd..lh\nsllllh\nhhhhhh\n"},
        {"sunken without adjust",
         EDGE_SUNKEN,
         BF_RECT,
         TRUE,
         {0, 0, 6, 6},
         "sssssh\nsdddlh\nsd..lh\nsd..lh\nsllllh\nhhhhhh\n"},
        {"raised, soft, middle",
         EDGE_RAISED,
         BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST,
         TRUE,
         {2, 2, 4, 4},
         "hhhhhd\nhlllsd\nhlFFsd\nhlFFsd\nhssssd\ndddddd\n"},
        {"etched: sunken outer, raised inner",
         EDGE_ETCHED,
         BF_RECT,
         TRUE,
         {0, 0, 6, 6},
         "sssssh\nshhhsh\nsh..sh\nsh..sh\nsssssh\nhhhhhh\n"},
        {"mono sunken outer: one pixel in the frame colour",
         BDR_SUNKENOUTER,
         BF_RECT | BF_FLAT | BF_MONO,
         TRUE,
         {0, 0, 6, 6},
         "ffffff\nf....f\nf....f\nf....f\nf....f\nffffff\n"},
        {"mono implies flat, middle in the window colour",
         EDGE_RAISED,
         BF_BOTTOMRIGHT | BF_MONO | BF_MIDDLE | BF_ADJUST,
         TRUE,
         {0, 0, 4, 4},
         "wwwwwf\nwwwwwf\nwwwwwf\nwwwwwf\nwwwwwf\nffffff\n"},
        {"flat: shadow outside, face inside",
         EDGE_SUNKEN,
         BF_RECT | BF_FLAT | BF_ADJUST,
         TRUE,
         {2, 2, 4, 4},
         "ssssss\nsFFFFs\nsF..Fs\nsF..Fs\nsFFFFs\nssssss\n"},
        {"flat takes raised with sunken",
         BDR_OUTER,
         BF_TOP | BF_FLAT | BF_ADJUST,
         TRUE,
         {0, 1, 6, 6},
         "ssssss\n......\n......\n......\n......\n......\n"},
        {"top and left only",
         EDGE_RAISED,
         BF_TOPLEFT | BF_ADJUST,
         TRUE,
         {2, 2, 6, 6},
         "llllll\nlhhhhh\nlh....\nlh....\nlh....\nlh....\n"},
        {"raised with sunken outside: nothing",
         EDGE_RAISED | BDR_SUNKENOUTER,
         BF_RECT | BF_ADJUST,
         FALSE,
         {0, 0, 6, 6},
         "......\n......\n......\n......\n......\n......\n"},
        {"raised with sunken inside: the outer pass only",
         EDGE_SUNKEN | BDR_RAISEDINNER,
         BF_RECT | BF_ADJUST,
         FALSE,
         {0, 0, 6, 6},
         "sssssh\ns....h\ns....h\ns....h\ns....h\nhhhhhh\n"},
        {"middle with a diagonal",
         0,
         BF_DIAGONAL_ENDTOPLEFT | BF_MIDDLE,
         FALSE,
         {0, 0, 6, 6},
         "......\n......\n......\n......\n......\n......\n"},
    };
    // Each case gets a fresh canvas and rectangle, so every expected rectangle is measured from
    // {0,0,6,6}.
    for (const Case& c : cases) {
        Canvas canvas(6, 6);
        RECT rect{0, 0, 6, 6};
        EXPECT_EQ(SKSkinDrawEdge(canvas.dc(), &rect, c.edge, c.flags), c.result) << c.what;
        EXPECT_EQ(SystemDrawSides(rect), SystemDrawSides(c.after)) << c.what;
        EXPECT_EQ(SystemDrawPicture(canvas), c.picture) << c.what;
    }
}

TEST_F(SkinSystemDraw, DiagonalBlocks)
{
    struct Case {
        const char* what;
        UINT edge, flags;
        int width, height;
        RECT after;
        const char* picture;
    };
    // A diagonal steps by one block per row. Each block is as wide as width over height, so a 6 by
    // 3 rectangle gives blocks of two pixels. Adjusting moves one side in per pass: in the first
    // case the left side moves in by one and the bottom by one, giving {1,0,4,3}. With EDGE_RAISED
    // there are two passes, so both sides move by two, giving {2,0,4,2}. The inner pass lands one
    // pixel to the right of the outer one.
    const Case cases[] = {
        {"to the top left: light, downward",
         BDR_RAISEDOUTER,
         BF_DIAGONAL_ENDTOPLEFT | BF_ADJUST,
         4,
         4,
         {1, 0, 4, 3},
         "l...\n.l..\n..l.\n...l\n"},
        {"to the bottom right: dark, downward",
         BDR_RAISEDOUTER,
         BF_DIAGONAL_ENDBOTTOMRIGHT | BF_ADJUST,
         4,
         4,
         {0, 1, 3, 4},
         "d...\n.d..\n..d.\n...d\n"},
        {"to the top right: upward",
         BDR_RAISEDOUTER,
         BF_DIAGONAL_ENDTOPRIGHT | BF_ADJUST,
         4,
         4,
         {1, 1, 4, 4},
         "...l\n..l.\n.l..\nl...\n"},
        {"wide: blocks of two",
         BDR_SUNKENOUTER,
         BF_DIAGONAL_ENDBOTTOMLEFT | BF_ADJUST,
         6,
         3,
         {0, 0, 4, 2},
         "....hh\n..hh..\nhh....\n"},
        {"tall: blocks of two rows",
         BDR_SUNKENOUTER,
         BF_DIAGONAL_ENDTOPLEFT | BF_ADJUST,
         2,
         4,
         {1, 0, 2, 2},
         "s.\ns.\n.s\n.s\n"},
        {"both passes, the inner one inside",
         EDGE_RAISED,
         BF_DIAGONAL_ENDTOPLEFT | BF_ADJUST,
         4,
         4,
         {2, 0, 4, 2},
         "lh..\n.lh.\n..lh\n...l\n"},
    };
    // Unlike the straight edges, every diagonal case is expected to return TRUE.
    for (const Case& c : cases) {
        Canvas canvas(c.width, c.height);
        RECT rect{0, 0, c.width, c.height};
        EXPECT_TRUE(SKSkinDrawEdge(canvas.dc(), &rect, c.edge, c.flags)) << c.what;
        EXPECT_EQ(SystemDrawSides(rect), SystemDrawSides(c.after)) << c.what;
        EXPECT_EQ(SystemDrawPicture(canvas), c.picture) << c.what;
    }
}

// The skinned frame control draws plain and pushed push buttons, the size grip and the scroll
// arrows. Every other type or state returns FALSE and leaves both the canvas and the rectangle as
// they were.
TEST_F(SkinSystemDraw, FrameControlsItKnowsAndTheOnesItLeaves)
{
    struct Case {
        const char* what;
        UINT type, state;
        BOOL result;
        RECT after;
        const char* picture;
    };
    const char* untouched = "......\n......\n......\n......\n......\n......\n";
    // The plain push button is a raised edge filled with the face colour and keeps its rectangle.
    // Pushed with DFCS_ADJUSTRECT, it becomes a sunken edge and the rectangle moves in by two on
    // each side.
    const Case cases[] = {
        {"push button",
         DFC_BUTTON,
         DFCS_BUTTONPUSH,
         TRUE,
         {0, 0, 6, 6},
         "llllld\nlhhhsd\nlhFFsd\nlhFFsd\nlssssd\ndddddd\n"},
        {"pushed, rectangle adjusted",
         DFC_BUTTON,
         DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_ADJUSTRECT,
         TRUE,
         {2, 2, 4, 4},
         "sssssh\nsdddlh\nsdFFlh\nsdFFlh\nsllllh\nhhhhhh\n"},
        {"check box", DFC_BUTTON, DFCS_BUTTONCHECK, FALSE, {0, 0, 6, 6}, untouched},
        {"checked push button", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED, FALSE, {0, 0, 6, 6}, untouched},
        {"hot push button", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_HOT, FALSE, {0, 0, 6, 6}, untouched},
        {"radio button", DFC_BUTTON, DFCS_BUTTONRADIO, FALSE, {0, 0, 6, 6}, untouched},
        // The grip at its own size, placed by the theme drawing.
        {"size grip: the skin's grip on the face",
         DFC_SCROLL,
         DFCS_SCROLLSIZEGRIP,
         TRUE,
         {0, 0, 6, 6},
         "FFFFFF\nFgggFF\nFgggFF\nFgggFF\nFFFFFF\nFFFFFF\n"},
        {"size grip pushed", DFC_SCROLL, DFCS_SCROLLSIZEGRIP | DFCS_PUSHED, FALSE, {0, 0, 6, 6}, untouched},
        {"combo box arrow", DFC_SCROLL, DFCS_SCROLLCOMBOBOX, FALSE, {0, 0, 6, 6}, untouched},
        {"caption button", DFC_CAPTION, DFCS_CAPTIONCLOSE, FALSE, {0, 0, 6, 6}, untouched},
        {"menu check", DFC_MENU, DFCS_MENUCHECK, FALSE, {0, 0, 6, 6}, untouched},
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 6);
        RECT rect{0, 0, 6, 6};
        EXPECT_EQ(SKSkinDrawFrameControl(canvas.dc(), &rect, c.type, c.state), c.result) << c.what;
        EXPECT_EQ(SystemDrawSides(rect), SystemDrawSides(c.after)) << c.what;
        // The grip colour is not in the shared key, so it is added here for the size grip case.
        std::vector<std::pair<uint32_t, char>> key = kSystemDrawKey;
        key.push_back({0x334455, 'g'});
        EXPECT_EQ(canvas.Picture(key), c.picture) << c.what;
    }
}

TEST_F(SkinSystemDraw, ScrollArrowsInTheSkinsStates)
{
    struct Case {
        UINT state;
        uint32_t frame;  // the skin's state drawn
    };
    // The expected frames fit blocks of four per direction, starting at up 1, down 5 and right 13.
    // Pushed adds two, so left pushed is 11, and inactive adds three, so up inactive is 4.
    // Inactive with pushed still gives 16, and hot gives the same frame as the plain state.
    const Case cases[] = {
        {DFCS_SCROLLUP, 1},
        {DFCS_SCROLLDOWN, 5},
        {DFCS_SCROLLLEFT | DFCS_PUSHED, 11},
        {DFCS_SCROLLRIGHT, 13},
        {DFCS_SCROLLUP | DFCS_INACTIVE, 4},
        {DFCS_SCROLLRIGHT | DFCS_INACTIVE | DFCS_PUSHED, 16},
        {DFCS_SCROLLDOWN | DFCS_HOT, 5},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 8);
        RECT rect{0, 0, 8, 8};
        EXPECT_TRUE(SKSkinDrawFrameControl(canvas.dc(), &rect, DFC_SCROLL, c.state)) << c.state;
        // All 64 pixels carry the one state colour, so the 4 by 4 frame covers the whole 8 by 8
        // rectangle.
        EXPECT_EQ(canvas.Colors(), std::vector<uint32_t>(64, 0x200000 + c.frame)) << c.state;
    }
}

TEST_F(SkinSystemDraw, FillPrimitivesAndFrameBands)
{
    Canvas canvas(6, 6);
    // The arguments are x, y, width and height, so (1,1) with width 2 and height 1 fills the
    // pixels at (1,1) and (2,1).
    EXPECT_TRUE(SKFillSolidRect(canvas.dc(), 1, 1, 2, 1, RGB(15, 11, 10)));
    // The fill changes the background colour only for its own duration. The canvas's white is back
    // afterwards.
    EXPECT_EQ(GetBkColor(canvas.dc()), RGB(255, 255, 255)) << "the background colour comes back";
    HBRUSH shadow = CreateSolidBrush(RGB(16, 11, 10));
    EXPECT_TRUE(SKFillRect(canvas.dc(), 4, 4, 2, 2, shadow));
    EXPECT_EQ(SystemDrawPicture(canvas), "......\n.FF...\n......\n......\n....ss\n....ss\n");

    const RECT rect{0, 0, 6, 6};
    Canvas byColour(6, 6);
    // Bands two pixels thick run along all four sides and leave the middle 2 by 2 untouched. The
    // colour form and the brush form must give the same picture.
    SKDrawFrameBands(byColour.dc(), &rect, 2, RGB(16, 11, 10));
    Canvas byBrush(6, 6);
    SKDrawFrameBands(byBrush.dc(), &rect, 2, shadow);
    EXPECT_EQ(SystemDrawPicture(byColour), "ssssss\nssssss\nss..ss\nss..ss\nssssss\nssssss\n");
    EXPECT_EQ(SystemDrawPicture(byBrush), SystemDrawPicture(byColour));
    // The test owns the brush and frees it after both calls have used it.
    DeleteObject(shadow);
}

// The windows only have to exist for their class style and client size, so every message goes to
// the default procedure.
LRESULT CALLBACK SystemDrawClipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(SkinSystemClipBox, ParentDcClassesKeepToTheClientArea)
{
    struct Case {
        const wchar_t* className;
        UINT style;
        RECT clip;
        BOOL result;
        RECT box;
    };
    // With CS_PARENTDC, the DC's clip box is cut to the 50 by 40 client area: {10,10,90,70}
    // becomes {10,10,50,40}. A clip lying wholly to the right of 50 leaves nothing and gives
    // FALSE. A window without that style gets the clip box unchanged, and an empty clip gives
    // FALSE.
    const Case cases[] = {
        {L"SystemDrawOwnDc", 0, {10, 10, 90, 70}, TRUE, {10, 10, 90, 70}},
        {L"SystemDrawParentDc", CS_PARENTDC, {10, 10, 90, 70}, TRUE, {10, 10, 50, 40}},
        {L"SystemDrawParentDc", CS_PARENTDC, {60, 10, 90, 70}, FALSE, {0, 0, 0, 0}},
        {L"SystemDrawOwnDc", 0, {5, 5, 5, 5}, FALSE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WNDCLASSW windowClass{};
        windowClass.style = c.style;
        windowClass.lpfnWndProc = SystemDrawClipProcedure;
        windowClass.lpszClassName = c.className;
        // Registering the same class name a second time fails, and the result is ignored here. The
        // first registration, which has the same style, stays in effect.
        RegisterClassW(&windowClass);
        // A WS_POPUP window with no other style has no border or caption, so its client area is
        // the full 50 by 40.
        HWND window = CreateWindowExW(0, c.className, L"", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        Canvas canvas(100, 80);
        HRGN region = CreateRectRgnIndirect(&c.clip);
        // SelectClipRgn uses a copy of the region, so the region can be deleted right away.
        SelectClipRgn(canvas.dc(), region);
        DeleteObject(region);
        RECT box{};
        EXPECT_EQ(SKGetWindowClipBox(window, canvas.dc(), &box), c.result) << c.className;
        // The box is compared only on success; on failure its contents are not expected to be
        // anything.
        if (c.result)
            EXPECT_EQ(SystemDrawSides(box), SystemDrawSides(c.box)) << c.className;
        DestroyWindow(window);
    }
}

TEST(SkinSystemIcons, SizeFromTheMask)
{
    struct Case {
        const char* what;
        int maskWidth, maskHeight;
        bool colour;
        int cx, cy;
    };
    // A colour icon takes its size from the mask. A monochrome mask stacks the AND half over the
    // XOR half, so 20 by 40 gives a 20 by 20 icon.
    const Case cases[] = {
        {"colour icon", 16, 24, true, 16, 24},
        {"monochrome: image over mask", 20, 40, false, 20, 20},
    };
    for (const Case& c : cases) {
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmMask = CreateBitmap(c.maskWidth, c.maskHeight, 1, 1, nullptr);
        info.hbmColor = c.colour ? CreateBitmap(c.maskWidth, c.maskHeight, 1, 32, nullptr) : nullptr;
        HICON icon = CreateIconIndirect(&info);
        ASSERT_TRUE(icon) << c.what;
        // The icon keeps its own copies of the bitmaps, so the test frees the ones it created.
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        int cx = 0, cy = 0;
        SKGetIconSize(icon, &cx, &cy);
        EXPECT_EQ(cx, c.cx) << c.what;
        EXPECT_EQ(cy, c.cy) << c.what;
        DestroyIcon(icon);
    }
    int cx = 0, cy = 0;
    // Without an icon, the size falls back to 32 by 32.
    SKGetIconSize(nullptr, &cx, &cy);
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 32);
}

// A packed DIB: the 40-byte header, colours table entries (0x00RRGGBB) and
// the image bytes.
std::string SystemDrawDib(int width, int height, int bitCount, DWORD clrUsed, const std::vector<uint32_t>& table,
                          const std::vector<BYTE>& image)
{
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = WORD(bitCount);
    header.biCompression = BI_RGB;
    header.biClrUsed = clrUsed;
    // The header goes in as raw bytes. Each table entry becomes a blue, green, red, zero quad, so
    // 0x102030 is stored as 30 20 10 00.
    std::string bytes(reinterpret_cast<const char*>(&header), 40);
    for (uint32_t entry : table) {
        const char quad[4] = {char(entry & 0xFF), char(entry >> 8 & 0xFF), char(entry >> 16 & 0xFF), 0};
        bytes.append(quad, 4);
    }
    bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
    return bytes;
}

TEST(SkinBitmapResources, LoadsWholeDibsOnly)
{
    TempFolder folder;
    // 2 x 2, bottom row first; rows of 32-bit pixels BGRA.
    const std::vector<BYTE> alphaImage = {0x10, 0x20, 0x30, 0x80, 0x11, 0x21, 0x31, 0xFF,
                                          0x12, 0x22, 0x32, 0x00, 0x13, 0x23, 0x33, 0x40};
    // 8 bits, rows padded to 4 bytes: bottom row indices 0 1, top row 2 0.
    const std::vector<BYTE> indexed = {0, 1, 0, 0, 2, 0, 0, 0};
    // The 256-entry table starts with the same three colours, so both indexed files must render
    // the same picture.
    const std::vector<uint32_t> three = {0xC00000, 0x00C000, 0x0000C0};
    std::vector<uint32_t> full(256, 0x123456);
    full[0] = 0xC00000;
    full[1] = 0x00C000;
    full[2] = 0x0000C0;
    // A 2 by 2 image at 24 bits has rows of 6 bytes padded to 8, so 16 image bytes. Dropping the
    // last byte leaves the image one byte short.
    std::string truncated = SystemDrawDib(2, 2, 24, 0, {}, std::vector<BYTE>(16, 0x7F));
    truncated.pop_back();
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"ALPHA32", SystemDrawDib(2, 2, 32, 0, {}, alphaImage)},
        {"INDEXED3", SystemDrawDib(2, 2, 8, 3, three, indexed)},
        {"INDEXED256", SystemDrawDib(2, 2, 8, 0, full, indexed)},
        {"TRUNCATED", truncated},
        // The table of 256 entries reaches past the resource, though header
        // and image fit.
        {"SHORTTABLE", SystemDrawDib(2, 2, 8, 0, three, indexed) + std::string(40, '\0')},
        {"OVERFULLTABLE", SystemDrawDib(2, 2, 4, 17, std::vector<uint32_t>(17, 0), indexed)},
        {"TOPDOWN", SystemDrawDib(2, -2, 32, 0, {}, alphaImage)},
    };
    std::string manifest;
    for (const auto& file : files) {
        folder.Write(std::string(file.name) + ".bin", file.bytes);
        // Each file becomes a resource under its own name in the compiled skin container.
        manifest += std::string("raw 2 ") + file.name + " " + file.name + ".bin\n";
    }
    std::string error;
    const std::wstring path = skintest::CompileContainer(folder, manifest, "bitmaps.hskin", &error);
    ASSERT_FALSE(path.empty()) << error;
    // Loaded as a data file, the module serves only resources and none of its code runs.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    auto instance = reinterpret_cast<HINSTANCE>(module);

    BOOL alpha = FALSE;
    // A 32-bit DIB comes back as a DIB section with alpha reported. Its pixel bytes, alpha
    // included, must match the source exactly.
    HBITMAP section = SKLoadBitmapResource(instance, L"ALPHA32", &alpha);
    ASSERT_TRUE(section);
    EXPECT_TRUE(alpha);
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectW(section, sizeof(dib), &dib), int(sizeof(dib))) << "a DIB section";
    ASSERT_EQ(dib.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(std::memcmp(dib.dsBm.bmBits, alphaImage.data(), alphaImage.size()), 0) << "alpha kept";
    DeleteObject(section);

    // alpha starts as TRUE so the test can see the loader clear it. Indexed images come back as
    // device-dependent bitmaps, for which GetObjectW fills only a BITMAP and not a DIBSECTION.
    // Rows are stored bottom first, so the top row holds indices 2 0, which map to blue and red,
    // and the bottom row holds 0 1, which map to red and green.
    for (const wchar_t* name : {L"INDEXED3", L"INDEXED256"}) {
        alpha = TRUE;
        HBITMAP bitmap = SKLoadBitmapResource(instance, name, &alpha);
        ASSERT_TRUE(bitmap) << name;
        EXPECT_FALSE(alpha) << name;
        EXPECT_NE(GetObjectW(bitmap, sizeof(dib), &dib), int(sizeof(dib))) << name << ": device-dependent";
        Canvas canvas(2, 2);
        HDC source = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(canvas.dc(), 0, 0, 2, 2, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        EXPECT_EQ(canvas.Picture({{0xC00000, 'r'}, {0x00C000, 'g'}, {0x0000C0, 'b'}}), "br\nrg\n") << name;
        DeleteObject(bitmap);
    }

    // Each rejected or absent resource, MISSING included, gives a null bitmap and also resets
    // alpha to FALSE.
    for (const wchar_t* name : {L"TRUNCATED", L"SHORTTABLE", L"OVERFULLTABLE", L"TOPDOWN", L"MISSING"}) {
        alpha = TRUE;
        EXPECT_EQ(SKLoadBitmapResource(instance, name, &alpha), nullptr) << name;
        EXPECT_FALSE(alpha) << name;
    }
    FreeLibrary(module);
}

TEST(SkinBitmapResources, PaletteOfTheColourTable)
{
    // This is a 1 by 1 image at one bit, with its row padded to four bytes. The byte 0x80 sets the
    // top bit, so the pixel is index 1 of the two-entry table.
    const std::string dib = SystemDrawDib(1, 1, 1, 0, {0x102030, 0xA0B0C0}, {0x80, 0, 0, 0});
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    HPALETTE palette = SKCreateDIBPalette(header);
    ASSERT_TRUE(palette);
    HBITMAP through = SKCreateBitmapFromDIB(header, palette, DWORD(dib.size()));
    ASSERT_TRUE(through);
    Canvas canvas(1, 1);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, through);
    BitBlt(canvas.dc(), 0, 0, 1, 1, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    // Only the low 24 bits are compared, which must equal table entry 1.
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, 0xA0B0C0u) << "index 1 of the table";
    DeleteObject(through);
    DeleteObject(palette);
    const std::string trueColour = SystemDrawDib(1, 1, 24, 0, {}, {1, 2, 3, 0});
    // A 24-bit DIB has no colour table, so no palette is made.
    EXPECT_EQ(SKCreateDIBPalette(reinterpret_cast<const BITMAPINFOHEADER*>(trueColour.data())), nullptr);
    // The size passed must cover the whole DIB: 40 header bytes, 8 table bytes and 4 image bytes.
    // Passing 51 of the 52 fails.
    EXPECT_EQ(SKCreateBitmapFromDIB(header, nullptr, DWORD(dib.size() - 1)), nullptr) << "one byte short";
    // A null palette is accepted, and the bitmap is still made.
    HBITMAP bitmap = SKCreateBitmapFromDIB(header, nullptr, DWORD(dib.size()));
    EXPECT_TRUE(bitmap);
    DeleteObject(bitmap);
}

}  // namespace
