// The default skin's control pictures, in the set "skin_default" beside the
// frame's and scroll bar's (art_skin_default.cpp): push buttons, check
// boxes and radio buttons in the same flat light look, the calm blue accent
// for hot, pressed and defaulted looks and for the check marks; the
// progress bar's track and its accent bar; the header's strip and items;
// the combo box's drop-down button; the tab control's pane and tabs; the
// up-down's faces and arrows, the track bar's channel and thumbs, the
// toolbar's button faces, drop-down arrow and separator.
#include <algorithm>
#include <vector>

#include "skinart.h"

namespace {

constexpr COLORREF kControlKey = RGB(255, 0, 255);
constexpr COLORREF kControlAccent = RGB(47, 111, 179);
constexpr COLORREF kControlHotFill = RGB(229, 239, 250);
constexpr COLORREF kControlPressedFill = RGB(204, 224, 245);
constexpr COLORREF kControlFill = RGB(251, 251, 251);
constexpr COLORREF kControlBorder = RGB(173, 173, 173);
constexpr COLORREF kControlDisabledFill = RGB(244, 244, 244);
constexpr COLORREF kControlDisabledBorder = RGB(214, 214, 214);
constexpr COLORREF kControlMark = RGB(32, 32, 32);
constexpr COLORREF kControlMarkDisabled = RGB(170, 170, 170);

constexpr int kPushSide = 24;
constexpr int kGlyphBox = 13;

// Fill and border of the looks normal, hot, pressed, disabled.
struct ControlLook {
    COLORREF fill;
    COLORREF border;
};
constexpr ControlLook kControlLooks[4] = {
    {kControlFill, kControlBorder},
    {kControlHotFill, kControlAccent},
    {kControlPressedFill, kControlAccent},
    {kControlDisabledFill, kControlDisabledBorder},
};

// Five frames of 24 x 24 stacked: normal, hot, pressed, disabled, and
// defaulted (the normal face inside a 2-pixel accent border).
void DrawControlPushButton(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kControlKey);
    for (int frame = 0; frame < 5; ++frame) {
        const RECT box{0, frame * kPushSide, kPushSide, (frame + 1) * kPushSide};
        const ControlLook look = frame < 4 ? kControlLooks[frame] : ControlLook{kControlFill, kControlAccent};
        canvas.RoundRect(box, 6, look.fill);
        canvas.Frame(box, 6, look.border);
        if (frame == 4)
            canvas.Frame(RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, 4, kControlAccent);
    }
    canvas.KeyToTransparent(kControlKey);
}

// A check mark two pixels thick in the 13 x 13 box at top.
void DrawControlCheckMark(skinart::Canvas& canvas, int top, COLORREF color)
{
    for (int thickness = 0; thickness < 2; ++thickness) {
        const int y = top + thickness;
        canvas.Line(POINT{3, y + 6}, POINT{5, y + 8}, color);
        canvas.Line(POINT{5, y + 8}, POINT{10, y + 3}, color);
    }
}

// Twelve frames of 13 x 13 stacked: unchecked, checked and mixed, each
// normal, hot, pressed and disabled.
void DrawControlCheckBox(skinart::Canvas& canvas)
{
    for (int frame = 0; frame < 12; ++frame) {
        const int top = frame * kGlyphBox;
        const ControlLook& look = kControlLooks[frame % 4];
        const RECT box{0, top, kGlyphBox, top + kGlyphBox};
        canvas.Fill(box, look.fill);
        canvas.Frame(box, 0, look.border);
        const COLORREF mark = frame % 4 == 3 ? kControlMarkDisabled : frame % 4 == 0 ? kControlMark : kControlAccent;
        if (frame / 4 == 1)
            DrawControlCheckMark(canvas, top, mark);
        else if (frame / 4 == 2)
            canvas.Fill(RECT{3, top + 3, kGlyphBox - 3, top + kGlyphBox - 3}, mark);
    }
    canvas.MakeOpaque();
}

// Eight frames of 13 x 13 stacked: unchecked and checked, each normal,
// hot, pressed and disabled; round on transparent corners.
void DrawControlRadioButton(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kControlKey);
    for (int frame = 0; frame < 8; ++frame) {
        const int top = frame * kGlyphBox;
        const ControlLook& look = kControlLooks[frame % 4];
        canvas.Ellipse(RECT{0, top, kGlyphBox, top + kGlyphBox}, look.border);
        canvas.Ellipse(RECT{1, top + 1, kGlyphBox - 1, top + kGlyphBox - 1}, look.fill);
        if (frame >= 4) {
            const COLORREF dot = frame % 4 == 3 ? kControlMarkDisabled : frame % 4 == 0 ? kControlMark : kControlAccent;
            canvas.Ellipse(RECT{4, top + 4, kGlyphBox - 4, top + kGlyphBox - 4}, dot);
        }
    }
    canvas.KeyToTransparent(kControlKey);
}

// The progress track: a light inside within a 1-pixel border, 8 x 8.
void DrawControlProgressBar(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kControlBorder);
    canvas.Fill(RECT{1, 1, canvas.width() - 1, canvas.height() - 1}, RGB(230, 230, 230));
    canvas.MakeOpaque();
}

// The accent, lighter towards one edge: towards the top across a lying bar
// (across = rows), towards the left across a standing one.
void DrawControlProgressChunk(skinart::Canvas& canvas, bool rows)
{
    const int steps = rows ? canvas.height() : canvas.width();
    for (int i = 0; i < steps; ++i) {
        const int light = (steps - 1 - i) * 60 / (steps - 1);
        const COLORREF color =
            RGB(47 + (255 - 47) * light / 255, 111 + (255 - 111) * light / 255, 179 + (255 - 179) * light / 255);
        canvas.Fill(rows ? RECT{0, i, canvas.width(), i + 1} : RECT{i, 0, i + 1, canvas.height()}, color);
    }
    canvas.MakeOpaque();
}

constexpr COLORREF kControlHeaderFace = RGB(250, 250, 250);
constexpr COLORREF kControlHeaderLine = RGB(213, 213, 213);

// The header's strip: its face over a bottom line, 8 x 8.
void DrawControlHeaderBack(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 8, 7}, kControlHeaderFace);
    canvas.Fill(RECT{0, 7, 8, 8}, kControlHeaderLine);
    canvas.MakeOpaque();
}

// Three header items of 8 x 8 stacked (normal, hot, pressed): the face,
// a divider at the right and the bottom line.
void DrawControlHeaderItem(skinart::Canvas& canvas)
{
    const COLORREF faces[3] = {kControlHeaderFace, kControlHotFill, kControlPressedFill};
    for (int frame = 0; frame < 3; ++frame) {
        const int top = frame * 8;
        canvas.Fill(RECT{0, top, 8, top + 8}, faces[frame]);
        canvas.Fill(RECT{7, top + 1, 8, top + 7}, kControlHeaderLine);
        canvas.Fill(RECT{0, top + 7, 8, top + 8}, frame ? kControlAccent : kControlHeaderLine);
    }
    canvas.MakeOpaque();
}

constexpr int kDropDownWidth = 17;
constexpr int kDropDownHeight = 22;

// Four combo-box buttons of 17 x 22 stacked (normal, hot, pressed,
// disabled): the face with a divider at its left and a chevron.
void DrawControlDropDown(skinart::Canvas& canvas)
{
    const COLORREF faces[4] = {kControlFill, kControlHotFill, kControlPressedFill, kControlDisabledFill};
    for (int frame = 0; frame < 4; ++frame) {
        const int top = frame * kDropDownHeight;
        canvas.Fill(RECT{0, top, kDropDownWidth, top + kDropDownHeight}, faces[frame]);
        canvas.Fill(RECT{0, top + 3, 1, top + kDropDownHeight - 3},
                    frame == 3 ? kControlDisabledBorder : kControlBorder);
        const COLORREF glyph = frame == 3 ? kControlMarkDisabled : kControlMark;
        const int cx = kDropDownWidth / 2;
        const int cy = top + kDropDownHeight / 2 - 1;
        for (int thickness = 0; thickness < 2; ++thickness) {
            canvas.Line(POINT{cx - 4, cy - 2 + thickness}, POINT{cx, cy + 2 + thickness}, glyph);
            canvas.Line(POINT{cx, cy + 2 + thickness}, POINT{cx + 5, cy - 3 + thickness}, glyph);
        }
    }
    canvas.MakeOpaque();
}

// The tab pane: white inside a 1-pixel grey border, 8 x 8.
void DrawControlTabPane(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 8, 8}, kControlBorder);
    canvas.Fill(RECT{1, 1, 7, 7}, RGB(255, 255, 255));
    canvas.MakeOpaque();
}

// Five tabs of 12 x 12 stacked (normal, hot, selected, disabled, focused):
// a border on three sides, open at the bottom; the selected and focused
// ones white with a 2-pixel accent line on top.
void DrawControlTabItem(skinart::Canvas& canvas)
{
    const COLORREF faces[5] = {RGB(236, 236, 236), kControlHotFill, RGB(255, 255, 255), kControlDisabledFill,
                               RGB(255, 255, 255)};
    for (int frame = 0; frame < 5; ++frame) {
        const int top = frame * 12;
        canvas.Fill(RECT{0, top, 12, top + 12}, kControlBorder);
        canvas.Fill(RECT{1, top + 1, 11, top + 12}, faces[frame]);
        if (frame == 2 || frame == 4)
            canvas.Fill(RECT{0, top, 12, top + 2}, kControlAccent);
    }
    canvas.MakeOpaque();
}

// Up-down arrows: four faces of 8 x 8 stacked (normal, hot, pressed,
// disabled), a light face inside a 1-pixel border, and the arrows as
// glyphs centred on them: four frames of 7 x 4 (up, down) or 4 x 7 (left,
// right) in the mark colour, grey when disabled.
void DrawControlSpinFace(skinart::Canvas& canvas)
{
    for (int frame = 0; frame < 4; ++frame) {
        const int top = frame * 8;
        canvas.Fill(RECT{0, top, 8, top + 8}, frame == 0 ? kControlBorder : kControlLooks[frame].border);
        canvas.Fill(RECT{1, top + 1, 7, top + 7}, kControlLooks[frame].fill);
    }
    canvas.MakeOpaque();
}

enum class ControlArrow { kUp, kDown, kLeft, kRight };

void DrawControlSpinArrow(skinart::Canvas& canvas, ControlArrow arrow)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kControlKey);
    const bool lying = arrow == ControlArrow::kUp || arrow == ControlArrow::kDown;
    const int frameWidth = lying ? 7 : 4;
    const int frameHeight = lying ? 4 : 7;
    for (int frame = 0; frame < 4; ++frame) {
        const int top = frame * frameHeight;
        const COLORREF mark = frame == 3 ? kControlMarkDisabled : kControlMark;
        // Row i of the triangle (from its point) is 2i + 1 pixels long.
        for (int i = 0; i < 4; ++i) {
            switch (arrow) {
            case ControlArrow::kUp:
                canvas.Fill(RECT{3 - i, top + i, 4 + i, top + i + 1}, mark);
                break;
            case ControlArrow::kDown:
                canvas.Fill(RECT{3 - i, top + 3 - i, 4 + i, top + 4 - i}, mark);
                break;
            case ControlArrow::kLeft:
                canvas.Fill(RECT{i, top + 3 - i, i + 1, top + 4 + i}, mark);
                break;
            case ControlArrow::kRight:
                canvas.Fill(RECT{frameWidth - 1 - i, top + 3 - i, frameWidth - i, top + 4 + i}, mark);
                break;
            }
        }
    }
    canvas.KeyToTransparent(kControlKey);
}

// The track bar's channel: a light inside within a 1-pixel border, 8 x 4.
void DrawControlTrack(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kControlBorder);
    canvas.Fill(RECT{1, 1, canvas.width() - 1, canvas.height() - 1}, RGB(230, 230, 230));
    canvas.MakeOpaque();
}

constexpr int kThumbWidth = 11;
constexpr int kThumbLength = 19;

// Thumbs: five frames stacked (normal, hot, pressed, focused, disabled),
// 11 x 19 lying (19 x 11 standing); a plain rounded face, or one pointing
// towards the ticks with a 5-pixel point. Focused is the normal face in
// the accent's border.
enum class ControlThumb { kPlain, kBottom, kTop, kPlainVert, kLeft, kRight };

// An outline's edge, both ends included: straight or at 45 degrees.
void DrawControlEdge(skinart::Canvas& canvas, POINT from, POINT to, COLORREF color)
{
    const int dx = to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
    const int dy = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
    for (POINT p = from;; p.x += dx, p.y += dy) {
        canvas.Fill(RECT{p.x, p.y, p.x + 1, p.y + 1}, color);
        if ((dx == 0 || p.x == to.x) && (dy == 0 || p.y == to.y))
            break;
        if ((dx != 0 && p.x == to.x) || (dy != 0 && p.y == to.y))
            break;
    }
}

void DrawControlThumb(skinart::Canvas& canvas, ControlThumb shape)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kControlKey);
    const bool standing =
        shape == ControlThumb::kPlainVert || shape == ControlThumb::kLeft || shape == ControlThumb::kRight;
    const int w = standing ? kThumbLength : kThumbWidth;
    const int h = standing ? kThumbWidth : kThumbLength;
    const ControlLook looks[5] = {kControlLooks[0], kControlLooks[1], kControlLooks[2],
                                  ControlLook{kControlFill, kControlAccent}, kControlLooks[3]};
    for (int frame = 0; frame < 5; ++frame) {
        const int t = frame * h;
        const int b = t + h - 1;  // the last row
        std::vector<POINT> outline;
        switch (shape) {
        case ControlThumb::kPlain:
        case ControlThumb::kPlainVert:
            canvas.RoundRect(RECT{0, t, w, t + h}, 4, looks[frame].fill);
            canvas.Frame(RECT{0, t, w, t + h}, 4, looks[frame].border);
            continue;
        case ControlThumb::kBottom:
            outline = {{0, t}, {w - 1, t}, {w - 1, b - 5}, {w / 2, b}, {0, b - 5}};
            break;
        case ControlThumb::kTop:
            outline = {{w / 2, t}, {w - 1, t + 5}, {w - 1, b}, {0, b}, {0, t + 5}};
            break;
        case ControlThumb::kLeft:
            outline = {{0, t + h / 2}, {5, t}, {w - 1, t}, {w - 1, b}, {5, b}};
            break;
        case ControlThumb::kRight:
            outline = {{0, t}, {w - 6, t}, {w - 1, t + h / 2}, {w - 6, b}, {0, b}};
            break;
        }
        // The outline first, then what lies between a row's ends.
        for (size_t i = 0; i < outline.size(); ++i)
            DrawControlEdge(canvas, outline[i], outline[(i + 1) % outline.size()], looks[frame].border);
        constexpr uint32_t key = 0xFF00FFu;  // kControlKey as the pixels hold it
        for (int y = t; y <= b; ++y) {
            int first = w, last = -1;
            for (int x = 0; x < w; ++x) {
                if ((canvas.at(x, y) & 0xFFFFFFu) != key) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
            for (int x = first + 1; x < last; ++x)
                if ((canvas.at(x, y) & 0xFFFFFFu) == key)
                    canvas.Fill(RECT{x, y, x + 1, y + 1}, looks[frame].fill);
        }
    }
    canvas.KeyToTransparent(kControlKey);
}

// Toolbar buttons: six frames of 8 x 8 stacked (normal, hot, pressed,
// disabled, checked, hot and checked). Normal and disabled are the face
// alone, the others a tinted face in a 1-pixel accent border.
void DrawControlToolButton(skinart::Canvas& canvas)
{
    const COLORREF face = RGB(240, 240, 240);
    const ControlLook looks[6] = {
        {face, face}, {kControlHotFill, kControlAccent},     {kControlPressedFill, kControlAccent},
        {face, face}, {kControlPressedFill, kControlAccent}, {kControlHotFill, kControlAccent}};
    for (int frame = 0; frame < 6; ++frame) {
        const int top = frame * 8;
        canvas.Fill(RECT{0, top, 8, top + 8}, looks[frame].border);
        canvas.Fill(RECT{1, top + 1, 7, top + 7}, looks[frame].fill);
    }
    canvas.MakeOpaque();
}

// The split button's arrow: six frames of 5 x 3 (the toolbar's states), a
// small down-pointing triangle, grey when disabled.
void DrawControlToolArrow(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kControlKey);
    for (int frame = 0; frame < 6; ++frame) {
        const COLORREF mark = frame == 3 ? kControlMarkDisabled : kControlMark;
        for (int i = 0; i < 3; ++i)
            canvas.Fill(RECT{i, frame * 3 + i, 5 - i, frame * 3 + i + 1}, mark);
    }
    canvas.KeyToTransparent(kControlKey);
}

// The separator: a 1-pixel grey line down the middle of 8 x 8, 2 pixels
// short of either end, on the face.
void DrawControlToolSeparator(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 8, 8}, RGB(240, 240, 240));
    canvas.Fill(RECT{3, 2, 4, 6}, RGB(200, 200, 200));
    canvas.MakeOpaque();
}

const skinart::Registrar kControlSkinArt({
    {.set = "skin_default",
     .name = "pushbutton.png",
     .size = {kPushSide, 5 * kPushSide},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawControlPushButton},
    {.set = "skin_default", .name = "checkbox.png", .size = {kGlyphBox, 12 * kGlyphBox}, .draw = DrawControlCheckBox},
    {.set = "skin_default",
     .name = "radiobutton.png",
     .size = {kGlyphBox, 8 * kGlyphBox},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawControlRadioButton},
    {.set = "skin_default", .name = "progressbar.png", .size = {8, 8}, .draw = DrawControlProgressBar},
    {.set = "skin_default",
     .name = "progresschunk.png",
     .size = {8, 8},
     .draw = [](skinart::Canvas& canvas) { DrawControlProgressChunk(canvas, true); }},
    {.set = "skin_default",
     .name = "progresschunkvert.png",
     .size = {8, 8},
     .draw = [](skinart::Canvas& canvas) { DrawControlProgressChunk(canvas, false); }},
    {.set = "skin_default", .name = "headerback.png", .size = {8, 8}, .draw = DrawControlHeaderBack},
    {.set = "skin_default", .name = "headeritem.png", .size = {8, 24}, .draw = DrawControlHeaderItem},
    {.set = "skin_default",
     .name = "dropdownbutton.png",
     .size = {kDropDownWidth, 4 * kDropDownHeight},
     .draw = DrawControlDropDown},
    {.set = "skin_default", .name = "tabpane.png", .size = {8, 8}, .draw = DrawControlTabPane},
    {.set = "skin_default", .name = "tabitem.png", .size = {12, 60}, .draw = DrawControlTabItem},
    {.set = "skin_default", .name = "spinface.png", .size = {8, 32}, .draw = DrawControlSpinFace},
    {.set = "skin_default",
     .name = "spinup.png",
     .size = {7, 16},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlSpinArrow(canvas, ControlArrow::kUp); }},
    {.set = "skin_default",
     .name = "spindown.png",
     .size = {7, 16},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlSpinArrow(canvas, ControlArrow::kDown); }},
    {.set = "skin_default",
     .name = "spinleft.png",
     .size = {4, 28},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlSpinArrow(canvas, ControlArrow::kLeft); }},
    {.set = "skin_default",
     .name = "spinright.png",
     .size = {4, 28},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlSpinArrow(canvas, ControlArrow::kRight); }},
    {.set = "skin_default", .name = "trackbar.png", .size = {8, 4}, .draw = DrawControlTrack},
    {.set = "skin_default", .name = "trackbarvert.png", .size = {4, 8}, .draw = DrawControlTrack},
    {.set = "skin_default",
     .name = "thumb.png",
     .size = {kThumbWidth, 5 * kThumbLength},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlThumb(canvas, ControlThumb::kPlain); }},
    {.set = "skin_default",
     .name = "thumbbottom.png",
     .size = {kThumbWidth, 5 * kThumbLength},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlThumb(canvas, ControlThumb::kBottom); }},
    {.set = "skin_default",
     .name = "thumbtop.png",
     .size = {kThumbWidth, 5 * kThumbLength},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlThumb(canvas, ControlThumb::kTop); }},
    {.set = "skin_default",
     .name = "thumbvert.png",
     .size = {kThumbLength, 5 * kThumbWidth},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlThumb(canvas, ControlThumb::kPlainVert); }},
    {.set = "skin_default",
     .name = "thumbleft.png",
     .size = {kThumbLength, 5 * kThumbWidth},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlThumb(canvas, ControlThumb::kLeft); }},
    {.set = "skin_default",
     .name = "thumbright.png",
     .size = {kThumbLength, 5 * kThumbWidth},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawControlThumb(canvas, ControlThumb::kRight); }},
    {.set = "skin_default", .name = "toolbutton.png", .size = {8, 48}, .draw = DrawControlToolButton},
    {.set = "skin_default",
     .name = "toolarrow.png",
     .size = {5, 18},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawControlToolArrow},
    {.set = "skin_default", .name = "toolseparator.png", .size = {8, 8}, .draw = DrawControlToolSeparator},
});

}  // namespace
