// The markup drawer's page of ui-gallery: what its drawing helper draws.
//   effects: the seventeen fill styles, gradients (among them one of ten
//     pixels), a masked 24-bit picture and a 32-bit picture with alpha
//     through each effect, an icon, shadows of blur 3 and 15 with and
//     without the gradient flag, the frames of a strip, and frame
//     rectangles and lines in the line styles; labelled in the test font.
// The pictures are the folder's resources, drawn by tools/skinart (the set
// "htmlview"): bitmap 1 a strip of four 16 x 16 frames on magenta, bitmap 2
// a 48 x 48 picture on magenta, bitmap 3 a 48 x 48 picture with an alpha
// ramp, icon 4 a 32 x 32 icon.
#include <string>

#include "app/htmlview/DrawManager.h"
#include "gallery_page.h"
#include "win/font.h"
#include "win/resource.h"
#include "win/userdraw.h"

namespace {

constexpr COLORREF kPage = RGB(240, 240, 240);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBegin = RGB(30, 80, 180), kMiddle = RGB(250, 250, 250), kEnd = RGB(190, 50, 30);
constexpr COLORREF kShade = RGB(96, 96, 96);
constexpr int kStrip = 1, kMasked = 2, kAlpha = 3, kIcon = 4;

void Fill(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Label(HDC dc, int x, int y, const std::wstring& text)
{
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// Squares of two greys behind a picture, so that its transparent parts show.
void Checkers(HDC dc, int x, int y, int width, int height)
{
    for (int top = 0; top < height; top += 8)
        for (int left = 0; left < width; left += 8)
            Fill(dc, RECT{x + left, y + top, x + left + 8, y + top + 8},
                 ((left + top) / 8) % 2 ? RGB(200, 200, 200) : RGB(255, 255, 255));
}

struct Pictures {
    explicit Pictures(HINSTANCE resources)
    {
        auto bitmap = [&](int id) {
            return static_cast<HBITMAP>(
                LoadImageW(resources, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        };
        strip = bitmap(kStrip);
        masked = bitmap(kMasked);
        alpha = bitmap(kAlpha);
        icon = static_cast<HICON>(LoadImageW(resources, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 32, 32, 0));
    }
    ~Pictures()
    {
        for (HBITMAP bitmap : {strip, masked, alpha})
            if (bitmap)
                DeleteObject(bitmap);
        if (icon)
            DestroyIcon(icon);
    }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    HBITMAP strip = nullptr, masked = nullptr, alpha = nullptr;
    HICON icon = nullptr;
};

// Styles -1 to 15 as swatches, numbered; the textures first, so that the
// runtime's unseeded sequence gives them the same noise every run.
void FillStyles(CDrawManager& draw, HDC dc)
{
    Label(dc, 4, 4, L"Fill styles -1 to 15");
    auto swatch = [&](int style) {
        const int x = 4 + (style + 1) * 37;
        draw.FillEffect(dc, style, RECT{x, 16, x + 33, 49}, kBegin, kMiddle, kEnd, 12, 0);
        Label(dc, x, 52, std::to_wstring(style));
    };
    for (int style = kFillNoise; style <= kFillMetal; ++style)
        swatch(style);
    for (int style = kFillTransparent; style < kFillNoise; ++style)
        swatch(style);
}

void Gradients(CDrawManager& draw, HDC dc)
{
    Label(dc, 4, 68, L"Gradients");
    draw.FillGradient(dc, RECT{4, 80, 204, 100}, kBegin, kEnd, TRUE);
    draw.FillGradient(dc, RECT{4, 106, 204, 116}, kBegin, kEnd, FALSE);  // 10 pixels: ten bands
    draw.FillGradient(dc, RECT{212, 80, 236, 136}, kBegin, kEnd, FALSE);
    draw.FillGradient(dc, RECT{242, 80, 252, 136}, kEnd, kBegin, TRUE);  // 10 pixels across
    draw.FillGradient(dc, RECT{4, 122, 204, 136}, RGB(0, 0, 0), RGB(255, 255, 255), TRUE);
}

// The strip's four frames at their size and stretched to 32 x 32.
void StripFrames(CDrawManager& draw, HDC dc, HBITMAP strip)
{
    Label(dc, 280, 68, L"Strip frames");
    for (int frame = 0; frame < 4; ++frame) {
        draw.DrawStripFrame(dc, 280 + frame * 20, 88, 16, 16, strip, frame, 16, 16, TRUE, kMagenta, 0, FALSE, 0, 0, 0,
                            0, 0);
        draw.DrawStripFrame(dc, 370 + frame * 36, 80, 32, 32, strip, frame, 16, 16, TRUE, kMagenta, 0, FALSE, 0, 0, 0,
                            0, 0);
    }
}

// Each effect on the masked 24-bit picture (upper row) and on the picture
// with alpha (lower row), over checkers; the icon through the same effects.
void Effects(CDrawManager& draw, HDC dc, const Pictures& pictures)
{
    Label(dc, 4, 146, L"Effects 0 1 2 4 8 8000");
    const DWORD effects[] = {0, kEffectGrey, kEffectDarken, kEffectLighten, kEffectColor, kEffectInvert};
    for (int i = 0; i < 6; ++i) {
        const int x = 4 + i * 60;
        Checkers(dc, x, 160, 48, 48);
        draw.DrawBitmapWithEffects(dc, x, 160, 48, 48, pictures.masked, TRUE, kMagenta, effects[i], FALSE, 0, 0, 0, 0,
                                   RGB(40, 140, 60));
        Checkers(dc, x, 214, 48, 48);
        draw.DrawBitmapWithEffects(dc, x, 214, 48, 48, pictures.alpha, FALSE, 0, effects[i], FALSE, 0, 0, 0, 0,
                                   RGB(40, 140, 60));
        const int iconX = 380 + (i % 3) * 44, iconY = 160 + (i / 3) * 40;
        Checkers(dc, iconX, iconY, 32, 32);
        draw.DrawIconWithEffects(dc, iconX, iconY, 32, 32, pictures.icon, effects[i], FALSE, 0, 0, 0, 0,
                                 RGB(40, 140, 60));
    }
    Label(dc, 380, 242, L"Icon 48");
    draw.DrawIconWithEffects(dc, 440, 226, 48, 48, pictures.icon, 0, FALSE, 0, 0, 0, 0, 0);
}

// Hard (no gradient flag) and soft shadows of blur 3 and 15 under the
// masked picture, then under the picture with alpha and the icon.
void Shadows(CDrawManager& draw, HDC dc, const Pictures& pictures)
{
    Label(dc, 4, 278, L"Shadows 3 15, 3 15 soft");
    const struct {
        DWORD style;
        int blur;
    } shadows[] = {{kEffectShadow, 3}, {kEffectShadow, 15}, {kEffectSoftShadow, 3}, {kEffectSoftShadow, 15}};
    for (int i = 0; i < 4; ++i)
        draw.DrawBitmapWithEffects(dc, 4 + i * 70, 292, 48, 48, pictures.masked, TRUE, kMagenta, shadows[i].style, TRUE,
                                   6, 6, shadows[i].blur, shadows[i].blur, kShade);
    draw.DrawBitmapWithEffects(dc, 284, 292, 48, 48, pictures.alpha, FALSE, 0, kEffectSoftShadow, TRUE, 6, 6, 15, 15,
                               kShade);
    draw.DrawIconWithEffects(dc, 354, 292, 32, 32, pictures.icon, kEffectSoftShadow, TRUE, 4, 4, 7, 7, kShade);
    draw.DrawIconWithEffects(dc, 404, 292, 32, 32, pictures.icon, kEffectShadow, TRUE, 4, 4, 7, 7, kShade);
    // Shadow room without a shadow: the picture moves by the offset.
    draw.DrawIconWithEffects(dc, 454, 292, 32, 32, pictures.icon, 0, TRUE, 4, 4, 0, 0, kShade);
}

// Frame rectangles in styles 1 to 6 (width 1, and 2 for the double one at
// the end), then lines across and down in styles 1 to 6.
void FramesAndLines(CDrawManager& draw, HDC dc)
{
    Label(dc, 4, 356, L"Frames and lines 1-6");
    for (int style = kLineSolid; style <= kLineDouble; ++style) {
        const int x = 4 + (style - 1) * 70;
        draw.DrawFrameRect(dc, RECT{x, 370, x + 60, 410}, RGB(40, 40, 160), RGB(200, 60, 60), style, 1);
        Label(dc, x + 26, 386, std::to_wstring(style));
    }
    draw.DrawFrameRect(dc, RECT{424, 370, 484, 410}, RGB(40, 40, 160), RGB(200, 60, 60), kLineDouble, 2);
    for (int style = kLineSolid; style <= kLineDouble; ++style) {
        const int y = 424 + (style - 1) * 12;
        Label(dc, 4, y - 4, std::to_wstring(style));
        draw.DrawStyledLine(dc, 20, y, 320, y, RGB(20, 20, 20), style, 1);
        const int x = 340 + (style - 1) * 16;
        draw.DrawStyledLine(dc, x, 420, x, 490, RGB(20, 20, 20), style, 1);
    }
    draw.DrawStyledLine(dc, 450, 420, 510, 480, RGB(160, 30, 30), kLineDouble, 1);
}

void DrawEffects(HDC dc, const gallery::PageContext& context)
{
    Fill(dc, RECT{0, 0, 640, 500}, kPage);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tessel Box");
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    CDrawManager draw;
    FillStyles(draw, dc);
    const Pictures pictures(context.resources);
    Gradients(draw, dc);
    StripFrames(draw, dc, pictures.strip);
    Effects(draw, dc, pictures);
    Shadows(draw, dc, pictures);
    FramesAndLines(draw, dc);
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

const gallery::PageRegistrar kEffectsPage({
    .name = "effects",
    .about = "the markup drawer's fill styles, gradients, picture effects, shadows, strip frames and lines",
    .snapshot = {640, 500},
    .draw = DrawEffects,
    .resources = TESSEL_GALLERY_RESOURCES,
});

}  // namespace
