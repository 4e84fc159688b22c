/*
 * Checks the classic drawing helpers pixel by pixel on small in-memory canvases, along with the
 * system colour, metric and parameter tables they draw from. Canvases are mostly filled with
 * 0x123456 first, so untouched pixels are recognisable. Expected colours come from GetSysColor
 * through Sys, so the tests follow the current colour table rather than fixed values. Reads mask
 * off a pixel's top byte where only the colour matters. Tests that change system colours or
 * metrics call ResetSystemSettings to return them to the defaults the other tests expect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tessel/screen.h"
#include "testing/canvas.h"
#include "win/error.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace {

// Converts a system colour's COLORREF to a canvas pixel value with Rgb. The FillRect test shows
// its top byte is 0, so masked reads compare against it directly.
uint32_t Sys(int index)
{
    return Rgb(GetSysColor(index));
}

// Searches every colour the canvas reports, for marks whose position is not fixed.
bool Has(const Canvas& canvas, uint32_t color)
{
    std::vector<uint32_t> colors = canvas.Colors();
    return std::find(colors.begin(), colors.end(), color) != colors.end();
}

}  // namespace

TEST(DrawEdge, ClassicColoursPerEdgeKind)
{
    // Each case names the system colour of every band. With BF_SOFT the two top-left bands trade
    // colours. BF_FLAT gives shadow outside and face inside on all sides, and BF_MONO gives frame
    // outside and window inside.
    struct Case {
        UINT edge, flags;
        int outerTopLeft, innerTopLeft, outerBottomRight, innerBottomRight;
    } cases[] = {
        {EDGE_RAISED, 0, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW},
        {EDGE_SUNKEN, 0, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT},
        {EDGE_ETCHED, 0, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {EDGE_BUMP, 0, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
        {EDGE_RAISED, BF_SOFT, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW},
        {EDGE_SUNKEN, BF_SOFT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT},
        {EDGE_SUNKEN, BF_FLAT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNFACE},
        {EDGE_SUNKEN, BF_MONO, COLOR_WINDOWFRAME, COLOR_WINDOW, COLOR_WINDOWFRAME, COLOR_WINDOW},
    };
    // On a 6 x 6 canvas, a two-band edge covers columns and rows 0-1 at the top and left and 4-5
    // at the bottom and right. So (0,2) and (1,2) read the outer and inner left band, (5,2) and
    // (4,2) the outer and inner right band, and the transposed points the top and bottom bands.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge << " flags " << c.flags);
        Canvas canvas(6, 6, 0x123456);
        RECT rect{0, 0, 6, 6};
        ASSERT_TRUE(DrawEdge(canvas.dc(), &rect, c.edge, BF_RECT | c.flags));
        EXPECT_EQ(canvas.at(0, 2) & 0xFFFFFF, Sys(c.outerTopLeft));
        EXPECT_EQ(canvas.at(2, 0) & 0xFFFFFF, Sys(c.outerTopLeft));
        EXPECT_EQ(canvas.at(1, 2) & 0xFFFFFF, Sys(c.innerTopLeft));
        EXPECT_EQ(canvas.at(2, 1) & 0xFFFFFF, Sys(c.innerTopLeft));
        EXPECT_EQ(canvas.at(5, 2) & 0xFFFFFF, Sys(c.outerBottomRight));
        EXPECT_EQ(canvas.at(2, 5) & 0xFFFFFF, Sys(c.outerBottomRight));
        EXPECT_EQ(canvas.at(4, 2) & 0xFFFFFF, Sys(c.innerBottomRight));
        EXPECT_EQ(canvas.at(2, 4) & 0xFFFFFF, Sys(c.innerBottomRight));
        // The right and bottom bands run to the corners.
        EXPECT_EQ(canvas.at(5, 0) & 0xFFFFFF, Sys(c.outerBottomRight));
        EXPECT_EQ(canvas.at(0, 5) & 0xFFFFFF, Sys(c.outerBottomRight));
        EXPECT_EQ(canvas.at(2, 2) & 0xFFFFFF, 0x123456u) << "no BF_MIDDLE";
    }
}

TEST(DrawEdge, AdjustMiddleAndPartialSides)
{
    Canvas canvas(8, 8, 0x123456);
    RECT rect{0, 0, 8, 8};
    // BF_ADJUST shrinks the rectangle by the two bands, 0..8 becoming 2..6, and BF_MIDDLE fills
    // what is left with the button face.
    ASSERT_TRUE(DrawEdge(canvas.dc(), &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE));
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(rect.bottom, 6);
    EXPECT_EQ(canvas.at(3, 3) & 0xFFFFFF, Sys(COLOR_BTNFACE));

    canvas.Fill(0x123456);
    rect = RECT{0, 0, 8, 8};
    // A single outer band on the bottom alone draws one dark-shadow row across the full width at y
    // = 7. It leaves the top left untouched and pulls the rectangle's bottom in by one.
    ASSERT_TRUE(DrawEdge(canvas.dc(), &rect, BDR_RAISEDOUTER, BF_BOTTOM | BF_ADJUST));
    EXPECT_EQ(canvas.Row(7), std::vector<uint32_t>(8, Sys(COLOR_3DDKSHADOW)));
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(rect.bottom, 7);
    // Raised and sunken outer bands together are refused.
    EXPECT_FALSE(DrawEdge(canvas.dc(), &rect, BDR_RAISEDOUTER | BDR_SUNKENOUTER, BF_RECT));
}

TEST(UserDrawing, FillRectTakesColourIndexesAndFocusRectsUndoThemselves)
{
    Canvas canvas(10, 6, 0xFF204060);
    RECT all{0, 0, 10, 6};
    // A brush handle made of a colour index plus one fills with that system colour. The result's
    // top byte is 0, replacing the 0xFF of the fill.
    ASSERT_TRUE(FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(canvas.at(9, 5), Sys(COLOR_HIGHLIGHT)) << "alpha 0";
    // FrameRect draws only a one-pixel border: column 9 turns black while column 8 keeps the
    // highlight.
    ASSERT_TRUE(FrameRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(canvas.at(9, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.at(8, 3) & 0xFFFFFF, Sys(COLOR_HIGHLIGHT));

    canvas.Fill(0xFF204060);
    RECT focus{1, 1, 9, 5};
    // The focus rectangle inverts the RGB bytes of alternate border pixels and keeps the top byte:
    // 0x20, 0x40 and 0x60 become 0xDF, 0xBF and 0x9F.
    ASSERT_TRUE(DrawFocusRect(canvas.dc(), &focus));
    EXPECT_EQ(canvas.at(1, 1), 0xFFDFBF9Fu) << "every other pixel inverted";
    EXPECT_EQ(canvas.at(2, 1), 0xFF204060u);
    EXPECT_EQ(canvas.at(3, 1), 0xFFDFBF9Fu);
    EXPECT_EQ(canvas.at(4, 3), 0xFF204060u) << "inside";
    // Inverting the same pixels a second time restores the fill at every checked point.
    ASSERT_TRUE(DrawFocusRect(canvas.dc(), &focus));
    for (uint32_t pixel : std::vector<uint32_t>{canvas.at(1, 1), canvas.at(3, 1), canvas.at(8, 4), canvas.at(1, 4)})
        EXPECT_EQ(pixel, 0xFF204060u);
}

TEST(SystemColours, SharedBrushesSurviveDeleteAndFollowTheColours)
{
    // The brush of a system colour is one shared handle, returned again on each call. DeleteObject
    // reports success, yet the handle is still a brush object.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), static_cast<DWORD>(OBJ_BRUSH));

    Canvas canvas(2, 2);
    RECT all{0, 0, 2, 2};
    INT index = COLOR_BTNFACE;
    COLORREF pink = RGB(255, 192, 203);
    // The shared brush paints with whatever colour the table holds when it is used: pink after
    // SetSysColors, and the default 240, 240, 240 after ResetSystemSettings.
    ASSERT_TRUE(SetSysColors(1, &index, &pink));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), pink);
    FillRect(canvas.dc(), &all, face);
    EXPECT_EQ(canvas.at(0, 0), Rgb(pink));
    tessel::platform::ResetSystemSettings();
    FillRect(canvas.dc(), &all, face);
    EXPECT_EQ(canvas.at(0, 0), Rgb(RGB(240, 240, 240)));

    // Index 31 has neither a colour nor a brush.
    EXPECT_EQ(GetSysColor(31), 0u);
    EXPECT_EQ(GetSysColorBrush(31), nullptr);
}

TEST(SystemMetrics, TheDocumentedTable)
{
    struct Case {
        int index, value;
    } cases[] = {
        {SM_CXBORDER, 1},  {SM_CXEDGE, 2},    {SM_CXVSCROLL, 17},     {SM_CYCAPTION, 22},
        {SM_CXSMICON, 16}, {SM_CXICON, 32},   {SM_CXSCREEN, 1024},    {SM_CYSCREEN, 768},
        {SM_CYMENU, 20},   {SM_CMONITORS, 1}, {SM_MIDEASTENABLED, 0}, {999, 0},
    };
    // An index absent from the table, such as 999, reads as 0.
    for (const Case& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    // SetSystemMetric overrides one value until ResetSystemSettings restores the default 17.
    tessel::platform::SetSystemMetric(SM_CXVSCROLL, 20);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20);
    tessel::platform::ResetSystemSettings();
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
}

TEST(SystemParameters, StructureSizesAreTheLayersOwn)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    // The caption height in the structure is one less than SM_CYCAPTION: 21 against 22.
    EXPECT_EQ(metrics.iCaptionHeight + 1, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(metrics.iScrollWidth, 17);
    EXPECT_EQ(std::wstring(metrics.lfMenuFont.lfFaceName), L"Segoe UI");
    EXPECT_EQ(metrics.lfCaptionFont.lfWeight, FW_BOLD);
    // The original's numbers (500, 92) are not this layer's sizes.
    SetLastError(0);
    // Any size other than the structure's own sizeof fails and sets ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    LOGFONTW font{};
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, 92, &font, 0));
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0));
    EXPECT_EQ(font.lfHeight, -12);

    RECT work{};
    // These queries succeed with a size argument of 0. The work area is the whole 1024 x 768
    // screen.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1024);
    EXPECT_EQ(work.bottom, 768);
    DWORD delay = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0));
    EXPECT_EQ(delay, 400u);
    BOOL shadow = TRUE;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &shadow, 0));
    EXPECT_FALSE(shadow);
    int border = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETBORDER, 0, &border, 0));
    EXPECT_EQ(border, 1);
    EXPECT_FALSE(SystemParametersInfoW(0x7777, 0, &border, 0));
}

TEST(DrawFrameControl, ClassicButtonsMarksAndArrows)
{
    // A push button is a soft raised edge around the face; pushed, a sunken one.
    for (UINT pushed : {0u, static_cast<UINT>(DFCS_PUSHED)}) {
        Canvas control(10, 10), edge(10, 10);
        RECT rect{0, 0, 10, 10};
        // DFCS_ADJUSTRECT pulls the rectangle in by the two edge bands, 0..10 becoming 2..8. The
        // drawing must match DrawEdge with a soft raised edge, or a soft sunken one when pushed,
        // with the middle filled.
        ASSERT_TRUE(DrawFrameControl(control.dc(), &rect, DFC_BUTTON, DFCS_BUTTONPUSH | pushed | DFCS_ADJUSTRECT));
        EXPECT_EQ(rect.left, 2);
        EXPECT_EQ(rect.right, 8);
        RECT expected{0, 0, 10, 10};
        DrawEdge(edge.dc(), &expected, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
        EXPECT_EQ(control.Colors(), edge.Colors());
    }

    struct Case {
        UINT type, state;
        int mark;         // a colour the control must show
        int absent = -1;  // and one it must not
    } cases[] = {
        {DFC_BUTTON, DFCS_BUTTONCHECK, COLOR_WINDOW, COLOR_WINDOWTEXT},
        {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED, COLOR_WINDOWTEXT},
        {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, COLOR_GRAYTEXT, COLOR_WINDOWTEXT},
        {DFC_BUTTON, DFCS_BUTTONRADIO, COLOR_WINDOW, COLOR_WINDOWTEXT},
        {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED, COLOR_WINDOWTEXT},
        {DFC_CAPTION, DFCS_CAPTIONCLOSE, COLOR_BTNTEXT},
        {DFC_CAPTION, DFCS_CAPTIONMIN | DFCS_INACTIVE, COLOR_GRAYTEXT, COLOR_BTNTEXT},
        {DFC_SCROLL, DFCS_SCROLLDOWN, COLOR_BTNTEXT},
        {DFC_SCROLL, DFCS_SCROLLSIZEGRIP, COLOR_BTNSHADOW, COLOR_BTNTEXT},
    };
    // Each state must show its mark colour somewhere on the 16 x 16 canvas. An unchecked box or
    // radio shows the window colour but no text colour, and an inactive one shows grey in place of
    // the normal mark. Where absent stays -1, no colour is forbidden.
    for (const Case& c : cases) {
        Canvas canvas(16, 16, 0x123456);
        RECT rect{0, 0, 16, 16};
        ASSERT_TRUE(DrawFrameControl(canvas.dc(), &rect, c.type, c.state)) << c.type << " " << c.state;
        EXPECT_TRUE(Has(canvas, Sys(c.mark))) << c.type << " " << c.state;
        if (c.absent >= 0) {
            EXPECT_FALSE(Has(canvas, Sys(c.absent))) << c.type << " " << c.state;
        }
    }

    // A down arrow is wider at its top than at its tip.
    Canvas arrow(16, 16);
    RECT rect{0, 0, 16, 16};
    DrawFrameControl(arrow.dc(), &rect, DFC_SCROLL, DFCS_SCROLLDOWN);
    std::vector<int> widths;
    // Counts the arrow-colour pixels of each row and keeps only rows that contain some, so the
    // first and last entries are the arrow's top row and its tip.
    for (int y = 0; y < 16; ++y) {
        std::vector<uint32_t> row = arrow.Row(y);
        int n = static_cast<int>(std::count(row.begin(), row.end(), Sys(COLOR_BTNTEXT)));
        if (n)
            widths.push_back(n);
    }
    ASSERT_GE(widths.size(), 2u);
    EXPECT_GT(widths.front(), widths.back());
    // The tip narrows to a single pixel.
    EXPECT_EQ(widths.back(), 1);

    Canvas menu(12, 12, 0x123456);
    RECT box{0, 0, 12, 12};
    // A menu check mark is drawn as a mask, black on white, over the whole box, so none of the
    // 0x123456 fill remains.
    ASSERT_TRUE(DrawFrameControl(menu.dc(), &box, DFC_MENU, DFCS_MENUCHECK));
    EXPECT_TRUE(Has(menu, 0xFFFFFF));
    EXPECT_TRUE(Has(menu, 0));
    EXPECT_FALSE(Has(menu, 0x123456)) << "a mask: black on white";
    EXPECT_FALSE(DrawFrameControl(menu.dc(), &box, 9, 0));
}

// Everything drawn in a mirrored DC shows mirrored, the horizontal scroll
// arrows too, although they are symbols (glyphs keep their shape there): a
// right-to-left bar's arrows point outwards, as its buttons lie.
TEST(DrawFrameControl, HorizontalArrowsShowMirroredInAMirroredDc)
{
    // -1 when the arrow's tip (its thinnest end) is on the left, 1 when on
    // the right.
    auto pointing = [](const Canvas& canvas) {
        // Counts arrow-colour pixels per column and keeps only nonempty columns. A first column
        // thinner than the last puts the tip on the left, and fewer than two columns gives 0.
        std::vector<int> heights;
        for (int x = 0; x < 16; ++x) {
            int n = 0;
            for (int y = 0; y < 16; ++y)
                n += canvas.Row(y)[static_cast<size_t>(x)] == Sys(COLOR_BTNTEXT) ? 1 : 0;
            if (n)
                heights.push_back(n);
        }
        return heights.size() < 2 ? 0 : heights.front() < heights.back() ? -1 : 1;
    };
    struct Case {
        UINT part;
        int plain;
    } cases[] = {{DFCS_SCROLLLEFT, -1}, {DFCS_SCROLLRIGHT, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        Canvas plain(16, 16), mirrored(16, 16);
        RECT rect{0, 0, 16, 16};
        ASSERT_TRUE(DrawFrameControl(plain.dc(), &rect, DFC_SCROLL, c.part));
        // RTL layout mirrors the DC's x axis, so the same call in the same rectangle draws right
        // to left.
        SetLayout(mirrored.dc(), LAYOUT_RTL);
        ASSERT_TRUE(DrawFrameControl(mirrored.dc(), &rect, DFC_SCROLL, c.part));
        EXPECT_EQ(pointing(plain), c.plain);
        EXPECT_EQ(pointing(mirrored), -c.plain);
        // The raised edge shows mirrored too: its light side on the right.
        std::vector<uint32_t> row = plain.Row(8);
        std::reverse(row.begin(), row.end());
        EXPECT_EQ(mirrored.Row(8).front(), row.front());
        EXPECT_EQ(mirrored.Row(8).back(), row.back());
    }
}
