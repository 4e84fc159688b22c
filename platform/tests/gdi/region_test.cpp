/*
 * Tests region combination, round-rectangle regions, clipping of fills, the split between logical
 * clip rectangles and device-pixel clip regions, region filling and framing, and the
 * SaveDC/RestoreDC state stack. Each test builds regions or a Canvas through the Win32-style
 * calls, then checks bounding boxes and kind codes, PtInRegion hits or single pixels. BoxOf and
 * Same reduce region results to rectangles that can be compared. The regions and objects a test
 * creates are deleted before it ends.
 */
#include <gtest/gtest.h>

#include "testing/canvas.h"
#include "win/bitmap.h"
#include "win/error.h"
#include "win/font.h"
#include "win/region.h"

namespace {

// Holds both outputs of GetRgnBox: the bounding rectangle and the kind code it returns.
struct Box {
    RECT rect;
    int kind;
};

Box BoxOf(HRGN region)
{
    Box box{};
    box.kind = GetRgnBox(region, &box.rect);
    return box;
}

// RECT has no equality operator, so the four edges are compared one by one.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(Regions, CombineModesGiveTheirBoxAndKind)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN far = CreateRectRgn(20, 20, 30, 30);
    // The destination for every case; each CombineRgn overwrites it, so after the loop it holds
    // the last case's result.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    // in is a point expected inside the result and out a point expected outside it; a negative
    // in.x means the result is empty and has no inside point.
    struct Case {
        HRGN first, second;
        int mode;
        int kind;
        RECT box;
        POINT in, out;
    } cases[] = {
        {a, b, RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {a, b, RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {a, b, RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
        {a, b, RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 7}, {7, 7}},
        {a, nullptr, RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
        {a, far, RGN_AND, NULLREGION, {0, 0, 0, 0}, {-1, -1}, {0, 0}},
        {b, a, RGN_DIFF, COMPLEXREGION, {5, 5, 15, 15}, {14, 14}, {5, 5}},
    };
    // For RGN_XOR, a and b overlap in the square 5..10. (2,2) lies only in a, so it stays; (7,7)
    // lies in both, so it drops out. The box still spans 0..15.
    for (const Case& c : cases) {
        // Failures are tagged with the mode only, so the two RGN_AND cases share a tag.
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CombineRgn(out, c.first, c.second, c.mode), c.kind);
        Box box = BoxOf(out);
        EXPECT_EQ(box.kind, c.kind);
        EXPECT_TRUE(Same(box.rect, c.box));
        // Skips the inside check for the empty NULLREGION case.
        if (c.in.x >= 0) {
            EXPECT_TRUE(PtInRegion(out, c.in.x, c.in.y));
        }
        EXPECT_FALSE(PtInRegion(out, c.out.x, c.out.y));
    }
    // A mode value the function rejects gives ERROR.
    EXPECT_EQ(CombineRgn(out, a, b, 9), ERROR);
    // RGN_COPY accepts a null second region above, but RGN_AND needs one and gives ERROR.
    EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_AND), ERROR);
    // out still holds b minus a, with box {5,5,15,15}. Shifting it by (3,-1) gives {8,4,18,14},
    // and the kind stays complex.
    EXPECT_EQ(OffsetRgn(out, 3, -1), COMPLEXREGION);
    EXPECT_TRUE(Same(BoxOf(out).rect, RECT{8, 4, 18, 14}));
    for (HRGN r : {a, b, far, out})
        DeleteObject(r);
}

TEST(Regions, RoundRectanglesLeaveTheirCornersAndLastLine)
{
    // The box ends at 20, not 21, so the region drops the last row and column. Its 8 by 8 corner
    // ellipses cut off (0,0) and (19,19) but keep the edge midpoints and (3,3).
    HRGN round = CreateRoundRectRgn(0, 0, 21, 21, 8, 8);
    Box box = BoxOf(round);
    EXPECT_EQ(box.kind, COMPLEXREGION);
    EXPECT_TRUE(Same(box.rect, RECT{0, 0, 20, 20}));
    EXPECT_FALSE(PtInRegion(round, 0, 0));
    EXPECT_FALSE(PtInRegion(round, 19, 19));
    EXPECT_TRUE(PtInRegion(round, 10, 0));
    EXPECT_TRUE(PtInRegion(round, 0, 10));
    EXPECT_TRUE(PtInRegion(round, 3, 3));
    DeleteObject(round);
}

TEST(Clipping, AFillUnderAComplexClipLeavesEveryPixelOutside)
{
    Canvas canvas(20, 20, 0xFFFFFF);
    // The clip is an L shape: a bar 2..8 by 2..16, joined by an arm 8..18 by 10..14. The 2 by 2
    // square at 4..6 is then cut out of the DC's clip.
    HRGN clip = CreateRectRgn(2, 2, 8, 16);
    HRGN arm = CreateRectRgn(8, 10, 18, 14);
    // The destination can also be the first source.
    CombineRgn(clip, clip, arm, RGN_OR);
    ASSERT_EQ(SelectClipRgn(canvas.dc(), clip), COMPLEXREGION);
    ASSERT_EQ(ExcludeClipRect(canvas.dc(), 4, 4, 6, 6), COMPLEXREGION);

    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HGDIOBJ previous = SelectObject(canvas.dc(), black);
    // Paints the whole 20 by 20 canvas; only the pixels inside the DC's clip may turn black.
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 20, 20, PATCOPY));
    SelectObject(canvas.dc(), previous);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The expected state is recomputed from the clip region minus the excluded square, one
            // pixel at a time.
            bool inside = PtInRegion(clip, x, y) && !(x >= 4 && x < 6 && y >= 4 && y < 6);
            // The mask drops the top byte, so only the colour is compared.
            ASSERT_EQ(canvas.at(x, y) & 0xFFFFFF, inside ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    }

    RECT box;
    // The clip box is the bounding box of the L shape, and the cut-out square does not change it.
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
    EXPECT_TRUE(Same(box, RECT{2, 2, 18, 16}));
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // A result of 1 means the DC has a clip, copied into copy. The copy contains the hole at (4,4)
    // and the arm point (9,11).
    ASSERT_EQ(GetClipRgn(canvas.dc(), copy), 1);
    EXPECT_FALSE(PtInRegion(copy, 4, 4));
    EXPECT_TRUE(PtInRegion(copy, 9, 11));
    // Selecting null removes the clip. GetClipRgn then reports 0, and the clip box becomes the
    // whole surface.
    ASSERT_EQ(SelectClipRgn(canvas.dc(), nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(canvas.dc(), copy), 0) << "no clip region";
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
    EXPECT_TRUE(Same(box, RECT{0, 0, 20, 20}));
    for (HRGN r : {clip, arm, copy})
        DeleteObject(r);
}

TEST(Clipping, RectanglesAreLogicalAndRegionsAreDevicePixels)
{
    Canvas canvas(20, 20);
    // With the viewport origin at (5,5), logical (0,0) lands on device pixel (5,5).
    SetViewportOrgEx(canvas.dc(), 5, 5, nullptr);
    ASSERT_EQ(IntersectClipRect(canvas.dc(), 0, 0, 4, 4), SIMPLEREGION);
    RECT box;
    GetClipBox(canvas.dc(), &box);
    // GetClipBox reports in logical units, so the rectangle comes back as it was given.
    EXPECT_TRUE(Same(box, RECT{0, 0, 4, 4})) << "logical";
    HRGN device = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(canvas.dc(), device);
    // GetClipRgn hands back device pixels, so the same clip is shifted by the origin to 5..9.
    EXPECT_TRUE(Same(BoxOf(device).rect, RECT{5, 5, 9, 9})) << "device pixels";

    // ExtSelectClipRgn combines with the clip; without one, with the whole surface.
    HRGN more = CreateRectRgn(0, 0, 3, 3);
    // more covers device 0..3, which is disjoint from 5..9, so the union is complex.
    EXPECT_EQ(ExtSelectClipRgn(canvas.dc(), more, RGN_OR), COMPLEXREGION);
    // A null region with RGN_COPY removes the clip, leaving the surface rectangle.
    EXPECT_EQ(ExtSelectClipRgn(canvas.dc(), nullptr, RGN_COPY), SIMPLEREGION);
    // With no clip, the whole 20 by 20 surface minus the corner square gives an L shape.
    EXPECT_EQ(ExtSelectClipRgn(canvas.dc(), more, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(ExtSelectClipRgn(canvas.dc(), nullptr, RGN_AND), ERROR);
    DeleteObject(device);
    DeleteObject(more);
}

TEST(Clipping, FillAndFrameRegions)
{
    Canvas canvas(8, 6, 0xFFFFFF);
    HRGN region = CreateRectRgn(1, 1, 7, 5);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The frame lies inside the region: 2 pixels wide on the left and right (columns 1-2 and 5-6)
    // and 1 high on the top and bottom (rows 1 and 4).
    ASSERT_TRUE(FrameRgn(canvas.dc(), region, black, 2, 1));
    EXPECT_EQ(canvas.Picture({{0, '#'}, {0xFFFFFF, '.'}}), "........\n"
                                                           ".######.\n"
                                                           ".##..##.\n"
                                                           ".##..##.\n"
                                                           ".######.\n"
                                                           "........\n");
    canvas.Fill(0xFFFFFF);
    // Shifts logical x by one, so the region 1..7 is filled at device x 2..8, which the
    // 8-pixel-wide canvas clips to 2..7.
    SetViewportOrgEx(canvas.dc(), 1, 0, nullptr);
    ASSERT_TRUE(FillRgn(canvas.dc(), region, black));
    EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, 0xFFFFFFu) << "region coordinates are logical";
    EXPECT_EQ(canvas.at(7, 4) & 0xFFFFFF, 0u);
    // FillRgn is given a brush handle as its region and must fail.
    EXPECT_FALSE(FillRgn(canvas.dc(), reinterpret_cast<HRGN>(black), black)) << "a brush is no region";
    DeleteObject(region);
}

TEST(SaveDc, RestoreBringsBackClipObjectsColoursAndOrigin)
{
    Canvas canvas(10, 10);
    HDC dc = canvas.dc();
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tessel Box");
    HGDIOBJ brush0 = GetCurrentObject(dc, OBJ_BRUSH);
    HGDIOBJ pen0 = GetCurrentObject(dc, OBJ_PEN);
    HGDIOBJ font0 = GetCurrentObject(dc, OBJ_FONT);

    // SaveDC returns the new depth of the stack: 1 here and 2 below.
    ASSERT_EQ(SaveDC(dc), 1);
    SelectObject(dc, red);
    SelectObject(dc, pen);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    SetBkMode(dc, TRANSPARENT);
    SetViewportOrgEx(dc, 3, 4, nullptr);
    IntersectClipRect(dc, 0, 0, 2, 2);
    SetLayout(dc, LAYOUT_RTL);
    ASSERT_EQ(SaveDC(dc), 2);
    // Changed after the second save, so RestoreDC(-1) undoes it.
    SetTextColor(dc, RGB(7, 8, 9));

    // -1 restores the most recent save, which brings back the text colour set before it.
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    // Restoring level 1 brings back the state from before the first save: default objects and
    // colours, OPAQUE mode, no layout flags, origin 0 and no clip.
    ASSERT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen0);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font0);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetLayout(dc), 0u);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, clip), 0);
    // Restoring level 1 also removed it from the stack, so a second restore to it fails and sets
    // ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(RestoreDC(dc, 1)) << "that level is gone";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(font), static_cast<HGDIOBJ>(clip)})
        DeleteObject(object);
}
