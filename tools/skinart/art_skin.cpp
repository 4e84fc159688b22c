// The skinning toolkit's pictures, in the set "skin": the icons, cursor and
// toolbar strip of the resource manager's test modules, and the picture
// with alpha that the skin-images gallery page blends, mirrors, cuts,
// flattens, tints and greys.
#include <algorithm>
#include <cmath>

#include "skinart.h"

namespace {

constexpr COLORREF kSkinBlue = RGB(40, 100, 180);
constexpr COLORREF kSkinLight = RGB(200, 225, 250);
constexpr COLORREF kSkinOrange = RGB(235, 130, 30);
constexpr COLORREF kSkinGreen = RGB(60, 160, 70);
constexpr COLORREF kSkinDark = RGB(30, 30, 40);

// A blue rounded square with a light frame, its corners transparent.
void DrawSkinIcon(skinart::Canvas& canvas)
{
    const int side = canvas.width();
    canvas.RoundRect(RECT{0, 0, side, side}, side / 3, kSkinBlue);
    canvas.Frame(RECT{1, 1, side - 1, side - 1}, side / 3, kSkinLight);
    canvas.Fill(RECT{side / 4, side / 2 - 1, side - side / 4, side / 2 + 1}, RGB(255, 255, 255));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint32_t& pixel = canvas.at(x, y);
            if (pixel & 0xFFFFFF)
                pixel |= 0xFF000000u;
        }
    }
}

// An arrow pointing up and left from its hot spot (3, 4).
void DrawSkinCursor(skinart::Canvas& canvas)
{
    canvas.Polygon({{3, 4}, {3, 24}, {8, 19}, {12, 27}, {15, 26}, {11, 18}, {18, 18}}, kSkinDark);
    canvas.KeyToTransparent(RGB(0, 0, 0));
}

// Three 16 x 16 buttons side by side: a blue square, an orange circle, a
// green triangle, on light grey.
void DrawSkinToolBar(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 48, 16}, RGB(230, 230, 230));
    canvas.Fill(RECT{3, 3, 13, 13}, kSkinBlue);
    canvas.Ellipse(RECT{19, 3, 29, 13}, kSkinOrange);
    canvas.Polygon({{35, 13}, {40, 3}, {45, 13}}, kSkinGreen);
}

// 48 x 48: a disc whose alpha falls off toward its rim, lit from the upper
// left, with an opaque orange arrow pointing right (so that mirroring
// shows) and a half-transparent green bar along the bottom.
void DrawSkinOrb(skinart::Canvas& canvas)
{
    const double centre = 23.5;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (distance > 23.5)
                continue;
            const double light = std::clamp(1.0 - std::hypot(x - 15.0, y - 13.0) / 40.0, 0.0, 1.0);
            const int alpha = distance < 18.0 ? 255 : static_cast<int>(255 * (23.5 - distance) / 5.5);
            const int red = static_cast<int>(40 + 170 * light);
            const int green = static_cast<int>(100 + 130 * light);
            const int blue = static_cast<int>(180 + 75 * light);
            canvas.at(x, y) = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
                              static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
        }
    }
    // The arrow: a shaft from x 10 to 30 and a head to x 40.
    for (int y = 20; y < 28; ++y) {
        for (int x = 10; x < 30; ++x)
            canvas.at(x, y) = 0xFF000000u | 0xEB821Eu;
    }
    for (int x = 30; x < 40; ++x) {
        const int half = 40 - x;
        for (int y = 24 - half; y < 24 + half; ++y)
            canvas.at(x, y) = 0xFF000000u | 0xEB821Eu;
    }
    for (int y = 40; y < 46; ++y) {
        for (int x = 4; x < 44; ++x)
            canvas.at(x, y) = 0x80000000u | 0x3CA046u;
    }
}

const skinart::Registrar kSkinArt({
    {.set = "skin", .name = "icon16.png", .size = {16, 16}, .alpha = skinart::Alpha::Straight, .draw = DrawSkinIcon},
    {.set = "skin", .name = "icon32.png", .size = {32, 32}, .alpha = skinart::Alpha::Straight, .draw = DrawSkinIcon},
    {.set = "skin", .name = "cursor.png", .size = {32, 32}, .alpha = skinart::Alpha::Straight, .draw = DrawSkinCursor},
    {.set = "skin", .name = "toolbar.png", .size = {48, 16}, .draw = DrawSkinToolBar},
    {.set = "skin", .name = "orb.png", .size = {48, 48}, .alpha = skinart::Alpha::Straight, .draw = DrawSkinOrb},
});

}  // namespace
