// ui-gallery's skin-colors page: the toolkit's colour manager as it reads
// the layer's system colours. Left, its 63 colours as swatches labelled with
// their index and its ten gradients (light to dark); right, the same under
// a high-contrast colour set (black faces, white text); below, the
// gradients G0 to G9 of each theme forced in turn (none, the three Luna
// colours, Royale, Aero), one row each. Every label is in the test font,
// so the picture is the same on every machine.
#include "app/skin/draw/SKColorManager.h"
#include "gallery_page.h"
#include "win/bitmap.h"
#include "win/font.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace gallery {

namespace {

constexpr int kSwatchWidth = 32;
constexpr int kSwatchHeight = 18;
constexpr int kSwatchColumns = 9;
constexpr int kCellWidth = 36;
constexpr int kCellHeight = 32;
constexpr int kPanelWidth = kSwatchColumns * kCellWidth;
constexpr int kGradientHeight = 10;

void FillColor(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameColor(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawGradient(HDC dc, const RECT& rect, const CSKPaintManagerColorGradient& gradient)
{
    const COLORREF light = gradient.clrLight.GetColor();
    const COLORREF dark = gradient.clrDark.GetColor();
    auto vertex = [](LONG x, LONG y, COLORREF color) {
        return TRIVERTEX{x,
                         y,
                         COLOR16((color & 0xFF) << 8),
                         COLOR16(((color >> 8) & 0xFF) << 8),
                         COLOR16(((color >> 16) & 0xFF) << 8),
                         0};
    };
    TRIVERTEX vertices[2] = {vertex(rect.left, rect.top, light), vertex(rect.right, rect.bottom, dark)};
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
    FrameColor(dc, rect, RGB(64, 64, 64));
}

void Label(HDC dc, int x, int y, int width, const wchar_t* text, UINT align = DT_CENTER)
{
    RECT rect{x, y, x + width, y + 10};
    DrawTextW(dc, text, -1, &rect, align | DT_SINGLELINE | DT_NOPREFIX);
}

// One manager's colours and gradients, its top left at (x, y).
void DrawPanel(HDC dc, int x, int y, const CSKColorManager& colors)
{
    for (int index = 0; index < CSKColorManager::kColors; ++index) {
        const int left = x + (index % kSwatchColumns) * kCellWidth;
        const int top = y + (index / kSwatchColumns) * kCellHeight;
        RECT swatch{left, top, left + kSwatchWidth, top + kSwatchHeight};
        FillColor(dc, swatch, colors.GetColor(index));
        FrameColor(dc, swatch, RGB(64, 64, 64));
        wchar_t number[4];
        number[0] = wchar_t(L'0' + index / 10);
        number[1] = wchar_t(L'0' + index % 10);
        number[2] = 0;
        Label(dc, left, top + kSwatchHeight + 2, kSwatchWidth, index < 10 ? number + 1 : number);
    }
    const int gradientsTop = y + 7 * kCellHeight + 4;
    for (int g = 0; g < CSKColorManager::kGradients; ++g) {
        RECT bar{x, gradientsTop + g * (kGradientHeight + 2), x + kPanelWidth - 4,
                 gradientsTop + g * (kGradientHeight + 2) + kGradientHeight};
        DrawGradient(dc, bar, colors.GetGradient(g));
    }
}

COLORREF HighContrastColor(int index)
{
    switch (index) {
    case COLOR_BTNFACE:
    case COLOR_WINDOW:
    case COLOR_MENU:
        return RGB(0, 0, 0);
    case COLOR_BTNTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
        return RGB(26, 235, 255);
    case COLOR_GRAYTEXT:
        return RGB(63, 242, 63);
    default:
        return GetSysColor(index);
    }
}

void DrawColorsPage(HDC dc)
{
    const RECT all{0, 0, 680, 560};
    FillColor(dc, all, GetSysColor(COLOR_BTNFACE));
    HFONT font = CreateFontW(-8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tessel Box");
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));

    CSKColorManager standard;
    standard.SetForcedTheme(CSKColorManager::kNoTheme);
    DrawPanel(dc, 8, 8, standard);

    // The high-contrast panel on black, its labels white.
    CSKColorManager contrast;
    contrast.SetForcedTheme(CSKColorManager::kNoTheme);
    contrast.SetSysColorSource(&HighContrastColor);
    const RECT right{344, 0, 680, 372};
    FillColor(dc, right, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    DrawPanel(dc, 352, 8, contrast);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));

    // Each theme's gradients: the theme's number, then G0 to G9.
    CSKColorManager themed;
    const int top = 384;
    for (int theme = CSKColorManager::kNoTheme; theme <= CSKColorManager::kAero; ++theme) {
        themed.SetForcedTheme(theme);
        const int y = top + theme * 28;
        wchar_t number[2] = {wchar_t(L'0' + theme), 0};
        Label(dc, 8, y + 4, 16, number);
        for (int g = 0; g < CSKColorManager::kGradients; ++g) {
            RECT chip{32 + g * 64, y, 32 + g * 64 + 60, y + 20};
            DrawGradient(dc, chip, themed.GetGradient(g));
        }
    }

    SelectObject(dc, previous);
    DeleteObject(font);
}

const PageRegistrar kSkinColorsPage({
    .name = "skin-colors",
    .about = "the skin's colour manager: its 63 colours and ten gradients, in high contrast and by theme",
    .snapshot = {680, 560},
    .draw = [](HDC dc, const PageContext&) { DrawColorsPage(dc); },
});

}  // namespace

}  // namespace gallery
