// The markup drawer's pictures: those of its gallery page of effects
// (app/htmlview/gallery), in the set "htmlview".
#include "skinart.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);  // the mask colour of the masked pictures

// 64 × 16, four frames of 16 × 16 on the mask colour: in frame i a disc of
// the frame's own colour with i + 1 white pips across its middle, in a
// dark square frame.
void DrawStrip(skinart::Canvas& canvas)
{
    const COLORREF discs[4] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(40, 80, 200), RGB(230, 150, 20)};
    canvas.Fill(RECT{0, 0, 64, 16}, kMagenta);
    for (int frame = 0; frame < 4; ++frame) {
        const int left = frame * 16;
        canvas.Frame(RECT{left, 0, left + 16, 16}, 0, RGB(48, 48, 48));
        canvas.Ellipse(RECT{left + 2, 2, left + 14, 14}, discs[frame]);
        const int pips = frame + 1;
        const int first = left + 8 - pips;  // pips 1 wide, 1 apart
        for (int pip = 0; pip < pips; ++pip)
            canvas.Fill(RECT{first + 2 * pip, 7, first + 2 * pip + 1, 9}, RGB(255, 255, 255));
    }
}

// 48 × 48 on the mask colour: a landscape in a rounded frame (blue sky, a
// yellow sun, green hills, a black outline); the corners are the mask.
void DrawMasked(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 48, 48}, kMagenta);
    canvas.RoundRect(RECT{2, 2, 46, 46}, 14, RGB(90, 150, 230));
    canvas.Ellipse(RECT{26, 8, 38, 20}, RGB(250, 220, 40));
    canvas.Polygon({{4, 40}, {18, 18}, {30, 34}, {36, 26}, {45, 40}}, RGB(50, 140, 60));
    canvas.Fill(RECT{4, 38, 44, 44}, RGB(50, 140, 60));
    canvas.Frame(RECT{2, 2, 46, 46}, 14, RGB(0, 0, 0));
}

// 48 × 48 with straight alpha: colour bands that run from red at the top to
// blue at the bottom, a white disc in the middle, and an alpha ramp from 0
// in the left column to 255 in the right one.
void DrawAlpha(skinart::Canvas& canvas)
{
    for (int y = 0; y < 48; ++y) {
        const int blue = y * 255 / 47;
        canvas.Fill(RECT{0, y, 48, y + 1}, RGB(255 - blue, 96, blue));
    }
    canvas.Ellipse(RECT{14, 14, 34, 34}, RGB(255, 255, 255));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x)
            canvas.at(x, y) = (canvas.at(x, y) & 0xFFFFFF) | (static_cast<uint32_t>(x * 255 / 47) << 24);
    }
}

// 32 × 32, an icon: a red disc with a dark ring and a white bar across,
// transparent around it.
void DrawIcon(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 32, 32}, kMagenta);
    canvas.Ellipse(RECT{1, 1, 31, 31}, RGB(120, 20, 20));
    canvas.Ellipse(RECT{3, 3, 29, 29}, RGB(220, 40, 40));
    canvas.Fill(RECT{8, 13, 24, 19}, RGB(255, 255, 255));
    canvas.KeyToTransparent(kMagenta);
}

const skinart::Registrar kHtmlviewArt({
    {.set = "htmlview", .name = "effects_strip.png", .size = {64, 16}, .draw = DrawStrip},
    {.set = "htmlview", .name = "effects_masked.png", .size = {48, 48}, .draw = DrawMasked},
    {.set = "htmlview",
     .name = "effects_alpha.png",
     .size = {48, 48},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawAlpha},
    {.set = "htmlview",
     .name = "effects_icon.png",
     .size = {32, 32},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawIcon},
});

}  // namespace
