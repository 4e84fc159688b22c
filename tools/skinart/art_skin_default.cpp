// The default skin's pictures, in the set "skin_default" (app/skin/default):
// a clean, quiet, flat light theme. A neutral face with 1-pixel borders one
// step darker, 3-pixel rounded corners through transparent pixels, a calm
// blue accent for hot and pressed looks, dark grey glyphs anti-aliased by
// supersampling. The INI names these files in upper case (it upper-cases
// every line); the build's manifest maps each name to its file here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// 20 frames of 17 x 17 stacked: up, down, left and right, each normal, hot,
// pressed and disabled (the scroll bar's arrow-button states), then the four
// hover looks (the mouse over the bar, not over the arrow).
constexpr int kArrowFrames = 20;
constexpr DefaultLook kDefaultHoverLook = {RGB(246, 248, 251), RGB(184, 198, 216)};

void DrawDefaultScrollArrows(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kDefaultKey);
    for (int frame = 0; frame < kArrowFrames; ++frame) {
        const int top = frame * kArrowSide;
        DrawDefaultButton(canvas, RECT{0, top, kArrowSide, top + kArrowSide},
                          frame < 16 ? kDefaultLooks[frame % 4] : kDefaultHoverLook);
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

// 20 chevrons of 9 x 9 stacked, in the arrow buttons' state order.
void DrawDefaultScrollGlyphs(skinart::Canvas& canvas)
{
    const COLORREF colours[4] = {kDefaultGlyph, kDefaultGlyphHot, kDefaultGlyphPressed, kDefaultGlyphDisabled};
    for (int frame = 0; frame < 16; ++frame)
        DrawDefaultChevron(canvas, frame * kGlyphSide, frame / 4, colours[frame % 4]);
    for (int direction = 0; direction < 4; ++direction)
        DrawDefaultChevron(canvas, (16 + direction) * kGlyphSide, direction, kDefaultGlyphHot);
}

// The scroll bar's track: four solid frames of 4 x 4 (normal, hot, pressed,
// disabled).
constexpr COLORREF kDefaultTrack = RGB(232, 232, 232);

void DrawDefaultScrollTrack(skinart::Canvas& canvas)
{
    const COLORREF tones[4] = {kDefaultTrack, RGB(224, 226, 230), RGB(212, 215, 221), RGB(240, 240, 240)};
    for (int frame = 0; frame < 4; ++frame)
        canvas.Fill(RECT{0, frame * 4, 4, frame * 4 + 4}, tones[frame]);
}

// Thumbs: four frames of 17 x 17 on the track's tone, a rounded box inset by
// two pixels on every side that darkens when hot and pressed (normal, hot,
// pressed, disabled); the margins of 3 keep its corners and ends. A rounded
// region leaves out its last column and row, so its box reaches one pixel
// further than the box it covers.
void DrawDefaultThumb(skinart::Canvas& canvas)
{
    const COLORREF fills[4] = {RGB(196, 196, 196), RGB(166, 172, 182), RGB(138, 146, 160), RGB(224, 224, 224)};
    for (int frame = 0; frame < 4; ++frame) {
        const int top = frame * kArrowSide;
        canvas.Fill(RECT{0, top, kArrowSide, top + kArrowSide}, kDefaultTrack);
        canvas.RoundRect(RECT{2, top + 2, kArrowSide - 1, top + kArrowSide - 1}, 6, fills[frame]);
    }
}

// Grippers: four frames of 8 x 8, three lines across the thumb's axis
// (vertical thumbs get horizontal lines), on transparent pixels.
void DrawDefaultGripper(skinart::Canvas& canvas, bool vertical)
{
    const COLORREF lines[4] = {RGB(250, 250, 250), RGB(236, 240, 246), RGB(226, 232, 240), RGB(236, 236, 236)};
    for (int frame = 0; frame < 4; ++frame) {
        const int top = frame * 8;
        for (int line = 0; line < 3; ++line) {
            const int at = 1 + line * 3;
            const RECT stroke = vertical ? RECT{1, top + at, 7, top + at + 1} : RECT{at, top + 1, at + 1, top + 7};
            for (int y = stroke.top; y < stroke.bottom; ++y)
                for (int x = stroke.left; x < stroke.right; ++x)
                    canvas.at(x, y) = 0xFF000000u | (uint32_t(GetRValue(lines[frame])) << 16) |
                                      (uint32_t(GetGValue(lines[frame])) << 8) | GetBValue(lines[frame]);
        }
    }
}

void DrawDefaultGripperVert(skinart::Canvas& canvas)
{
    DrawDefaultGripper(canvas, true);
}

void DrawDefaultGripperHorz(skinart::Canvas& canvas)
{
    DrawDefaultGripper(canvas, false);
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

// The window parts: captions with rounded top corners, solid borders and
// the caption buttons, active then inactive.
constexpr COLORREF kDefaultCaptionLight = RGB(66, 130, 197);
constexpr COLORREF kDefaultInactiveLight = RGB(228, 233, 240);
constexpr COLORREF kDefaultInactive = RGB(214, 221, 230);
constexpr COLORREF kDefaultButtonHot = RGB(80, 142, 207);
constexpr COLORREF kDefaultButtonPressed = RGB(33, 88, 148);
constexpr COLORREF kDefaultInactiveHot = RGB(198, 207, 219);
constexpr COLORREF kDefaultInactivePressed = RGB(180, 191, 205);
constexpr COLORREF kDefaultCloseHot = RGB(224, 40, 48);
constexpr COLORREF kDefaultClosePressed = RGB(176, 28, 36);
constexpr COLORREF kDefaultInactiveGlyph = RGB(72, 72, 72);
constexpr int kCaptionWidth = 24;
constexpr int kCaptionHeight = 25;
constexpr int kSmallCaptionHeight = 19;
constexpr int kButtonWidth = 27;
constexpr int kButtonHeight = 20;
constexpr int kSmallButtonSide = 15;

uint32_t DefaultPixel(COLORREF colour, uint32_t alpha = 255)
{
    return (alpha << 24) | (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
}

// Two frames: active (a light upper half over the accent) and inactive
// (pale grey-blue in two steps); the top corners rounded by transparent
// pixels, 3, 2 and 1 in the first three rows on either side.
void DrawDefaultCaptionFrames(skinart::Canvas& canvas, int height)
{
    const COLORREF upper[2] = {kDefaultCaptionLight, kDefaultInactiveLight};
    const COLORREF lower[2] = {kDefaultAccent, kDefaultInactive};
    const int width = canvas.width();
    for (int frame = 0; frame < 2; ++frame) {
        for (int y = 0; y < height; ++y) {
            const int cut = y < 3 ? 3 - y : 0;
            for (int x = 0; x < width; ++x) {
                const bool clear = x < cut || x >= width - cut;
                canvas.at(x, frame * height + y) =
                    clear ? 0 : DefaultPixel(y < height / 2 ? upper[frame] : lower[frame]);
            }
        }
    }
}

void DrawDefaultCaption(skinart::Canvas& canvas)
{
    DrawDefaultCaptionFrames(canvas, kCaptionHeight);
}

void DrawDefaultSmallCaption(skinart::Canvas& canvas)
{
    DrawDefaultCaptionFrames(canvas, kSmallCaptionHeight);
}

// Two solid frames of 4 x 4: the accent, then the inactive tone.
void DrawDefaultBorder(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 4, 4}, kDefaultAccent);
    canvas.Fill(RECT{0, 4, 4, 8}, kDefaultInactive);
}

// A glyph of segments (in a 27 x 20 frame's units, scaled to the frame),
// anti-aliased by 8 x 8 samples a pixel, blended over what the frame holds.
struct DefaultSegment {
    double ax, ay, bx, by;
};

void DrawDefaultGlyph(skinart::Canvas& canvas, const RECT& frame, const std::vector<DefaultSegment>& segments,
                      COLORREF colour, double opacity)
{
    const double scale = double(frame.bottom - frame.top) / kButtonHeight;
    const double offsetX = (frame.right - frame.left - kButtonWidth * scale) / 2;
    const double half = 0.6;
    constexpr int kSamples = 8;
    for (int y = frame.top; y < frame.bottom; ++y) {
        for (int x = frame.left; x < frame.right; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double fx = (x - frame.left - offsetX + (sx + 0.5) / kSamples) / scale;
                    const double fy = (y - frame.top + (sy + 0.5) / kSamples) / scale;
                    double d = 1e9;
                    for (const DefaultSegment& s : segments)
                        d = std::min(d, DefaultSegmentDistance(fx, fy, s.ax, s.ay, s.bx, s.by));
                    if (d <= half)
                        ++inside;
                }
            }
            if (!inside)
                continue;
            const double cover = opacity * inside / (kSamples * kSamples);
            uint32_t& pixel = canvas.at(x, y);
            const double below = double(pixel >> 24) / 255.0;
            const double alpha = cover + below * (1 - cover);
            auto mix = [&](int shift, int glyph) {
                const double under = double((pixel >> shift) & 0xFF);
                const double value = alpha > 0 ? (glyph * cover + under * below * (1 - cover)) / alpha : 0;
                return uint32_t(std::lround(value)) << shift;
            };
            pixel = (uint32_t(std::lround(alpha * 255)) << 24) | mix(16, GetRValue(colour)) |
                    mix(8, GetGValue(colour)) | mix(0, GetBValue(colour));
        }
    }
}

const std::vector<DefaultSegment> kDefaultCloseGlyph = {{9, 5, 18, 14}, {18, 5, 9, 14}};
const std::vector<DefaultSegment> kDefaultMaxGlyph = {
    {9, 5, 18, 5}, {9, 6, 18, 6}, {18, 5, 18, 14}, {18, 14, 9, 14}, {9, 14, 9, 5}};
const std::vector<DefaultSegment> kDefaultMinGlyph = {{9, 13, 18, 13}};
const std::vector<DefaultSegment> kDefaultRestoreGlyph = {{11, 4, 19, 4},  {19, 4, 19, 11}, {19, 11, 17, 11},
                                                          {11, 4, 11, 7},  {8, 7, 16, 7},   {16, 7, 16, 15},
                                                          {16, 15, 8, 15}, {8, 15, 8, 7}};
const std::vector<DefaultSegment> kDefaultHelpGlyph = {{10, 7, 12, 5},        {12, 5, 15, 5},    {15, 5, 17, 7},
                                                       {17, 7, 17, 9},        {17, 9, 13.5, 11}, {13.5, 11, 13.5, 12.5},
                                                       {13.5, 15, 13.5, 15.2}};

// Eight frames stacked: normal, hot, pushed and disabled on an active
// caption, then the same on an inactive one; white glyphs on the accent, a
// red hot and pushed close.
void DrawDefaultCaptionButton(skinart::Canvas& canvas, const std::vector<DefaultSegment>& glyph, bool close)
{
    const int width = canvas.width();
    const int height = canvas.height() / 8;
    const COLORREF fills[8] = {
        0, close ? kDefaultCloseHot : kDefaultButtonHot,   close ? kDefaultClosePressed : kDefaultButtonPressed,   0,
        0, close ? kDefaultCloseHot : kDefaultInactiveHot, close ? kDefaultClosePressed : kDefaultInactivePressed, 0};
    for (int frame = 0; frame < 8; ++frame) {
        const RECT box{0, frame * height, width, (frame + 1) * height};
        if (fills[frame]) {
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    canvas.at(x, y) = DefaultPixel(fills[frame]);
        }
        const bool active = frame < 4;
        const bool redHot = close && (frame % 4 == 1 || frame % 4 == 2);
        const COLORREF colour = active || redHot ? RGB(255, 255, 255) : kDefaultInactiveGlyph;
        DrawDefaultGlyph(canvas, box, glyph, colour, frame % 4 == 3 ? 0.45 : 1.0);
    }
}

void DrawDefaultCloseButton(skinart::Canvas& canvas)
{
    DrawDefaultCaptionButton(canvas, kDefaultCloseGlyph, true);
}

void DrawDefaultMaxButton(skinart::Canvas& canvas)
{
    DrawDefaultCaptionButton(canvas, kDefaultMaxGlyph, false);
}

void DrawDefaultMinButton(skinart::Canvas& canvas)
{
    DrawDefaultCaptionButton(canvas, kDefaultMinGlyph, false);
}

void DrawDefaultRestoreButton(skinart::Canvas& canvas)
{
    DrawDefaultCaptionButton(canvas, kDefaultRestoreGlyph, false);
}

void DrawDefaultHelpButton(skinart::Canvas& canvas)
{
    DrawDefaultCaptionButton(canvas, kDefaultHelpGlyph, false);
}

const skinart::Registrar kDefaultSkinArt({
    {.set = "skin_default",
     .name = "scrollarrows.png",
     .size = {kArrowSide, kArrowFrames* kArrowSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultScrollArrows},
    {.set = "skin_default",
     .name = "scrollglyphs.png",
     .size = {kGlyphSide, kArrowFrames* kGlyphSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultScrollGlyphs},
    {.set = "skin_default",
     .name = "sizebox.png",
     .size = {kArrowSide, 2 * kArrowSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultSizeBox},
    {.set = "skin_default", .name = "scrolltrack.png", .size = {4, 16}, .draw = DrawDefaultScrollTrack},
    {.set = "skin_default", .name = "scrollthumb.png", .size = {kArrowSide, 4 * kArrowSide}, .draw = DrawDefaultThumb},
    {.set = "skin_default",
     .name = "grippervert.png",
     .size = {8, 32},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultGripperVert},
    {.set = "skin_default",
     .name = "gripperhorz.png",
     .size = {8, 32},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultGripperHorz},
    {.set = "skin_default",
     .name = "caption.png",
     .size = {kCaptionWidth, 2 * kCaptionHeight},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultCaption},
    {.set = "skin_default",
     .name = "smallcaption.png",
     .size = {kCaptionWidth, 2 * kSmallCaptionHeight},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultSmallCaption},
    {.set = "skin_default", .name = "frameborder.png", .size = {4, 8}, .draw = DrawDefaultBorder},
    {.set = "skin_default",
     .name = "closebutton.png",
     .size = {kButtonWidth, 8 * kButtonHeight},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultCloseButton},
    {.set = "skin_default",
     .name = "maxbutton.png",
     .size = {kButtonWidth, 8 * kButtonHeight},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultMaxButton},
    {.set = "skin_default",
     .name = "minbutton.png",
     .size = {kButtonWidth, 8 * kButtonHeight},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultMinButton},
    {.set = "skin_default",
     .name = "restorebutton.png",
     .size = {kButtonWidth, 8 * kButtonHeight},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultRestoreButton},
    {.set = "skin_default",
     .name = "helpbutton.png",
     .size = {kButtonWidth, 8 * kButtonHeight},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultHelpButton},
    {.set = "skin_default",
     .name = "smallclosebutton.png",
     .size = {kSmallButtonSide, 8 * kSmallButtonSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawDefaultCloseButton},
});

}  // namespace
