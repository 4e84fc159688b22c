// ui-gallery's skin-images page: the toolkit's drawing and image services.
// Top, gradients split by factor (0.25, 0.5, 0.75; horizontal and
// vertical); then HSL ramps (hue, saturation, luminance on the 0-240
// scale); then one PNG with alpha (skinart's orb.png, from the page's
// resources) blended over a checkerboard, mirrored, cut into three,
// flattened on a colour, tinted and greyed; last, a stripe inverted by the
// drag tracker's own halftone inversion. Labels are in the test font
// ("--real-font" draws them in the real one, to look at).
#include "app/skin/draw/SKColorManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/image/SKImageBitmaps.h"
#include "gallery_page.h"
#include "win/bitmap.h"
#include "win/font.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace gallery {

namespace {

constexpr int kImagesWidth = 560;
constexpr int kImagesHeight = 264;
constexpr int kOrbSide = 48;

void ImagesFill(HDC dc, const RECT& rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void ImagesLabel(HDC dc, int x, int y, const wchar_t* text)
{
    RECT rect{x, y, x + 400, y + 14};
    DrawTextW(dc, text, -1, &rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

// Cells of 6 pixels, white and light grey.
void Checkerboard(HDC dc, const RECT& rect)
{
    for (int y = rect.top; y < rect.bottom; y += 6) {
        for (int x = rect.left; x < rect.right; x += 6) {
            const bool dark = ((x - rect.left) / 6 + (y - rect.top) / 6) % 2 == 1;
            ImagesFill(dc, RECT{x, y, std::min<int>(x + 6, rect.right), std::min<int>(y + 6, rect.bottom)},
                       dark ? RGB(200, 200, 200) : RGB(255, 255, 255));
        }
    }
}

// A premultiplied picture blended at (x, y) over a checkerboard.
void BlendOnChecks(CDC* dc, HBITMAP premultiplied, int x, int y)
{
    BITMAP info{};
    GetObjectW(premultiplied, sizeof(info), &info);
    Checkerboard(dc->m_hDC, RECT{x, y, x + info.bmWidth, y + std::abs(info.bmHeight)});
    CSKImageManager::BlendBitmapArea(dc, premultiplied, x, y, info.bmWidth, std::abs(info.bmHeight), 0, 0);
}

void DrawGradientRows(CDC* dc, int top)
{
    const float factors[] = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; ++i) {
        CSKPaintManagerColorGradient gradient;
        gradient.SetStandardValue(RGB(255, 255, 255), RGB(20, 60, 140), factors[i]);
        const CRect bar(8, top + 14 + i * 18, 248, top + 28 + i * 18);
        CSKDrawHelpers::GradientFillByFactor(dc, &bar, gradient, TRUE);
        const CRect column(264 + i * 28, top + 14, 284 + i * 28, top + 64);
        CSKDrawHelpers::GradientFillByFactor(dc, &column, gradient, FALSE);
    }
}

void DrawHslRamps(HDC dc, int top)
{
    for (int i = 0; i < 240; ++i) {
        const DWORD hue = CSKDrawHelpers::HSLPackedToRGB(DWORD(i) | 240u << 8 | 120u << 16);
        const DWORD saturation = CSKDrawHelpers::HSLPackedToRGB(160u | DWORD(i) << 8 | 120u << 16);
        const DWORD luminance = CSKDrawHelpers::HSLPackedToRGB(160u | 240u << 8 | DWORD(i) << 16);
        ImagesFill(dc, RECT{8 + i, top + 14, 9 + i, top + 26}, hue);
        ImagesFill(dc, RECT{8 + i, top + 28, 9 + i, top + 40}, saturation);
        ImagesFill(dc, RECT{8 + i, top + 42, 9 + i, top + 54}, luminance);
    }
}

void DrawOrbRow(CDC* dc, HINSTANCE resources, int top)
{
    BOOL alpha = FALSE;
    HBITMAP straight = resources ? ReadImageResource(resources, L"ORB", &alpha) : nullptr;
    if (!straight)
        return;
    DWORD flag = 0xFFFFFFFF;
    HBITMAP premultiplied = MakePremultipliedCopy(straight, &flag);
    const int y = top + 14;
    // Blended, mirrored, and cut into three with gaps of 4.
    BlendOnChecks(dc, premultiplied, 8, y);
    if (HBITMAP mirrored = MirrorAlphaRows(premultiplied)) {
        BlendOnChecks(dc, mirrored, 64, y);
        DeleteObject(mirrored);
    }
    HBITMAP parts[3] = {};
    if (CutAlphaStrip(premultiplied, 3, parts)) {
        for (int i = 0; i < 3; ++i) {
            BlendOnChecks(dc, parts[i], 120 + i * 20, y);
            DeleteObject(parts[i]);
        }
    }
    // Flattened on a cream colour: a 24-bit picture, copied.
    if (HBITMAP flat = FlattenAlphaBitmap(straight, RGB(250, 235, 200))) {
        HDC memory = CreateCompatibleDC(dc->m_hDC);
        HGDIOBJ old = SelectObject(memory, flat);
        BitBlt(dc->m_hDC, 192, y, kOrbSide, kOrbSide, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(flat);
    }
    // Tinted from dark red to light yellow, and greyed, over checks.
    BlendOnChecks(dc, premultiplied, 248, y);
    CSKImageManager::TintDcArea(dc, CRect(248, y, 248 + kOrbSide, y + kOrbSide), RGB(255, 240, 160), RGB(120, 0, 0));
    BlendOnChecks(dc, premultiplied, 304, y);
    CSKImageManager::GreyDcArea(dc, CRect(304, y, 304 + kOrbSide, y + kOrbSide));
    DeleteObject(premultiplied);
    DeleteObject(straight);
}

// Three colour bands, the middle of them inverted as the drag tracker
// inverts its bar: the halftone brush with a pattern-invert blit.
void DrawHalftoneStripe(CDC* dc, int top)
{
    const COLORREF bands[] = {RGB(40, 100, 180), RGB(235, 130, 30), RGB(60, 160, 70)};
    for (int i = 0; i < 3; ++i)
        ImagesFill(dc->m_hDC, RECT{8 + i * 120, top + 14, 128 + i * 120, top + 38}, bands[i]);
    DragRectTracker::InvertTrackerRect(dc->m_hDC, CRect(68, top + 20, 308, top + 32), FALSE);
}

void DrawImagesPage(HDC target, const PageContext& context)
{
    const bool realFont = !context.options.empty();
    CDC* dc = CDC::FromHandle(target);
    ImagesFill(target, RECT{0, 0, kImagesWidth, kImagesHeight}, GetSysColor(COLOR_BTNFACE));
    HFONT font = CreateFontW(realFont ? -11 : -8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             realFont ? L"Segoe UI" : L"Tessel Box");
    HGDIOBJ previousFont = SelectObject(target, font);
    SetBkMode(target, TRANSPARENT);
    SetTextColor(target, GetSysColor(COLOR_BTNTEXT));

    ImagesLabel(target, 8, 4, L"Gradients by factor 0.25 0.5 0.75");
    DrawGradientRows(dc, 4);
    ImagesLabel(target, 8, 80, L"Hue, saturation, luminance");
    DrawHslRamps(target, 80);
    ImagesLabel(target, 8, 144, L"Blended, mirrored, cut, flattened, tinted, greyed");
    DrawOrbRow(dc, context.resources, 144);
    ImagesLabel(target, 8, 216, L"Halftone inversion");
    DrawHalftoneStripe(dc, 216);

    SelectObject(target, previousFont);
    DeleteObject(font);
    AfxUnlockTempMaps();
}

const PageRegistrar kSkinImagesPage({
    .name = "skin-images",
    .about = "the skin's drawing and image services: gradients, HSL ramps, a PNG with alpha blended, mirrored, cut, "
             "flattened, tinted and greyed, a halftone inversion",
    .snapshot = {kImagesWidth, kImagesHeight},
    .draw = [](HDC dc, const PageContext& context) { DrawImagesPage(dc, context); },
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--real-font]",
    .takes =
        [](const std::vector<std::string>& options) {
            return options.empty() || (options.size() == 1 && options[0] == "--real-font");
        },
});

}  // namespace

}  // namespace gallery
