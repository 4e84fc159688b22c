// ScoutDlg's notice pop-up (set "scout"): the balloon behind the notice in
// the three row colours it stands on, the close button's four crosses and
// the warning and error icons, all on the balloon's inner colour.
#include "skinart.h"

namespace {

constexpr COLORREF kNoticeInner = RGB(249, 249, 249);
constexpr COLORREF kNoticeBorder = RGB(190, 196, 204);
constexpr COLORREF kNoticeRed = RGB(204, 51, 51);
constexpr COLORREF kNoticeAmber = RGB(242, 170, 38);
constexpr COLORREF kNoticeDark = RGB(91, 91, 91);
constexpr COLORREF kNoticeWhite = RGB(255, 255, 255);

// 333 x 81: the row's colour outside, a rounded balloon of the inner
// colour from y 8 with a one-pixel border, and its pointer notch near the
// top left (tip at (30, 0)).
void DrawBalloon(skinart::Canvas& canvas, COLORREF outside)
{
    canvas.Fill(RECT{0, 0, 333, 81}, outside);
    canvas.RoundRect(RECT{0, 8, 333, 81}, 10, kNoticeBorder);
    canvas.RoundRect(RECT{1, 9, 332, 80}, 8, kNoticeInner);
    canvas.Polygon({{20, 9}, {30, 0}, {40, 9}}, kNoticeBorder);
    canvas.Polygon({{22, 10}, {30, 2}, {38, 10}}, kNoticeInner);
}

// 40 x 10: four 10 x 10 close crosses: grey (normal), dark blue (pressed),
// light blue (hover) and light grey (disabled).
void DrawCloseCrosses(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 40, 10}, kNoticeInner);
    const COLORREF colours[4] = {RGB(128, 128, 128), RGB(0, 51, 153), RGB(51, 153, 255), RGB(200, 200, 200)};
    for (int frame = 0; frame < 4; ++frame) {
        const int x = frame * 10;
        for (int i = 1; i < 9; ++i) {
            canvas.Fill(RECT{x + i, i, x + i + 1, i + 1}, colours[frame]);
            canvas.Fill(RECT{x + 9 - i, i, x + 10 - i, i + 1}, colours[frame]);
        }
    }
}

// 40 x 40: an amber triangle with a dark exclamation mark.
void DrawNoticeWarning(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 40, 40}, kNoticeInner);
    canvas.Polygon({{19, 2}, {21, 2}, {38, 36}, {2, 36}}, kNoticeAmber);
    canvas.Fill(RECT{18, 12, 22, 26}, kNoticeDark);
    canvas.Fill(RECT{18, 29, 22, 33}, kNoticeDark);
}

// 48 x 48: a red disc with a white cross.
void DrawNoticeError(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 48, 48}, kNoticeInner);
    canvas.Ellipse(RECT{2, 2, 46, 46}, kNoticeRed);
    for (int i = 0; i < 18; ++i) {
        canvas.Fill(RECT{14 + i, 14 + i, 17 + i, 17 + i}, kNoticeWhite);
        canvas.Fill(RECT{31 - i, 14 + i, 34 - i, 17 + i}, kNoticeWhite);
    }
}

const skinart::Registrar kScoutNoticeArt({
    {.set = "scout",
     .name = "notice_odd.png",
     .size = {333, 81},
     .draw = [](auto& c) { DrawBalloon(c, RGB(245, 245, 245)); }},
    {.set = "scout",
     .name = "notice_selected.png",
     .size = {333, 81},
     .draw = [](auto& c) { DrawBalloon(c, RGB(214, 227, 235)); }},
    {.set = "scout",
     .name = "notice_even.png",
     .size = {333, 81},
     .draw = [](auto& c) { DrawBalloon(c, RGB(255, 255, 255)); }},
    {.set = "scout", .name = "notice_close.png", .size = {40, 10}, .draw = DrawCloseCrosses},
    {.set = "scout", .name = "notice_warning.png", .size = {40, 40}, .draw = DrawNoticeWarning},
    {.set = "scout", .name = "notice_error.png", .size = {48, 48}, .draw = DrawNoticeError},
});

}  // namespace
