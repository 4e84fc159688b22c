// TesselApp's pictures (app/resources): the program's icon, a printer with a
// download arrow, at 16 and 32 pixels, in the default skin's blue and greys.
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

const skinart::Registrar kAppArt({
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
});

}  // namespace
