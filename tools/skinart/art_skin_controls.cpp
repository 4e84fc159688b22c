// The default skin's control pictures, in the set "skin_default" beside the
// frame's and scroll bar's (art_skin_default.cpp): push buttons, check
// boxes and radio buttons in the same flat light look, the calm blue accent
// for hot, pressed and defaulted looks and for the check marks; the
// progress bar's track and its accent bar; the header's strip and items;
// the combo box's drop-down button; the tab control's pane and tabs.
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
});

}  // namespace
