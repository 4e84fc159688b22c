// The default skin's menu pictures, in the set "skin_default" beside those
// of art_skin_default.cpp: the hot item's pale accent tint with rounded
// corners, the separator line, the submenu arrow, the check mark and its
// backing, and the system glyphs (close, maximize, minimize, restore) of a
// system menu. Glyphs are dark grey (light grey when disabled), anti-aliased
// by supersampling, on transparent pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "skinart.h"

namespace {

constexpr COLORREF kMenuHotFill = RGB(229, 239, 250);
constexpr COLORREF kMenuHotBorder = RGB(204, 224, 245);
constexpr COLORREF kMenuDisabledHotFill = RGB(240, 240, 240);
constexpr COLORREF kMenuDisabledHotBorder = RGB(224, 224, 224);
constexpr COLORREF kMenuLine = RGB(218, 218, 218);
constexpr COLORREF kMenuGlyph = RGB(48, 48, 48);
constexpr COLORREF kMenuGlyphDisabled = RGB(176, 176, 176);

uint32_t MenuArtPixel(COLORREF colour, uint32_t alpha = 255)
{
    return (alpha << 24) | (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
}

// A box of the fill with a 1-pixel border, its corners cut by 2 and 1
// transparent pixels, in the canvas's frame at top.
void DrawMenuRoundedBox(skinart::Canvas& canvas, int top, int height, COLORREF fill, COLORREF border)
{
    const int width = canvas.width();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = std::min(x, width - 1 - x);
            const int dy = std::min(y, height - 1 - y);
            if ((dx == 0 && dy <= 1) || (dx == 1 && dy == 0))
                continue;  // the rounded corner
            const bool edge = dx == 0 || dy == 0 || (dx == 1 && dy == 1);
            canvas.at(x, top + y) = MenuArtPixel(edge ? border : fill);
        }
    }
}

// The hot item (state 2) over four frames of 16 x 16: normal, hot,
// disabled, disabled and hot.
constexpr int kMenuItemSide = 16;

void DrawMenuPopupItem(skinart::Canvas& canvas)
{
    DrawMenuRoundedBox(canvas, kMenuItemSide, kMenuItemSide, kMenuHotFill, kMenuHotBorder);
    DrawMenuRoundedBox(canvas, 3 * kMenuItemSide, kMenuItemSide, kMenuDisabledHotFill, kMenuDisabledHotBorder);
}

// The check's backing: one rounded tint for every state.
void DrawMenuCheckBackground(skinart::Canvas& canvas)
{
    DrawMenuRoundedBox(canvas, 0, canvas.height(), kMenuHotFill, kMenuHotBorder);
}

// The separator: a 1-pixel line across the middle of its 6 rows.
void DrawMenuSeparator(skinart::Canvas& canvas)
{
    for (int x = 0; x < canvas.width(); ++x)
        canvas.at(x, 2) = MenuArtPixel(kMenuLine);
}

// Line segments of a glyph in the coordinates of its frame.
struct MenuSegment {
    double ax, ay, bx, by;
};

double MenuSegmentDistance(double x, double y, const MenuSegment& s)
{
    const double dx = s.bx - s.ax, dy = s.by - s.ay;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((x - s.ax) * dx + (y - s.ay) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = s.ax + t * dx - x, py = s.ay + t * dy - y;
    return std::sqrt(px * px + py * py);
}

// The segments stroked (half the stroke width given) in a frame of the
// canvas's width and the height at top, coverage from 8 x 8 samples a
// pixel as straight alpha.
void DrawMenuGlyph(skinart::Canvas& canvas, int top, int height, const std::vector<MenuSegment>& glyph, COLORREF colour,
                   double half)
{
    constexpr int kSamples = 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double fx = x + (sx + 0.5) / kSamples;
                    const double fy = y + (sy + 0.5) / kSamples;
                    for (const MenuSegment& segment : glyph) {
                        if (MenuSegmentDistance(fx, fy, segment) <= half) {
                            ++inside;
                            break;
                        }
                    }
                }
            }
            const uint32_t alpha = uint32_t(std::lround(255.0 * inside / (kSamples * kSamples)));
            if (alpha)
                canvas.at(x, top + y) = MenuArtPixel(colour, alpha);
        }
    }
}

// A glyph in two frames stacked: normal, then disabled.
void DrawMenuGlyphPair(skinart::Canvas& canvas, const std::vector<MenuSegment>& glyph, double half)
{
    const int height = canvas.height() / 2;
    DrawMenuGlyph(canvas, 0, height, glyph, kMenuGlyph, half);
    DrawMenuGlyph(canvas, height, height, glyph, kMenuGlyphDisabled, half);
}

// The submenu arrow: a chevron pointing right in 9 x 9.
void DrawMenuSubmenuArrow(skinart::Canvas& canvas)
{
    DrawMenuGlyphPair(canvas, {{3.0, 1.5, 6.0, 4.5}, {6.0, 4.5, 3.0, 7.5}}, 0.8);
}

// The check mark, then a bullet, each normal and disabled, in 16 x 16.
void DrawMenuCheck(skinart::Canvas& canvas)
{
    const std::vector<MenuSegment> check = {{3.5, 8.5, 6.5, 11.5}, {6.5, 11.5, 12.5, 4.5}};
    DrawMenuGlyph(canvas, 0, 16, check, kMenuGlyph, 0.9);
    DrawMenuGlyph(canvas, 16, 16, check, kMenuGlyphDisabled, 0.9);
    const std::vector<MenuSegment> bullet = {{8.0, 8.0, 8.0, 8.0}};
    DrawMenuGlyph(canvas, 32, 16, bullet, kMenuGlyph, 2.6);
    DrawMenuGlyph(canvas, 48, 16, bullet, kMenuGlyphDisabled, 2.6);
}

// The system glyphs in 20 x 20, as the caption buttons draw them.
void DrawMenuSystemClose(skinart::Canvas& canvas)
{
    DrawMenuGlyphPair(canvas, {{6, 6, 14, 14}, {14, 6, 6, 14}}, 0.6);
}

void DrawMenuSystemMaximize(skinart::Canvas& canvas)
{
    DrawMenuGlyphPair(canvas,
                      {{6, 5.5, 14, 5.5}, {6, 6.5, 14, 6.5}, {14, 5.5, 14, 14}, {14, 14, 6, 14}, {6, 14, 6, 5.5}}, 0.5);
}

void DrawMenuSystemMinimize(skinart::Canvas& canvas)
{
    DrawMenuGlyphPair(canvas, {{6, 13.5, 14, 13.5}}, 0.6);
}

void DrawMenuSystemRestore(skinart::Canvas& canvas)
{
    DrawMenuGlyphPair(canvas,
                      {{8, 4.5, 15, 4.5},
                       {15, 4.5, 15, 11},
                       {15, 11, 13, 11},
                       {8, 4.5, 8, 7},
                       {5, 7.5, 12, 7.5},
                       {12, 7.5, 12, 15},
                       {12, 15, 5, 15},
                       {5, 15, 5, 7.5}},
                      0.5);
}

const skinart::Registrar kDefaultMenuArt({
    {.set = "skin_default",
     .name = "popupitem.png",
     .size = {kMenuItemSide, 4 * kMenuItemSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuPopupItem},
    {.set = "skin_default",
     .name = "popupcheckbackground.png",
     .size = {16, 16},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuCheckBackground},
    {.set = "skin_default",
     .name = "popupseparator.png",
     .size = {8, 6},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuSeparator},
    {.set = "skin_default",
     .name = "popupsubmenu.png",
     .size = {9, 18},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuSubmenuArrow},
    {.set = "skin_default",
     .name = "popupcheck.png",
     .size = {16, 64},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuCheck},
    {.set = "skin_default",
     .name = "systemclose.png",
     .size = {20, 40},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuSystemClose},
    {.set = "skin_default",
     .name = "systemmaximize.png",
     .size = {20, 40},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuSystemMaximize},
    {.set = "skin_default",
     .name = "systemminimize.png",
     .size = {20, 40},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuSystemMinimize},
    {.set = "skin_default",
     .name = "systemrestore.png",
     .size = {20, 40},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMenuSystemRestore},
});

}  // namespace
