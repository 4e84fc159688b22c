// The default skin's pictures, in the set "skin_default" (app/skin/default):
// a clean, quiet, flat light theme. A neutral face with 1-pixel borders one
// step darker, 3-pixel rounded corners through transparent pixels, a calm
// blue accent for hot and pressed looks, dark grey glyphs anti-aliased by
// supersampling. The INI names these files in upper case (it upper-cases
// every line); the build's manifest maps each name to its file here.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "skinart.h"

namespace {

constexpr COLORREF kDefaultKey = RGB(255, 0, 255);
constexpr COLORREF kDefaultFace = RGB(240, 240, 240);
constexpr COLORREF kDefaultFaceBorder = RGB(218, 218, 218);
constexpr COLORREF kDefaultAccent = RGB(47, 111, 179);
constexpr COLORREF kDefaultHotFill = RGB(229, 239, 250);
constexpr COLORREF kDefaultPressedFill = RGB(204, 224, 245);
constexpr COLORREF kDefaultDisabledBorder = RGB(230, 230, 230);
constexpr COLORREF kDefaultGlyph = RGB(80, 80, 80);
constexpr COLORREF kDefaultGlyphHot = RGB(48, 48, 48);
constexpr COLORREF kDefaultGlyphPressed = RGB(32, 32, 32);
constexpr COLORREF kDefaultGlyphDisabled = RGB(176, 176, 176);
constexpr COLORREF kDefaultGrip = RGB(150, 150, 150);

constexpr int kArrowSide = 17;
constexpr int kGlyphSide = 9;

// The four looks of a button in the state order normal, hot, pressed,
// disabled: fill and border.
struct DefaultLook {
    COLORREF fill;
    COLORREF border;
};
constexpr DefaultLook kDefaultLooks[4] = {
    {kDefaultFace, kDefaultFaceBorder},
    {kDefaultHotFill, kDefaultAccent},
    {kDefaultPressedFill, kDefaultAccent},
    {kDefaultFace, kDefaultDisabledBorder},
};

// One rounded button of the look in box, on the key colour.
void DrawDefaultButton(skinart::Canvas& canvas, const RECT& box, const DefaultLook& look)
{
    canvas.RoundRect(box, 6, look.fill);
    canvas.Frame(box, 6, look.border);
}

// 16 frames of 17 x 17 stacked: up, down, left and right, each normal, hot,
// pressed and disabled (the scroll bar's arrow-button states).
void DrawDefaultScrollArrows(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kDefaultKey);
    for (int frame = 0; frame < 16; ++frame) {
        const int top = frame * kArrowSide;
        DrawDefaultButton(canvas, RECT{0, top, kArrowSide, top + kArrowSide}, kDefaultLooks[frame % 4]);
    }
    canvas.KeyToTransparent(kDefaultKey);
}

// The distance of (x, y) from the segment a-b.
double DefaultSegmentDistance(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((x - ax) * dx + (y - ay) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = ax + t * dx - x, py = ay + t * dy - y;
    return std::sqrt(px * px + py * py);
}

// A chevron pointing up in a 9 x 9 cell, turned by quarter turns (0 up,
// 1 down, 2 left, 3 right), in the colour, its coverage from 8 x 8 samples
// a pixel as straight alpha.
void DrawDefaultChevron(skinart::Canvas& canvas, int top, int direction, COLORREF colour)
{
    const double half = 0.85;  // half the stroke
    const double points[3][2] = {{1.5, 6.0}, {4.5, 3.0}, {7.5, 6.0}};
    auto turn = [direction](double x, double y, double* tx, double* ty) {
        switch (direction) {
        case 1:  // down: mirrored top to bottom
            *tx = x, *ty = 9.0 - y;
            break;
        case 2:  // left
            *tx = y, *ty = x;
            break;
        case 3:  // right
            *tx = 9.0 - y, *ty = x;
            break;
        default:
            *tx = x, *ty = y;
        }
    };
    double p[3][2];
    for (int i = 0; i < 3; ++i)
        turn(points[i][0], points[i][1], &p[i][0], &p[i][1]);
    constexpr int kSamples = 8;
    for (int y = 0; y < kGlyphSide; ++y) {
        for (int x = 0; x < kGlyphSide; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double fx = x + (sx + 0.5) / kSamples;
                    const double fy = y + (sy + 0.5) / kSamples;
                    const double d = std::min(DefaultSegmentDistance(fx, fy, p[0][0], p[0][1], p[1][0], p[1][1]),
                                              DefaultSegmentDistance(fx, fy, p[1][0], p[1][1], p[2][0], p[2][1]));
                    if (d <= half)
                        ++inside;
                }
            }
            const uint32_t alpha = uint32_t(std::lround(255.0 * inside / (kSamples * kSamples)));
            canvas.at(x, top + y) = alpha == 0 ? 0
                                               : (alpha << 24) | (uint32_t(GetRValue(colour)) << 16) |
                                                     (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
        }
    }
}

// 16 chevrons of 9 x 9 stacked, in the arrow buttons' state order.
void DrawDefaultScrollGlyphs(skinart::Canvas& canvas)
{
    const COLORREF colours[4] = {kDefaultGlyph, kDefaultGlyphHot, kDefaultGlyphPressed, kDefaultGlyphDisabled};
    for (int frame = 0; frame < 16; ++frame)
        DrawDefaultChevron(canvas, frame * kGlyphSide, frame / 4, colours[frame % 4]);
}

// Two frames of 17 x 17: six grip dots of 2 x 2 in the bottom right corner
// (right-aligned), then the same in the bottom left corner.
void DrawDefaultSizeBox(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kDefaultKey);
    for (int frame = 0; frame < 2; ++frame) {
        const int top = frame * kArrowSide;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column <= row; ++column) {
                const int right = kArrowSide - 3 - column * 4;
                const int x = frame == 0 ? right - 2 : kArrowSide - right;
                const int y = top + kArrowSide - 3 - (2 - row) * 4 - 2;
                canvas.Fill(RECT{x, y, x + 2, y + 2}, kDefaultGrip);
            }
        }
    }
    canvas.KeyToTransparent(kDefaultKey);
}

const skinart::Registrar kDefaultSkinArt({
    {.set = "skin_default",
     .name = "scrollarrows.png",
     .size = {kArrowSide, 16 * kArrowSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultScrollArrows},
    {.set = "skin_default",
     .name = "scrollglyphs.png",
     .size = {kGlyphSide, 16 * kGlyphSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultScrollGlyphs},
    {.set = "skin_default",
     .name = "sizebox.png",
     .size = {kArrowSide, 2 * kArrowSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultSizeBox},
});

}  // namespace
