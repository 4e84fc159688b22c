// The image manager's strips, in the set "skin" (the image-manager gallery
// page): five frames side by side, one per state the page loads into an
// icon set (normal, hot, checked, pressed, disabled), each a rounded square
// with an arrow pointing up. image_alpha16.png and image_alpha32.png have
// straight alpha: the squares opaque, a soft shadow below and to the right
// of them (black, alpha 80) and transparent around. image_masked16.png and
// image_masked32.png are the same squares without shadow on magenta, opaque
// (rescomp keeps them in 24 bits), for a masked image list.
#include <vector>

#include "skinart.h"

namespace {

constexpr COLORREF kImageMagenta = RGB(255, 0, 255);

struct ImageFrameLook {
    COLORREF body;
    COLORREF frame;
    COLORREF arrow;
    int shift;  // in sixteenths of the frame: the pressed look moves down and right
};

// Normal, hot, checked, pressed, disabled.
constexpr ImageFrameLook kImageFrameLooks[] = {
    {RGB(40, 100, 180), RGB(200, 225, 250), RGB(250, 250, 250), 0},
    {RGB(70, 140, 220), RGB(250, 200, 90), RGB(255, 255, 255), 0},
    {RGB(60, 160, 70), RGB(200, 240, 200), RGB(250, 250, 250), 0},
    {RGB(20, 60, 120), RGB(120, 160, 210), RGB(220, 220, 220), 1},
    {RGB(150, 150, 150), RGB(215, 215, 215), RGB(235, 235, 235), 0},
};

// One frame of side `side` at x: the body leaves a sixteenth on the right
// and bottom for the shadow.
void DrawImageFrame(skinart::Canvas& canvas, int x, int side, const ImageFrameLook& look)
{
    const int unit = side / 16;
    const int dx = x + look.shift * unit, dy = look.shift * unit;
    auto at = [&](int u, int v) { return POINT{dx + u * unit, dy + v * unit}; };
    canvas.RoundRect(RECT{dx, dy, dx + 15 * unit, dy + 15 * unit}, 5 * unit, look.body);
    canvas.Frame(RECT{dx + unit, dy + unit, dx + 14 * unit, dy + 14 * unit}, 4 * unit, look.frame);
    canvas.Polygon({at(7, 3), at(11, 8), at(9, 8), at(9, 12), at(6, 12), at(6, 8), at(3, 8)}, look.arrow);
}

void DrawImageStrip(skinart::Canvas& canvas, bool alpha)
{
    const int side = canvas.height();
    if (!alpha)
        canvas.Fill(RECT{0, 0, canvas.width(), side}, kImageMagenta);
    for (int i = 0; i < 5; ++i)
        DrawImageFrame(canvas, i * side, side, kImageFrameLooks[i]);
    if (!alpha)
        return;
    // What GDI drew becomes opaque (no frame uses black); then the shadow.
    std::vector<bool> drawn(size_t(canvas.width()) * side, false);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            uint32_t& pixel = canvas.at(x, y);
            if (pixel & 0xFFFFFF) {
                pixel |= 0xFF000000u;
                drawn[size_t(y) * canvas.width() + x] = true;
            }
        }
    }
    const int offset = side / 16;
    for (int y = offset; y < side; ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const int from = x - offset;
            if (from < 0 || from / side != x / side || drawn[size_t(y) * canvas.width() + x])
                continue;
            if (drawn[size_t(y - offset) * canvas.width() + from])
                canvas.at(x, y) = 0x50000000u;
        }
    }
}

const skinart::Registrar kSkinImageArt({
    {.set = "skin",
     .name = "image_alpha16.png",
     .size = {80, 16},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawImageStrip(canvas, true); }},
    {.set = "skin",
     .name = "image_alpha32.png",
     .size = {160, 32},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawImageStrip(canvas, true); }},
    {.set = "skin",
     .name = "image_masked16.png",
     .size = {80, 16},
     .draw = [](skinart::Canvas& canvas) { DrawImageStrip(canvas, false); }},
    {.set = "skin",
     .name = "image_masked32.png",
     .size = {160, 32},
     .draw = [](skinart::Canvas& canvas) { DrawImageStrip(canvas, false); }},
});

}  // namespace
