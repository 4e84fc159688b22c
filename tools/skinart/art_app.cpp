// TesselApp's pictures (app/resources): the program's icon, a printer with a
// download arrow, at 16 and 32 pixels; the wizard's Next and Finish button
// faces; the pages' banner, lower strip, the maker's monogram, the welcome
// picture (a printer receiving firmware) and the result icons. All in the
// default skin's blue and greys.
#include <algorithm>

#include "skinart.h"

namespace {

constexpr COLORREF kAppKey = RGB(255, 0, 255);
constexpr COLORREF kAppBody = RGB(72, 80, 92);
constexpr COLORREF kAppBodyEdge = RGB(40, 44, 52);
constexpr COLORREF kAppPaper = RGB(255, 255, 255);
constexpr COLORREF kAppPaperEdge = RGB(150, 150, 150);
constexpr COLORREF kAppLight = RGB(120, 220, 120);
constexpr COLORREF kAppArrow = RGB(0, 120, 215);
constexpr COLORREF kAppArrowEdge = RGB(0, 84, 153);

// The icon on a grid of 16 units; unit pixels a unit.
void DrawProgramIcon(skinart::Canvas& canvas, int unit)
{
    auto box = [unit](int left, int top, int right, int bottom) {
        return RECT{left * unit, top * unit, right * unit, bottom * unit};
    };
    canvas.Fill(box(0, 0, 16, 16), kAppKey);
    // The sheet going in at the top, the body, the sheet coming out.
    canvas.Fill(box(3, 1, 11, 6), kAppPaper);
    canvas.Frame(box(3, 1, 11, 6), 0, kAppPaperEdge);
    canvas.RoundRect(box(0, 5, 14, 12), 2 * unit, kAppBody);
    canvas.Frame(box(0, 5, 14, 12), 2 * unit, kAppBodyEdge);
    canvas.Fill(box(11, 7, 12, 8), kAppLight);
    canvas.Fill(box(3, 10, 11, 15), kAppPaper);
    canvas.Frame(box(3, 10, 11, 15), 0, kAppPaperEdge);
    // The download arrow, bottom right, over the body.
    canvas.Fill(box(11, 6, 14, 11), kAppArrow);
    canvas.Polygon({{9 * unit, 11 * unit}, {16 * unit, 11 * unit}, {unit * 25 / 2, unit * 31 / 2}}, kAppArrow);
    canvas.Line({11 * unit, 6 * unit}, {11 * unit, 11 * unit}, kAppArrowEdge);
    canvas.Line({14 * unit - 1, 6 * unit}, {14 * unit - 1, 11 * unit}, kAppArrowEdge);
    canvas.Line({11 * unit, 6 * unit}, {14 * unit, 6 * unit}, kAppArrowEdge);
    canvas.KeyToTransparent(kAppKey);
}

// The wizard's sizes in pixels with the dialog font at 96 dpi: a page's
// width, the Next button once the sheet and the welcome page have grown it,
// the welcome page's markers 1121 and 1120.
constexpr int kAppPageWidth = 627;
constexpr SIZE kAppButton = {95, 26};
constexpr SIZE kAppMonogram = {86, 30};
constexpr SIZE kAppWelcome = {255, 188};

constexpr COLORREF kAppFace = RGB(240, 240, 240);
constexpr COLORREF kAppFaceBorder = RGB(218, 218, 218);
constexpr COLORREF kAppAccent = RGB(47, 111, 179);
constexpr COLORREF kAppAccentDark = RGB(31, 78, 130);
constexpr COLORREF kAppHotFill = RGB(229, 239, 250);
constexpr COLORREF kAppPressedFill = RGB(204, 224, 245);
constexpr COLORREF kAppWarning = RGB(245, 190, 40);
constexpr COLORREF kAppWarningEdge = RGB(190, 135, 0);
constexpr COLORREF kAppError = RGB(205, 50, 50);
constexpr COLORREF kAppSuccess = RGB(60, 150, 70);

// A button face without text: a rounded box of fill and border.
void DrawWizardButton(skinart::Canvas& canvas, COLORREF fill, COLORREF border)
{
    const RECT box{0, 0, canvas.width(), canvas.height()};
    canvas.Fill(box, kAppKey);
    canvas.RoundRect(box, 6, fill);
    canvas.Frame(box, 6, border);
    canvas.KeyToTransparent(kAppKey);
}

// The banner: white going into a light blue at the top, an accent line
// above the 11 rows that are cut when it is drawn.
void DrawWelcomeBanner(skinart::Canvas& canvas)
{
    const int height = canvas.height();
    for (int y = 0; y < height; ++y) {
        const int shade = 232 + (255 - 232) * y / (height - 1);
        const COLORREF row = RGB(shade, std::min(255, shade + 8), 255);
        canvas.Fill(RECT{0, y, canvas.width(), y + 1}, row);
    }
    canvas.Fill(RECT{0, height - 13, canvas.width(), height - 11}, kAppAccent);
}

// The lower strip: the face grey under an accent line.
void DrawLowerFrame(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, canvas.width(), canvas.height()}, kAppFace);
    canvas.Fill(RECT{0, 0, canvas.width(), 2}, kAppAccent);
    canvas.Fill(RECT{0, 2, canvas.width(), 3}, kAppFaceBorder);
}

// The maker's monogram: an "H" of bars in a rounded accent box.
void DrawMakerMonogram(skinart::Canvas& canvas)
{
    const int w = canvas.width(), h = canvas.height();
    canvas.Fill(RECT{0, 0, w, h}, kAppKey);
    canvas.RoundRect(RECT{0, 0, w, h}, h / 3, kAppAccent);
    const int bar = std::max(3, h / 6), top = h / 5, bottom = h - h / 5;
    const int left = w / 2 - h / 3, right = w / 2 + h / 3;
    canvas.Fill(RECT{left, top, left + bar, bottom}, kAppPaper);
    canvas.Fill(RECT{right - bar, top, right, bottom}, kAppPaper);
    canvas.Fill(RECT{left, h / 2 - bar / 2, right, h / 2 - bar / 2 + bar}, kAppPaper);
    // A light stroke either side, as a mark's underline.
    canvas.Fill(RECT{h / 4, h - 4, left - 4, h - 2}, kAppHotFill);
    canvas.Fill(RECT{right + 4, h - 4, w - h / 4, h - 2}, kAppHotFill);
    canvas.KeyToTransparent(kAppKey);
}

// A printer receiving firmware: a chip above it with a dotted stream and an
// arrow into the paper slot; flat shapes on white.
void DrawWelcomePrinter(skinart::Canvas& canvas)
{
    const int w = canvas.width(), h = canvas.height();
    canvas.Fill(RECT{0, 0, w, h}, kAppPaper);
    // The chip: a square with pins.
    const int chip = h / 5, cx = w / 2, cy = h / 7;
    const RECT chipBox{cx - chip / 2, cy - chip / 2 + 4, cx + chip / 2, cy + chip / 2 + 4};
    for (int i = 1; i < 4; ++i) {
        const int x = chipBox.left + (chipBox.right - chipBox.left) * i / 4;
        canvas.Fill(RECT{x - 1, chipBox.top - 5, x + 2, chipBox.bottom + 5}, kAppFaceBorder);
        const int y = chipBox.top + (chipBox.bottom - chipBox.top) * i / 4;
        canvas.Fill(RECT{chipBox.left - 5, y - 1, chipBox.right + 5, y + 2}, kAppFaceBorder);
    }
    canvas.RoundRect(chipBox, 4, kAppAccentDark);
    canvas.Fill(RECT{chipBox.left + 5, chipBox.top + 5, chipBox.right - 5, chipBox.bottom - 5}, kAppAccent);
    // The stream of dots and the arrow down to the printer.
    const int streamTop = chipBox.bottom + 8, arrowTop = h * 2 / 5;
    for (int y = streamTop; y < arrowTop - 4; y += 8)
        canvas.Ellipse(RECT{cx - 3, y, cx + 3, y + 6}, kAppAccent);
    canvas.Polygon({{cx - 12, arrowTop}, {cx + 12, arrowTop}, {cx, arrowTop + 14}}, kAppAccent);
    // The printer: paper going in, the body, the tray and a light.
    const int bodyTop = h / 2 + 6, bodyBottom = h - h / 8;
    canvas.Fill(RECT{w / 4 + 10, bodyTop - 18, w * 3 / 4 - 10, bodyTop + 4}, kAppPaper);
    canvas.Frame(RECT{w / 4 + 10, bodyTop - 18, w * 3 / 4 - 10, bodyTop + 4}, 0, kAppFaceBorder);
    canvas.RoundRect(RECT{w / 8, bodyTop, w * 7 / 8, bodyBottom}, 12, kAppBody);
    canvas.Fill(RECT{w / 8 + 8, bodyTop + 8, w * 7 / 8 - 8, bodyTop + 14}, kAppBodyEdge);
    canvas.Ellipse(RECT{w * 7 / 8 - 24, bodyBottom - 22, w * 7 / 8 - 12, bodyBottom - 10}, kAppLight);
    canvas.Fill(RECT{w / 4, bodyBottom, w * 3 / 4, h - 4}, kAppFace);
    canvas.Frame(RECT{w / 4, bodyBottom - 1, w * 3 / 4, h - 4}, 0, kAppFaceBorder);
}

// A warning: a yellow triangle with a dark "!" of a bar and a dot.
void DrawWarningIcon(skinart::Canvas& canvas)
{
    const int s = canvas.width();
    canvas.Fill(RECT{0, 0, s, s}, kAppKey);
    canvas.Polygon({{s / 2, 1}, {s - 1, s - 2}, {0, s - 2}}, kAppWarningEdge);
    canvas.Polygon({{s / 2, 4}, {s - 4, s - 4}, {3, s - 4}}, kAppWarning);
    const int bar = std::max(2, s / 10);
    canvas.Fill(RECT{s / 2 - bar / 2, s * 3 / 10, s / 2 - bar / 2 + bar, s * 13 / 20}, kAppBodyEdge);
    canvas.Fill(RECT{s / 2 - bar / 2, s * 15 / 20, s / 2 - bar / 2 + bar, s * 15 / 20 + bar}, kAppBodyEdge);
    canvas.KeyToTransparent(kAppKey);
}

// A round icon of one colour with a white cross or tick.
void DrawRoundIcon(skinart::Canvas& canvas, COLORREF fill, bool tick)
{
    const int s = canvas.width();
    canvas.Fill(RECT{0, 0, s, s}, kAppKey);
    canvas.Ellipse(RECT{1, 1, s - 1, s - 1}, fill);
    const int t = s / 10;
    if (tick) {
        canvas.Polygon({{s / 4, s / 2},
                        {s / 4 + t, s / 2 - t},
                        {s * 7 / 16, s * 5 / 8 - t},
                        {s * 3 / 4 - t, s / 4},
                        {s * 3 / 4, s / 4 + t},
                        {s * 7 / 16, s * 5 / 8 + t / 2}},
                       kAppPaper);
    } else {
        canvas.Polygon({{s / 3 - t / 2, s / 3 + t / 2},
                        {s / 3 + t / 2, s / 3 - t / 2},
                        {s * 2 / 3 + t / 2, s * 2 / 3 - t / 2},
                        {s * 2 / 3 - t / 2, s * 2 / 3 + t / 2}},
                       kAppPaper);
        canvas.Polygon({{s * 2 / 3 - t / 2, s / 3 - t / 2},
                        {s * 2 / 3 + t / 2, s / 3 + t / 2},
                        {s / 3 + t / 2, s * 2 / 3 + t / 2},
                        {s / 3 - t / 2, s * 2 / 3 - t / 2}},
                       kAppPaper);
    }
    canvas.KeyToTransparent(kAppKey);
}

// The device-list page's refresh button (20 x 15 dialog units): a circular
// arrow on a rounded face.
constexpr SIZE kAppRefreshButton = {25, 24};

void DrawRefreshButton(skinart::Canvas& canvas, COLORREF face, COLORREF border, COLORREF arrow)
{
    const int w = canvas.width();
    const int h = canvas.height();
    canvas.Fill(RECT{0, 0, w, h}, kAppPaper);
    canvas.RoundRect(RECT{0, 0, w, h}, 5, face);
    canvas.Frame(RECT{0, 0, w, h}, 5, border);
    // The ring: a disc of the arrow's colour with the face inside.
    const int cx = w / 2, cy = h / 2, outer = 8, inner = 5;
    canvas.Ellipse(RECT{cx - outer, cy - outer, cx + outer + 1, cy + outer + 1}, arrow);
    canvas.Ellipse(RECT{cx - inner, cy - inner, cx + inner + 1, cy + inner + 1}, face);
    // The gap at the upper right, where the arrow's head points into it.
    canvas.Polygon({{cx, cy}, {cx + outer + 1, cy - outer - 1}, {cx + outer + 1, cy}}, face);
    canvas.Polygon({{cx + 2, cy - outer - 3}, {cx + outer + 2, cy - 2}, {cx + 2, cy - 2}}, arrow);
}

// The update page's list icons (16 x 16 on the list's white): a red cross,
// a green tick, an amber dash.
void DrawListCross(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 16, 16}, kAppPaper);
    canvas.Polygon({{3, 5}, {5, 3}, {13, 11}, {11, 13}}, kAppError);
    canvas.Polygon({{11, 3}, {13, 5}, {5, 13}, {3, 11}}, kAppError);
}

void DrawListTick(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 16, 16}, kAppPaper);
    canvas.Polygon({{2, 8}, {4, 6}, {7, 9}, {12, 3}, {14, 5}, {7, 13}}, kAppSuccess);
}

void DrawListDash(skinart::Canvas& canvas)
{
    canvas.Fill(RECT{0, 0, 16, 16}, kAppPaper);
    canvas.Fill(RECT{3, 7, 13, 10}, kAppWarningEdge);
}

// The waiting animation (32 x 32 on white): eight dots on a ring, three
// lit ones a quarter turn further in each frame; frame 0 is the blank.
void DrawWaitingFrame(skinart::Canvas& canvas, int frame)
{
    canvas.Fill(RECT{0, 0, 32, 32}, kAppPaper);
    if (frame == 0)
        return;
    static const POINT dots[8] = {{16, 5}, {24, 8}, {27, 16}, {24, 24}, {16, 27}, {8, 24}, {5, 16}, {8, 8}};
    const int lead = (frame - 1) * 2;
    for (int i = 0; i < 8; ++i) {
        const int behind = (lead - i + 8) % 8;
        const COLORREF color = behind == 0   ? kAppAccentDark
                               : behind == 1 ? kAppAccent
                               : behind == 2 ? kAppArrow
                                             : kAppFaceBorder;
        const int r = behind <= 2 ? 3 : 2;
        canvas.Ellipse(RECT{dots[i].x - r, dots[i].y - r, dots[i].x + r + 1, dots[i].y + r + 1}, color);
    }
}

// The small finish icon (32 x 32): a green disc with a white tick on white.
void DrawSmallFinish(skinart::Canvas& canvas)
{
    DrawRoundIcon(canvas, kAppSuccess, true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((canvas.at(x, y) >> 24) == 0)
                canvas.at(x, y) = 0xFFFFFFFF;
}

const skinart::Registrar kAppArt({
    {.set = "app",
     .name = "refresh_normal.png",
     .size = kAppRefreshButton,
     .draw = [](skinart::Canvas& canvas) { DrawRefreshButton(canvas, kAppFace, kAppFaceBorder, kAppAccent); }},
    {.set = "app",
     .name = "refresh_hover.png",
     .size = kAppRefreshButton,
     .draw = [](skinart::Canvas& canvas) { DrawRefreshButton(canvas, kAppHotFill, kAppAccent, kAppAccent); }},
    {.set = "app",
     .name = "refresh_pressed.png",
     .size = kAppRefreshButton,
     .draw =
         [](skinart::Canvas& canvas) { DrawRefreshButton(canvas, kAppPressedFill, kAppAccentDark, kAppAccentDark); }},
    {.set = "app",
     .name = "refresh_disabled.png",
     .size = kAppRefreshButton,
     .draw = [](skinart::Canvas& canvas) { DrawRefreshButton(canvas, kAppFace, kAppFaceBorder, kAppFaceBorder); }},
    {.set = "app",
     .name = "wizard_button_normal.png",
     .size = kAppButton,
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawWizardButton(canvas, kAppHotFill, kAppAccent); }},
    {.set = "app",
     .name = "wizard_button_pressed.png",
     .size = kAppButton,
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawWizardButton(canvas, kAppPressedFill, kAppAccentDark); }},
    {.set = "app",
     .name = "wizard_button_hover.png",
     .size = kAppButton,
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawWizardButton(canvas, kAppPaper, kAppAccent); }},
    {.set = "app",
     .name = "wizard_button_disabled.png",
     .size = kAppButton,
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawWizardButton(canvas, kAppFace, kAppFaceBorder); }},
    {.set = "app", .name = "welcome_banner.png", .size = {kAppPageWidth, 60}, .draw = DrawWelcomeBanner},
    {.set = "app", .name = "lower_frame.png", .size = {kAppPageWidth, 12}, .draw = DrawLowerFrame},
    {.set = "app",
     .name = "maker_monogram.png",
     .size = kAppMonogram,
     .alpha = skinart::Alpha::Straight,
     .draw = DrawMakerMonogram},
    {.set = "app", .name = "welcome_printer.png", .size = kAppWelcome, .draw = DrawWelcomePrinter},
    {.set = "app",
     .name = "warning_small.png",
     .size = {32, 32},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawWarningIcon},
    {.set = "app",
     .name = "warning_large.png",
     .size = {64, 64},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawWarningIcon},
    {.set = "app",
     .name = "finish_icon.png",
     .size = {64, 64},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawRoundIcon(canvas, kAppSuccess, true); }},
    {.set = "app",
     .name = "error_icon.png",
     .size = {64, 64},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawRoundIcon(canvas, kAppError, false); }},
    {.set = "app",
     .name = "program_icon_16.png",
     .size = {16, 16},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawProgramIcon(canvas, 1); }},
    {.set = "app",
     .name = "program_icon_32.png",
     .size = {32, 32},
     .alpha = skinart::Alpha::Straight,
     .draw = [](skinart::Canvas& canvas) { DrawProgramIcon(canvas, 2); }},
    {.set = "app", .name = "update_failure.png", .size = {16, 16}, .draw = DrawListCross},
    {.set = "app", .name = "update_success.png", .size = {16, 16}, .draw = DrawListTick},
    {.set = "app", .name = "update_skipped.png", .size = {16, 16}, .draw = DrawListDash},
    {.set = "app",
     .name = "waiting_1.png",
     .size = {32, 32},
     .draw = [](skinart::Canvas& canvas) { DrawWaitingFrame(canvas, 1); }},
    {.set = "app",
     .name = "waiting_2.png",
     .size = {32, 32},
     .draw = [](skinart::Canvas& canvas) { DrawWaitingFrame(canvas, 2); }},
    {.set = "app",
     .name = "waiting_3.png",
     .size = {32, 32},
     .draw = [](skinart::Canvas& canvas) { DrawWaitingFrame(canvas, 3); }},
    {.set = "app",
     .name = "waiting_4.png",
     .size = {32, 32},
     .draw = [](skinart::Canvas& canvas) { DrawWaitingFrame(canvas, 4); }},
    {.set = "app",
     .name = "waiting_blank.png",
     .size = {32, 32},
     .draw = [](skinart::Canvas& canvas) { DrawWaitingFrame(canvas, 0); }},
    {.set = "app",
     .name = "finish_icon_small.png",
     .size = {32, 32},
     .alpha = skinart::Alpha::Straight,
     .draw = DrawSmallFinish},
});

}  // namespace
