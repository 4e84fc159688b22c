// The pictures of the markup controls, in the set "htmlview": those of the
// gallery page "markup-controls" (app/htmlview/gallery) and the flat ones
// its tests load (app/tests/htmlview/resources).
#include "skinart.h"

namespace {

constexpr COLORREF kControlsMagenta = RGB(255, 0, 255);  // the mask colour of strips
constexpr COLORREF kControlsWhite = RGB(255, 255, 255);
constexpr COLORREF kControlsBlack = RGB(0, 0, 0);

// The four looks of a button: normal, pressed, hover, disabled.
constexpr COLORREF kAccent[4] = {RGB(0, 120, 215), RGB(0, 84, 153), RGB(40, 150, 235), RGB(204, 204, 204)};
constexpr COLORREF kAccentEdge[4] = {RGB(0, 90, 170), RGB(0, 60, 120), RGB(0, 120, 215), RGB(170, 170, 170)};

// 85 x 23 on white: a flat rounded button (3-pixel corners) in the look's
// accent colour with a one-pixel edge; a lighter band at the top. The
// caption is the button's own (drawn in white).
void DrawNextButton(skinart::Canvas& canvas, int look)
{
    canvas.Fill(RECT{0, 0, 85, 23}, kControlsWhite);
    canvas.RoundRect(RECT{0, 0, 85, 23}, 6, kAccent[look]);
    canvas.Frame(RECT{0, 0, 85, 23}, 6, kAccentEdge[look]);
    if (look != 3)
        canvas.Fill(RECT{3, 1, 82, 2}, RGB(255, 255, 255));
}

// 32 x 32: a disc in the look's colour with a white circular arrow; white
// outside the disc (the mask cuts it away).
void DrawRoundButton(skinart::Canvas& canvas, int look)
{
    canvas.Fill(RECT{0, 0, 32, 32}, kControlsWhite);
    canvas.Ellipse(RECT{0, 0, 32, 32}, kAccentEdge[look]);
    canvas.Ellipse(RECT{1, 1, 31, 31}, kAccent[look]);
    canvas.Ellipse(RECT{8, 8, 24, 24}, kControlsWhite);
    canvas.Ellipse(RECT{11, 11, 21, 21}, kAccent[look]);
    canvas.Fill(RECT{16, 6, 26, 15}, kAccent[look]);  // the gap of the arrow
    canvas.Polygon({{15, 5}, {22, 10}, {15, 15}}, kControlsWhite);
}

// The round button's mask: black inside the disc, white outside.
void DrawRoundMask(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 32, 32}, kControlsWhite);
    canvas.Ellipse(RECT{0, 0, 32, 32}, kControlsBlack);
}

// 64 x 16 on magenta: four frames of a spinner, four dots round the middle
// with the lit one going round.
void DrawSpinner(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 64, 16}, kControlsMagenta);
    const POINT dots[4] = {{8, 3}, {13, 8}, {8, 13}, {3, 8}};
    for (int frame = 0; frame < 4; ++frame) {
        for (int dot = 0; dot < 4; ++dot) {
            const int x = frame * 16 + dots[dot].x, y = dots[dot].y;
            canvas.Ellipse(RECT{x - 3, y - 3, x + 3, y + 3}, dot == frame ? kAccent[0] : RGB(180, 200, 220));
        }
    }
}

// 48 x 16 on magenta: the status icons done, warning and failed.
void DrawStatusIcons(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 48, 16}, kControlsMagenta);
    canvas.Ellipse(RECT{1, 1, 15, 15}, RGB(34, 177, 76));
    for (int i = 0; i < 2; ++i) {
        canvas.Line(POINT{4, 8 + i}, POINT{7, 11 + i}, kControlsWhite);
        canvas.Line(POINT{7, 11 + i}, POINT{12, 5 + i}, kControlsWhite);
    }
    canvas.Polygon({{24, 1}, {31, 14}, {17, 14}}, RGB(255, 160, 0));
    canvas.Fill(RECT{23, 5, 25, 10}, kControlsWhite);
    canvas.Fill(RECT{23, 11, 25, 13}, kControlsWhite);
    canvas.Ellipse(RECT{33, 1, 47, 15}, RGB(237, 28, 36));
    for (int i = 0; i < 2; ++i) {
        canvas.Line(POINT{36 + i, 5}, POINT{43 + i, 12}, kControlsWhite);
        canvas.Line(POINT{43 + i, 5}, POINT{36 + i, 12}, kControlsWhite);
    }
}

// 400 x 80 with straight alpha: bands from the accent blue to teal with
// three pale rings, opaque on the left and fading to a quarter on the right.
void DrawBanner(skinart::Canvas& canvas)
{
    for (int x = 0; x < 400; ++x) {
        const int t = x * 255 / 399;
        canvas.Fill(RECT{x, 0, x + 1, 80}, RGB(0, 120 + t * 40 / 255, 215 - t * 60 / 255));
    }
    for (int ring = 0; ring < 3; ++ring) {
        const int x = 250 + ring * 50;
        canvas.Ellipse(RECT{x, 10 + ring * 8, x + 60, 70 + ring * 8}, RGB(120, 200, 240));
        canvas.Ellipse(RECT{x + 4, 14 + ring * 8, x + 56, 66 + ring * 8}, RGB(0, 150, 200));
    }
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 400; ++x) {
            const uint32_t alpha = 255 - static_cast<uint32_t>(x) * 192 / 399;
            canvas.at(x, y) = (canvas.at(x, y) & 0xFFFFFF) | (alpha << 24);
        }
    }
}

// The tests' flat pictures.
void DrawFlat(skinart::Canvas& canvas, COLORREF color)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, color);
}

// 40 x 20: white with a black ellipse filling the box.
void DrawTestMask(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 40, 20}, kControlsWhite);
    canvas.Ellipse(RECT{0, 0, 40, 20}, kControlsBlack);
}

// 8 x 6: white but for one black pixel at (7, 2), in the last column.
void DrawLastColumnMask(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 8, 6}, kControlsWhite);
    canvas.Fill(RECT{7, 2, 8, 3}, kControlsBlack);
}

// 5 x 4: a dark first column and a light rest, to see the tiles.
void DrawTestTile(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 5, 4}, RGB(250, 230, 120));
    canvas.Fill(RECT{0, 0, 1, 4}, RGB(20, 40, 60));
}

// 8 x 8 with straight alpha: an opaque red square at the top left,
// nothing at the top right, blue at half alpha in the lower half.
void DrawTestAlpha(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 4, 4}, RGB(255, 0, 0));
    canvas.Fill(RECT{0, 4, 8, 8}, RGB(0, 0, 255));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint32_t alpha = y >= 4 ? 128 : x < 4 ? 255 : 0;
            canvas.at(x, y) = (canvas.at(x, y) & 0xFFFFFF) | (alpha << 24);
        }
    }
}

const skinart::Registrar kHtmlviewControlsArt({
    {.set = "htmlview", .name = "next_normal.png", .size = {85, 23}, .draw = [](auto& c) { DrawNextButton(c, 0); }},
    {.set = "htmlview", .name = "next_pressed.png", .size = {85, 23}, .draw = [](auto& c) { DrawNextButton(c, 1); }},
    {.set = "htmlview", .name = "next_hover.png", .size = {85, 23}, .draw = [](auto& c) { DrawNextButton(c, 2); }},
    {.set = "htmlview", .name = "next_disabled.png", .size = {85, 23}, .draw = [](auto& c) { DrawNextButton(c, 3); }},
    {.set = "htmlview", .name = "round_normal.png", .size = {32, 32}, .draw = [](auto& c) { DrawRoundButton(c, 0); }},
    {.set = "htmlview", .name = "round_pressed.png", .size = {32, 32}, .draw = [](auto& c) { DrawRoundButton(c, 1); }},
    {.set = "htmlview", .name = "round_hover.png", .size = {32, 32}, .draw = [](auto& c) { DrawRoundButton(c, 2); }},
    {.set = "htmlview", .name = "round_disabled.png", .size = {32, 32}, .draw = [](auto& c) { DrawRoundButton(c, 3); }},
    {.set = "htmlview", .name = "round_mask.png", .size = {32, 32}, .draw = DrawRoundMask},
    {.set = "htmlview", .name = "spinner_strip.png", .size = {64, 16}, .draw = DrawSpinner},
    {.set = "htmlview", .name = "status_icons.png", .size = {48, 16}, .draw = DrawStatusIcons},
    {.set = "htmlview", .name = "banner.png", .size = {400, 80}, .alpha = skinart::Alpha::Straight, .draw = DrawBanner},
    {.set = "htmlview", .name = "test_red.png", .size = {40, 20}, .draw = [](auto& c) { DrawFlat(c, RGB(255, 0, 0)); }},
    {.set = "htmlview",
     .name = "test_green.png",
     .size = {40, 20},
     .draw = [](auto& c) { DrawFlat(c, RGB(0, 255, 0)); }},
    {.set = "htmlview",
     .name = "test_blue.png",
     .size = {40, 20},
     .draw = [](auto& c) { DrawFlat(c, RGB(0, 0, 255)); }},
    {.set = "htmlview",
     .name = "test_grey.png",
     .size = {40, 20},
     .draw = [](auto& c) { DrawFlat(c, RGB(128, 128, 128)); }},
    {.set = "htmlview",
     .name = "test_yellow.png",
     .size = {40, 20},
     .draw = [](auto& c) { DrawFlat(c, RGB(255, 255, 0)); }},
    {.set = "htmlview", .name = "test_mask.png", .size = {40, 20}, .draw = DrawTestMask},
    {.set = "htmlview", .name = "test_last_column_mask.png", .size = {8, 6}, .draw = DrawLastColumnMask},
    {.set = "htmlview", .name = "test_tile.png", .size = {5, 4}, .draw = DrawTestTile},
    {.set = "htmlview",
     .name = "test_alpha.png",
     .size = {8, 8},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawTestAlpha},
});

}  // namespace
