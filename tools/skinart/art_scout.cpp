// ScoutDlg's pictures (scout/resources), in the set "scout": the device
// list's check boxes, status marks and row-height image, its header's
// strips and sort arrows, and the search dialog's search-mode panels (their
// pictures, the pieces they are painted from, the mark between two panels
// that are not current and the busy spinner). One palette: the dialog's
// text grey, its blues, greys of the header, a red and an amber.
#include "skinart.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// What the marks draw "white" with: white itself is left out when they are put.
constexpr COLORREF kMarkWhite = RGB(254, 254, 254);
constexpr COLORREF kGreen = RGB(0, 255, 0);  // the check images' mask
constexpr COLORREF kGrey = RGB(91, 91, 91);
constexpr COLORREF kBlue = RGB(32, 86, 137);
constexpr COLORREF kBoxFrame = RGB(150, 150, 150);
constexpr COLORREF kHotFrame = RGB(52, 120, 190);
constexpr COLORREF kHotFill = RGB(226, 238, 250);
constexpr COLORREF kRed = RGB(204, 51, 51);
constexpr COLORREF kAmber = RGB(242, 170, 38);
constexpr COLORREF kGold = RGB(214, 160, 40);

COLORREF Mix(COLORREF from, COLORREF to, int step, int steps)
{
    auto channel = [&](int shift) {
        const int a = (from >> shift) & 0xFF;
        const int b = (to >> shift) & 0xFF;
        return a + (b - a) * step / steps;
    };
    return RGB(channel(0), channel(8), channel(16));
}

// A column of height pixels at x, top colour to bottom colour.
void Gradient(skinart::Canvas& canvas, int x, COLORREF top, COLORREF bottom)
{
    const int height = canvas.height();
    for (int y = 0; y < height; ++y)
        canvas.Fill(RECT{x, y, x + 1, y + 1}, Mix(top, bottom, y, height - 1));
}

// ---------------------------------------------------------------------------
// The list

// 56 x 14: four check boxes of 14 x 14 on green, square (no corner shows
// the list's own box beneath): unchecked, unchecked under the mouse,
// checked, checked under the mouse.
void DrawCheckBoxes(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 56, 14}, kGreen);
    for (int image = 0; image < 4; ++image) {
        const int left = image * 14;
        const bool hot = image % 2 == 1;
        const bool checked = image >= 2;
        canvas.Fill(RECT{left, 0, left + 14, 14}, hot ? kHotFrame : kBoxFrame);
        canvas.Fill(RECT{left + 1, 1, left + 13, 13}, hot ? kHotFill : kWhite);
        if (checked) {
            // A tick two pixels thick: down from (3, 6) to (5, 9), up to (10, 3).
            for (int i = 0; i <= 3; ++i)
                canvas.Fill(RECT{left + 3 + i, 6 + i, left + 4 + i, 8 + i}, kBlue);
            for (int i = 1; i <= 5; ++i)
                canvas.Fill(RECT{left + 6 + i, 9 - i, left + 7 + i, 11 - i}, kBlue);
        }
    }
}

// 16 x 16 on white: a red disc with a light cross.
void DrawError(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 16, 16}, kWhite);
    canvas.Ellipse(RECT{1, 1, 15, 15}, kRed);
    for (int i = 0; i < 6; ++i) {
        canvas.Fill(RECT{5 + i, 5 + i, 6 + i, 6 + i}, kMarkWhite);
        canvas.Fill(RECT{10 - i, 5 + i, 11 - i, 6 + i}, kMarkWhite);
    }
}

// 16 x 16 on white: an amber triangle with a dark exclamation mark.
void DrawWarning(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 16, 16}, kWhite);
    canvas.Polygon({{7, 1}, {8, 1}, {15, 14}, {0, 14}}, kAmber);
    canvas.Fill(RECT{7, 5, 9, 10}, kGrey);
    canvas.Fill(RECT{7, 11, 9, 13}, kGrey);
}

// 16 x 16 on white: a padlock, a grey shackle over a gold body with a
// keyhole.
void DrawPadlock(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 16, 16}, kWhite);
    canvas.Frame(RECT{4, 1, 12, 11}, 6, kGrey);
    canvas.Frame(RECT{5, 2, 11, 11}, 4, kGrey);
    canvas.Fill(RECT{2, 7, 14, 15}, kGold);
    canvas.Fill(RECT{7, 9, 9, 13}, kGrey);
}

// 21 x 21 on white: an unplugged cable, a plug with its prongs and its
// cable on the left, a socket on the right, a red stroke across the gap.
void DrawOffline(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 21, 21}, kWhite);
    canvas.Fill(RECT{0, 9, 4, 12}, kGrey);  // cable
    canvas.Fill(RECT{4, 6, 9, 15}, kGrey);  // plug
    canvas.Fill(RECT{9, 7, 11, 9}, kGrey);  // prongs
    canvas.Fill(RECT{9, 12, 11, 14}, kGrey);
    canvas.Fill(RECT{15, 5, 20, 16}, kBoxFrame);  // socket
    canvas.Fill(RECT{16, 7, 18, 9}, kWhite);
    canvas.Fill(RECT{16, 12, 18, 14}, kWhite);
    for (int i = 0; i < 13; ++i)
        canvas.Fill(RECT{5 + i, 16 - i, 7 + i, 17 - i}, kRed);
}

// 1 x 27 on green: the list's small image, whose height sets the rows'.
void DrawRowHeight(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 1, 27}, kGreen);
}

// ---------------------------------------------------------------------------
// The header

// 1 x 18: white to light grey, a grey line at the foot.
void DrawHeaderBack(skinart::Canvas& canvas)
{
    Gradient(canvas, 0, RGB(255, 255, 255), RGB(234, 236, 238));
    canvas.Fill(RECT{0, 17, 1, 18}, RGB(201, 201, 201));
}

struct Look {
    COLORREF top;
    COLORREF bottom;
    COLORREF frame;
};
constexpr Look kHot{RGB(246, 250, 254), RGB(218, 233, 247), RGB(160, 192, 224)};
constexpr Look kPressed{RGB(214, 229, 244), RGB(188, 212, 236), RGB(120, 160, 200)};

// 1 x 18: the look's gradient, its frame at the foot.
void DrawMiddle(skinart::Canvas& canvas, const Look& look)
{
    Gradient(canvas, 0, look.top, look.bottom);
    canvas.Fill(RECT{0, 17, 1, 18}, look.frame);
}

// 4 x 18: the look's frame at the outer side, its gradient inside.
void DrawEdge(skinart::Canvas& canvas, const Look& look, bool left)
{
    for (int x = 0; x < 4; ++x)
        Gradient(canvas, x, look.top, look.bottom);
    canvas.Fill(RECT{0, 17, 4, 18}, look.frame);
    const int outer = left ? 0 : 3;
    canvas.Fill(RECT{outer, 0, outer + 1, 18}, look.frame);
}

// 7 x 10 on white: a solid triangle in the header's blue, pointing up or
// down, rows 3 to 6.
void DrawArrow(skinart::Canvas& canvas, bool up)
{
    canvas.Fill(RECT{0, 0, 7, 10}, kWhite);
    for (int row = 0; row < 4; ++row) {
        const int half = up ? row : 3 - row;
        canvas.Fill(RECT{3 - half, 3 + row, 4 + half, 4 + row}, kBlue);
    }
}

// ---------------------------------------------------------------------------
// The search-mode panels

constexpr COLORREF kTransparent = RGB(0, 0, 0);  // left out where the pictures are put
constexpr COLORREF kPanelLine = RGB(218, 218, 218);
constexpr COLORREF kPanelEdge = RGB(208, 208, 208);

// A panel picture's colours by its state.
struct ModeLook {
    COLORREF body;
    COLORREF accent;
    COLORREF light;
};
constexpr ModeLook kModeNormal{RGB(120, 136, 156), RGB(32, 86, 137), RGB(236, 240, 245)};
constexpr ModeLook kModeHot{RGB(72, 128, 192), RGB(52, 120, 190), RGB(244, 248, 253)};
constexpr ModeLook kModePressed{RGB(32, 86, 137), RGB(21, 70, 161), RGB(214, 229, 244)};
constexpr ModeLook kModeCurrent{RGB(21, 70, 161), RGB(0, 102, 204), RGB(255, 255, 255)};
constexpr ModeLook kModeDisabled{RGB(200, 200, 200), RGB(181, 181, 181), RGB(236, 236, 236)};

// A printer 36 x 30 with its top-left corner at (x, y): paper in, a body
// with a slot, paper out.
void DrawPrinter(skinart::Canvas& canvas, int x, int y, const ModeLook& look)
{
    canvas.Fill(RECT{x + 8, y, x + 28, y + 10}, look.body);
    canvas.Fill(RECT{x + 9, y + 1, x + 27, y + 10}, look.light);
    canvas.RoundRect(RECT{x, y + 8, x + 36, y + 26}, 4, look.body);
    canvas.Fill(RECT{x + 6, y + 17, x + 30, y + 19}, look.light);
    canvas.Fill(RECT{x + 28, y + 11, x + 32, y + 14}, look.accent);
    canvas.Fill(RECT{x + 8, y + 22, x + 28, y + 30}, look.body);
    canvas.Fill(RECT{x + 9, y + 22, x + 27, y + 29}, look.light);
}

// A network node: a ring of 16 around a light centre.
void DrawNode(skinart::Canvas& canvas, int x, int y, const ModeLook& look)
{
    canvas.Ellipse(RECT{x, y, x + 16, y + 16}, look.accent);
    canvas.Ellipse(RECT{x + 4, y + 4, x + 12, y + 12}, look.light);
}

// 75 x 75 on black (transparent): Search Now, a printer under a magnifier.
void DrawSearchNow(skinart::Canvas& canvas, const ModeLook& look)
{
    canvas.Fill(RECT{0, 0, 75, 75}, kTransparent);
    DrawPrinter(canvas, 10, 12, look);
    canvas.Ellipse(RECT{34, 30, 64, 60}, look.accent);
    canvas.Ellipse(RECT{39, 35, 59, 55}, look.light);
    for (int i = 0; i < 10; ++i)
        canvas.Fill(RECT{57 + i, 53 + i, 61 + i, 57 + i}, look.accent);
}

// 75 x 75 on black: one address, a printer on the cable to one node.
void DrawOneAddress(skinart::Canvas& canvas, const ModeLook& look)
{
    canvas.Fill(RECT{0, 0, 75, 75}, kTransparent);
    DrawPrinter(canvas, 19, 8, look);
    canvas.Fill(RECT{36, 38, 39, 52}, look.body);
    canvas.Fill(RECT{8, 58, 67, 61}, look.body);
    DrawNode(canvas, 29, 51, look);
}

// 75 x 75 on black: an address range, a printer over a row of three nodes.
void DrawAddressRange(skinart::Canvas& canvas, const ModeLook& look)
{
    canvas.Fill(RECT{0, 0, 75, 75}, kTransparent);
    DrawPrinter(canvas, 19, 4, look);
    canvas.Fill(RECT{36, 34, 39, 50}, look.body);
    canvas.Fill(RECT{8, 57, 67, 60}, look.body);
    for (int node = 0; node < 3; ++node)
        DrawNode(canvas, 8 + node * 21, 50, look);
}

// Panel pieces, 102 high: a body to stretch (5 wide) and edges (6 wide),
// a line of kPanelEdge on an edge's outer side. The selected body is the
// flat grey of the descriptions below the panels, the others end in a
// line at their foot.
struct PanelLook {
    COLORREF top;
    COLORREF bottom;
    bool foot;
};
constexpr PanelLook kPanelNormal{RGB(255, 255, 255), RGB(238, 238, 238), true};
constexpr PanelLook kPanelSelected{RGB(246, 246, 246), RGB(246, 246, 246), false};
constexpr PanelLook kPanelHover{RGB(248, 251, 254), RGB(226, 238, 250), true};
constexpr PanelLook kPanelPressed{RGB(226, 238, 250), RGB(206, 224, 244), true};

enum class PanelPiece { Body, LeftEdge, RightEdge };

void DrawPanelPiece(skinart::Canvas& canvas, const PanelLook& look, PanelPiece piece)
{
    const int width = canvas.width();
    for (int x = 0; x < width; ++x)
        Gradient(canvas, x, look.top, look.bottom);
    if (look.foot)
        canvas.Fill(RECT{0, 101, width, 102}, kPanelLine);
    if (piece == PanelPiece::LeftEdge)
        canvas.Fill(RECT{0, 0, 1, 102}, kPanelEdge);
    if (piece == PanelPiece::RightEdge)
        canvas.Fill(RECT{width - 1, 0, width, 102}, kPanelEdge);
}

// 2 x 100 on black: the line between two panels that are not current.
void DrawPanelMark(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 2, 100}, kTransparent);
    canvas.Fill(RECT{0, 10, 1, 92}, kPanelEdge);
    canvas.Fill(RECT{1, 10, 2, 92}, RGB(254, 254, 254));
}

// 288 x 24: twelve 24 x 24 frames of a spinner of twelve dots, put with
// SRCINVERT: black leaves the page as it is, the dots' greys turn the
// light panel dark, the lead dot (frame f's dot f) darkest.
void DrawSpinner(skinart::Canvas& canvas)
{
    constexpr POINT kDots[12] = {{0, -8}, {4, -7}, {7, -4}, {8, 0},  {7, 4},   {4, 7},
                                 {0, 8},  {-4, 7}, {-7, 4}, {-8, 0}, {-7, -4}, {-4, -7}};
    canvas.Fill(RECT{0, 0, 288, 24}, kTransparent);
    for (int frame = 0; frame < 12; ++frame) {
        for (int dot = 0; dot < 12; ++dot) {
            const int behind = (frame - dot + 12) % 12;
            const int grey = 200 - 16 * behind;
            if (grey < 30)
                continue;
            const int cx = frame * 24 + 12 + kDots[dot].x;
            const int cy = 12 + kDots[dot].y;
            canvas.Ellipse(RECT{cx - 2, cy - 2, cx + 2, cy + 2}, RGB(grey, grey, grey));
        }
    }
}

const skinart::Registrar kScoutArt({
    {.set = "scout", .name = "check_boxes.png", .size = {56, 14}, .draw = DrawCheckBoxes},
    {.set = "scout", .name = "status_error.png", .size = {16, 16}, .draw = DrawError},
    {.set = "scout", .name = "status_warning.png", .size = {16, 16}, .draw = DrawWarning},
    {.set = "scout", .name = "status_login.png", .size = {16, 16}, .draw = DrawPadlock},
    {.set = "scout", .name = "status_offline.png", .size = {21, 21}, .draw = DrawOffline},
    {.set = "scout", .name = "row_height.png", .size = {1, 27}, .draw = DrawRowHeight},
    {.set = "scout", .name = "header_back.png", .size = {1, 18}, .draw = DrawHeaderBack},
    {.set = "scout", .name = "header_hot.png", .size = {1, 18}, .draw = [](auto& c) { DrawMiddle(c, kHot); }},
    {.set = "scout", .name = "header_hot_left.png", .size = {4, 18}, .draw = [](auto& c) { DrawEdge(c, kHot, true); }},
    {.set = "scout",
     .name = "header_hot_right.png",
     .size = {4, 18},
     .draw = [](auto& c) { DrawEdge(c, kHot, false); }},
    {.set = "scout", .name = "header_pressed.png", .size = {1, 18}, .draw = [](auto& c) { DrawMiddle(c, kPressed); }},
    {.set = "scout",
     .name = "header_pressed_left.png",
     .size = {4, 18},
     .draw = [](auto& c) { DrawEdge(c, kPressed, true); }},
    {.set = "scout",
     .name = "header_pressed_right.png",
     .size = {4, 18},
     .draw = [](auto& c) { DrawEdge(c, kPressed, false); }},
    {.set = "scout", .name = "sort_up.png", .size = {7, 10}, .draw = [](auto& c) { DrawArrow(c, true); }},
    {.set = "scout", .name = "sort_down.png", .size = {7, 10}, .draw = [](auto& c) { DrawArrow(c, false); }},
    {.set = "scout",
     .name = "mode_search_now_normal.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawSearchNow(c, kModeNormal); }},
    {.set = "scout",
     .name = "mode_search_now_hot.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawSearchNow(c, kModeHot); }},
    {.set = "scout",
     .name = "mode_search_now_pressed.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawSearchNow(c, kModePressed); }},
    {.set = "scout",
     .name = "mode_search_now_current.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawSearchNow(c, kModeCurrent); }},
    {.set = "scout",
     .name = "mode_search_now_disabled.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawSearchNow(c, kModeDisabled); }},
    {.set = "scout",
     .name = "mode_one_address_normal.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawOneAddress(c, kModeNormal); }},
    {.set = "scout",
     .name = "mode_one_address_hot.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawOneAddress(c, kModeHot); }},
    {.set = "scout",
     .name = "mode_one_address_pressed.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawOneAddress(c, kModePressed); }},
    {.set = "scout",
     .name = "mode_one_address_current.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawOneAddress(c, kModeCurrent); }},
    {.set = "scout",
     .name = "mode_one_address_disabled.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawOneAddress(c, kModeDisabled); }},
    {.set = "scout",
     .name = "mode_address_range_normal.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawAddressRange(c, kModeNormal); }},
    {.set = "scout",
     .name = "mode_address_range_hot.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawAddressRange(c, kModeHot); }},
    {.set = "scout",
     .name = "mode_address_range_pressed.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawAddressRange(c, kModePressed); }},
    {.set = "scout",
     .name = "mode_address_range_current.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawAddressRange(c, kModeCurrent); }},
    {.set = "scout",
     .name = "mode_address_range_disabled.png",
     .size = {75, 75},
     .draw = [](auto& c) { DrawAddressRange(c, kModeDisabled); }},
    {.set = "scout",
     .name = "panel_normal.png",
     .size = {5, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelNormal, PanelPiece::Body); }},
    {.set = "scout",
     .name = "panel_selected_left.png",
     .size = {6, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelSelected, PanelPiece::LeftEdge); }},
    {.set = "scout",
     .name = "panel_selected.png",
     .size = {5, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelSelected, PanelPiece::Body); }},
    {.set = "scout",
     .name = "panel_selected_right.png",
     .size = {6, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelSelected, PanelPiece::RightEdge); }},
    {.set = "scout",
     .name = "panel_hover_left.png",
     .size = {6, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelHover, PanelPiece::LeftEdge); }},
    {.set = "scout",
     .name = "panel_hover.png",
     .size = {5, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelHover, PanelPiece::Body); }},
    {.set = "scout",
     .name = "panel_hover_right.png",
     .size = {6, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelHover, PanelPiece::RightEdge); }},
    {.set = "scout",
     .name = "panel_pressed_left.png",
     .size = {6, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelPressed, PanelPiece::LeftEdge); }},
    {.set = "scout",
     .name = "panel_pressed.png",
     .size = {5, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelPressed, PanelPiece::Body); }},
    {.set = "scout",
     .name = "panel_pressed_right.png",
     .size = {6, 102},
     .draw = [](auto& c) { DrawPanelPiece(c, kPanelPressed, PanelPiece::RightEdge); }},
    {.set = "scout", .name = "panel_mark.png", .size = {2, 100}, .draw = DrawPanelMark},
    {.set = "scout", .name = "busy_spinner.png", .size = {288, 24}, .draw = DrawSpinner},
});

}  // namespace
