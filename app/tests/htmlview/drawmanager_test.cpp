#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/htmlview/DrawManager.h"
#include "tessel/gdi.h"
#include "testing/canvas.h"

using tessel::platform::GdiObjectCount;

namespace {

const COLORREF kMagenta = RGB(255, 0, 255);

// A DIB section of 24 or 32 bits, rows top-down, from 0xAARRGGBB pixels.
HBITMAP Picture(int width, int height, int bits, const std::vector<uint32_t>& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
    void* bits_ = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    auto* rows = static_cast<uint8_t*>(bits_);
    const int rowBytes = (width * bits + 31) / 32 * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            uint8_t* at = rows + y * rowBytes + x * bits / 8;
            for (int i = 0; i < bits / 8; ++i)
                at[i] = static_cast<uint8_t>(p >> (8 * i));
        }
    return bitmap;
}

// The pixels (0xAARRGGBB) of a 32-bit bottom-up section, top row first.
std::vector<uint32_t> Pixels(HBITMAP section)
{
    DIBSECTION info{};
    if (GetObjectW(section, sizeof(info), &info) != sizeof(info) || info.dsBm.bmBitsPixel != 32)
        return {};
    const auto* bits = static_cast<const uint32_t*>(info.dsBm.bmBits);
    std::vector<uint32_t> pixels;
    for (int y = info.dsBm.bmHeight - 1; y >= 0; --y)
        for (int x = 0; x < info.dsBm.bmWidth; ++x)
            pixels.push_back(bits[y * info.dsBm.bmWidth + x]);
    return pixels;
}

// A row of a canvas as '#' (the colour) and '.' (anything else).
std::string Marks(const Canvas& canvas, int y, uint32_t color)
{
    std::string marks;
    for (uint32_t pixel : canvas.Row(y))
        marks += pixel == color ? '#' : '.';
    return marks;
}

std::string Repeat(const std::string& pattern, size_t length)
{
    std::string result;
    while (result.size() < length)
        result += pattern;
    return result.substr(0, length);
}

}  // namespace

TEST(DrawManager, ColourOperations)
{
    struct Case {
        const char* what;
        DWORD result, expected;
    } cases[] = {
        {"grey of a pixel's red", CDrawManager::LumaOfPixel(0xFF0000), 0x4C4C4C},   // 0.299 x 255 = 76.2
        {"grey of a pixel's blue", CDrawManager::LumaOfPixel(0x0000FF), 0x1D1D1D},  // 0.114 x 255 = 29.1
        {"grey of a COLORREF's red", CDrawManager::LumaOfColorRef(RGB(255, 0, 0)), 0x4C4C4C},
        {"grey of white is white", CDrawManager::LumaOfPixel(0xFFFFFFFF), 0xFFFFFF},
        {"invert, top byte 0", CDrawManager::InvertColor(0xFF123456), 0xEDCBA9},
        {"darken 0.75", CDrawManager::DarkenColor(0x80C864, 0.75), 0x60964B},
        {"darken 1 keeps", CDrawManager::DarkenColor(0x80C864, 1.0), 0x80C864},
        {"darken below 0 keeps", CDrawManager::DarkenColor(0x80C864, -0.5), 0x80C864},
        {"lighten 0.25, capped", CDrawManager::LightenColor(0x80C8F0, 0.25), 0xA0FAFF},
        {"lighten 0 keeps", CDrawManager::LightenColor(0x80C8F0, 0.0), 0x80C8F0},
        {"lighten above 1 keeps", CDrawManager::LightenColor(0x80C8F0, 1.5), 0x80C8F0},
        {"mix", CDrawManager::MixColors(0xFF0000, 0.4, 0x00FF64, 0.6), 0x66993C},
        {"mix of equals stays whole", CDrawManager::MixColors(0xFFFFFF, 0.4, 0xFFFFFF, 0.6), 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

// 64 bands, each a solid fill; a 10-pixel gradient has ten bands of one
// row, and the first colour's band 0 is not among them.
TEST(DrawManager, GradientsFillTheirNonEmptyBands)
{
    const COLORREF first = RGB(255, 0, 64), last = RGB(0, 255, 192);
    auto band = [&](int i) { return Rgb(RGB((255 * (64 - i)) >> 6, (255 * i) >> 6, (64 * (64 - i) + 192 * i) >> 6)); };
    CDrawManager draw;
    Canvas vertical(3, 10, 0x00ABCDEF);
    draw.FillGradient(vertical.dc(), RECT{0, 0, 3, 10}, first, last, FALSE);
    const int bands[] = {6, 12, 19, 25, 31, 38, 44, 51, 57, 63};
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(vertical.Row(y), std::vector<uint32_t>(3, band(bands[y]))) << "row " << y;

    Canvas horizontal(130, 2, 0x00ABCDEF);
    draw.FillGradient(horizontal.dc(), RECT{1, 0, 129, 2}, first, last, TRUE);
    EXPECT_EQ(horizontal.at(0, 0) & 0xFFFFFF, 0xABCDEFu);
    EXPECT_EQ(horizontal.at(1, 1) & 0xFFFFFF, Rgb(first));
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(horizontal.at(1 + 2 * i, 0) & 0xFFFFFF, band(i)) << "band " << i;
        EXPECT_EQ(horizontal.at(2 + 2 * i, 1) & 0xFFFFFF, band(i)) << "band " << i;
    }
    EXPECT_EQ(horizontal.at(129, 0) & 0xFFFFFF, 0xABCDEFu);
}

TEST(DrawManager, FillStylesSolidAndGradients)
{
    const COLORREF begin = RGB(250, 0, 0), middle = RGB(0, 250, 0), end = RGB(0, 0, 250);
    struct Case {
        int style;
        int x, y;
        COLORREF expected;
    } cases[] = {
        {-1, 0, 0, begin},
        {-1, 19, 7, begin},  // transparent fills solid
        {0, 10, 4, begin},
        {16, 5, 5, begin},  // solid, and beyond the styles
        // The first pixel takes the first band that is not empty: band 3 of
        // 20 pixels, 6 of 10, 7 of 8, 15 of 4; the last pixel band 63.
        {1, 0, 3, RGB(238, 0, 11)},
        {1, 19, 3, RGB(3, 0, 246)},  // begin to end across
        {2, 5, 0, RGB(222, 0, 27)},
        {2, 5, 7, RGB(3, 0, 246)},  // and down
        {3, 0, 3, RGB(226, 0, 23)},
        {3, 10, 3, RGB(23, 0, 226)},  // the right half from end back to begin
        {3, 19, 3, RGB(246, 0, 3)},   //
        {4, 3, 0, RGB(191, 0, 58)},
        {4, 3, 4, RGB(58, 0, 191)},  //
        {5, 0, 2, RGB(226, 23, 0)},
        {5, 10, 2, RGB(0, 226, 23)},  // begin to middle, middle to end
        {6, 2, 0, RGB(191, 58, 0)},
        {6, 2, 4, RGB(0, 191, 58)},  //
    };
    CDrawManager draw;
    for (const Case& c : cases) {
        Canvas canvas(20, 8, 0x00ABCDEF);
        draw.FillEffect(canvas.dc(), c.style, RECT{0, 0, 20, 8}, begin, middle, end, 0, 0);
        EXPECT_EQ(canvas.at(c.x, c.y) & 0xFFFFFF, Rgb(c.expected))
            << "style " << c.style << " at " << c.x << "," << c.y;
    }
}

// Effects in their order (grey, 0.75, 1.25, fixed colour, then invert),
// each keeping the pixel's alpha; masked pixels (the mask colour with alpha
// 0) become 0 before the inversion. Any non-zero alpha marks the picture
// as an alpha picture.
TEST(DrawManager, EffectBitmaps)
{
    HBITMAP deep = Picture(3, 1, 24, {0xC86432, 0xFF00FF, 0x0A141E});
    HBITMAP alpha = Picture(3, 1, 32, {0x80C86432, 0x00FF00FF, 0xFFFF00FF});
    struct Case {
        HBITMAP bitmap;
        DWORD effects;
        std::vector<uint32_t> expected;
        int hasAlpha;
    } cases[] = {
        {deep, 0, {0xC86432, 0, 0x0A141E}, 0},
        {deep, kEffectGrey, {0x7C7C7C, 0, 0x121212}, 0},     // 0.299, 0.587, 0.114
        {deep, kEffectDarken, {0x964B25, 0, 0x070F16}, 0},   // x 0.75
        {deep, kEffectLighten, {0xFA7D3E, 0, 0x0C1925}, 0},  // x 1.25
        {deep, kEffectDarken | kEffectLighten, {0xBB5D2E, 0, 0x08121B}, 0},
        {deep, kEffectColor, {0x030201, 0, 0x030201}, 0},
        {deep, kEffectInvert, {0x379BCD, 0xFFFFFF, 0xF5EBE1}, 0},
        {deep, kEffectGrey | kEffectInvert, {0x838383, 0xFFFFFF, 0xEDEDED}, 0},
        {alpha, kEffectDarken, {0x80964B25, 0, 0xFFBF00BF}, 1},  // masked only with alpha 0
        {alpha, kEffectColor | kEffectInvert, {0x80FCFDFE, 0xFFFFFF, 0xFFFCFDFE}, 1},
    };
    CDrawManager draw;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effects " << c.effects << (c.bitmap == deep ? " 24-bit" : " 32-bit"));
        draw.hasAlpha = 0;
        HBITMAP made = draw.MakeEffectBitmap(c.bitmap, 3, 1, c.effects, TRUE, kMagenta, RGB(3, 2, 1));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Pixels(made), c.expected);
        EXPECT_EQ(draw.hasAlpha, c.hasAlpha);
        DeleteObject(made);
    }
    EXPECT_EQ(draw.MakeEffectBitmap(nullptr, 3, 1, 0, FALSE, 0, 0), nullptr);
    DeleteObject(deep);
    DeleteObject(alpha);
}

// A picture without alpha goes through its mask (the mask colour shows the
// background) and paints; one with any non-zero alpha is blended by it.
TEST(DrawManager, PicturesDrawThroughMaskOrAlpha)
{
    const uint32_t blue = 0x0000FF;
    struct Case {
        const char* what;
        int bits;
        std::vector<uint32_t> pixels;
        int width;  // drawn width (stretched from 3)
        std::vector<uint32_t> row;
        int hasAlpha;
    } cases[] = {
        {"24-bit masked", 24, {0xC86432, 0xFF00FF, 0x0A141E}, 3, {blue, 0xC86432, blue, 0x0A141E, blue, blue, blue}, 0},
        {"24-bit stretched",
         24,
         {0xC86432, 0xFF00FF, 0x0A141E},
         6,
         {blue, 0xC86432, 0xC86432, blue, blue, 0x0A141E, 0x0A141E},
         0},
        {"32-bit without alpha",
         32,
         {0x00C86432, 0x00FF00FF, 0x000A141E},
         3,
         {blue, 0xC86432, blue, 0x0A141E, blue, blue, blue},
         0},
        // 255 and 0 take the picture and the background; 102 is 0.4 of the
        // way: 0.4 x 0xFF0000 + 0.6 x 0x0000FF.
        {"32-bit alpha",
         32,
         {0xFF00FF00, 0x00FF00FF, 0x66FF0000},
         3,
         {blue, 0x00FF00, blue, 0x660099, blue, blue, blue},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HBITMAP picture = Picture(3, 1, c.bits, c.pixels);
        Canvas canvas(7, 3, blue);
        CDrawManager draw;
        draw.DrawBitmapWithEffects(canvas.dc(), 1, 1, c.width, 1, picture, TRUE, kMagenta, 0, FALSE, 0, 0, 0, 0, 0);
        EXPECT_EQ(canvas.Row(1), c.row);
        EXPECT_EQ(canvas.Row(0), std::vector<uint32_t>(7, blue));
        EXPECT_EQ(draw.hasAlpha, c.hasAlpha);
        DeleteObject(picture);
    }
}

// The soft shadow of a picture: the mask shrinks by half the blur on each
// side and the 7 x 7 box blur spreads it back, so the darkest value (the
// shadow colour's blue byte / 255) lies only where the whole box is inside
// the shrunk picture, and the shadow fades to none at its blurred edge.
TEST(DrawManager, SoftShadowIsDarkestInsideAndFadesOut)
{
    const COLORREF shade = RGB(64, 64, 64);
    CDrawManager draw;
    HBITMAP mask = Picture(24, 24, 32, std::vector<uint32_t>(24 * 24, 0x404040));
    std::vector<double> factors(24 * 24);
    ASSERT_TRUE(draw.BuildShadowFactors(24, 24, mask, TRUE, 7, 7, factors.data()));
    DeleteObject(mask);
    // The factors follow the rows of a bottom-up section; the mask shrinks
    // to (3, 3) - (20, 20) of the area, the blur reaches 3 pixels further.
    const double darkest = 64 / 255.0;
    for (int row = 0; row < 24; ++row)
        for (int x = 0; x < 24; ++x) {
            const int y = 23 - row;
            const bool inside = x >= 6 && x <= 16 && y >= 6 && y <= 16;
            const bool beyond = x == 23 || y == 23;
            const double f = factors[row * 24 + x];
            EXPECT_EQ(f == darkest, inside) << x << "," << y << ": " << f;
            EXPECT_EQ(f == 1.0, beyond) << x << "," << y << ": " << f;
            EXPECT_GE(f, darkest);
        }
    for (int x = 0; x < 6; ++x)
        EXPECT_GT(factors[11 * 24 + x], factors[11 * 24 + x + 1]) << "fading towards the edge at " << x;
    for (int x = 17; x < 23; ++x)
        EXPECT_LT(factors[11 * 24 + x], factors[11 * 24 + x + 1]) << "fading towards the edge at " << x;
    EXPECT_GT(factors[11 * 24], 0.85);

    // A blur of 0 (or less) is a blur of 1: no kernel of 0 pixels.
    {
        const std::vector<DWORD> pixels = {0, 51, 255, 102};
        for (int kernel : {0, -3}) {
            std::vector<double> zero(4), one(4);
            CDrawManager::BoxBlurFactors(2, 2, pixels.data(), kernel, kernel, zero.data());
            CDrawManager::BoxBlurFactors(2, 2, pixels.data(), 1, 1, one.data());
            EXPECT_EQ(zero, one) << "kernel " << kernel;
            EXPECT_EQ(one, (std::vector<double>{0.0, 0.2, 1.0, 0.4}));
        }
        HBITMAP small = Picture(4, 4, 32, std::vector<uint32_t>(16, 0x404040));
        Canvas zero(8, 8, 0xFFFFFF), one(8, 8, 0xFFFFFF);
        draw.DrawShadow(zero.dc(), 2, 2, 4, 4, small, TRUE, 0, 0);
        draw.DrawShadow(one.dc(), 2, 2, 4, 4, small, TRUE, 1, 1);
        EXPECT_EQ(zero.Colors(), one.Colors());
        EXPECT_EQ(zero.at(2, 2) & 0xFFFFFF, 0x404040u);
        DeleteObject(small);
    }

    // Drawn: a red picture at (4, 4), its shadow at (8, 8) beneath it.
    struct Case {
        DWORD style;
        std::vector<uint32_t> right;  // row 15, x = 27 to 32
    } cases[] = {
        {kEffectSoftShadow, {0xFF0000, 0xADADAD, 0xC8C8C8, 0xE3E3E3, 0xFFFFFF, 0xFFFFFF}},
        {kEffectShadow, {0xFF0000, 0x404040, 0x404040, 0x404040, 0x404040, 0xFFFFFF}},
        {0, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFFFFFF}},  // no shadow: the picture moves
    };
    HBITMAP red = Picture(24, 24, 24, std::vector<uint32_t>(24 * 24, 0xFF0000));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        Canvas canvas(40, 40, 0xFFFFFF);
        draw.DrawBitmapWithEffects(canvas.dc(), 4, 4, 24, 24, red, FALSE, 0, c.style, TRUE, 4, 4, 7, 7, shade);
        std::vector<uint32_t> row = canvas.Row(15);
        EXPECT_EQ(std::vector<uint32_t>(row.begin() + 27, row.begin() + 33), c.right);
        EXPECT_EQ(canvas.at(4, 4) & 0xFFFFFF, c.style ? 0xFF0000u : 0xFFFFFFu);
    }
    DeleteObject(red);
}

// Double frames and lines are two lines 2 x width apart; the other styles
// draw the pen's pattern (dash 18 on 6 off, dot 3 on 3 off, dash-dot
// 9 6 3 6, dash-dot-dot 9 3 3 3 3 3); style 0, unknown styles and a width
// of 0 draw nothing.
TEST(DrawManager, FramesAndLineStyles)
{
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    CDrawManager draw;
    {
        Canvas canvas(24, 24, 0xFFFFFF);
        draw.DrawFrameRect(canvas.dc(), RECT{2, 2, 20, 20}, red, blue, kLineDouble, 1);
        std::string middleRow, middleColumn;
        for (int i = 0; i < 24; ++i) {
            auto mark = [](uint32_t p) {
                return p == 0xFF0000 ? 'r' : p == 0x0000FF ? 'b' : p == 0xFFFFFF ? '.' : '?';
            };
            middleRow += mark(canvas.at(i, 10) & 0xFFFFFF);
            middleColumn += mark(canvas.at(10, i) & 0xFFFFFF);
        }
        EXPECT_EQ(middleRow, "..r.r.............b.b...");
        EXPECT_EQ(middleColumn, "..r.r.............b.b...");
    }
    {
        Canvas canvas(24, 24, 0xFFFFFF);
        draw.DrawFrameRect(canvas.dc(), RECT{2, 2, 20, 20}, red, blue, kLineSolid, 1);
        EXPECT_EQ(canvas.at(2, 2) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(canvas.at(20, 2) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(canvas.at(20, 20) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(canvas.at(2, 20) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(canvas.at(3, 3) & 0xFFFFFF, 0xFFFFFFu);
    }
    {
        Canvas canvas(24, 24, 0xFFFFFF);
        draw.DrawStyledLine(canvas.dc(), 2, 5, 20, 5, red, kLineDouble, 1);
        draw.DrawStyledLine(canvas.dc(), 5, 10, 5, 20, blue, kLineDouble, 1);
        EXPECT_EQ(Marks(canvas, 5, 0xFF0000), "..##################....");
        EXPECT_EQ(Marks(canvas, 6, 0xFF0000), std::string(24, '.'));
        EXPECT_EQ(Marks(canvas, 7, 0xFF0000), "..##################....");
        EXPECT_EQ(Marks(canvas, 15, 0x0000FF), ".....#.#................");
    }
    struct Case {
        int style, width;
        std::string pattern;
    } cases[] = {
        {kLineSolid, 1, "#"},
        {kLineDash, 1, "##################......"},
        {kLineDot, 1, "###..."},
        {kLineDashDot, 1, "#########......###......"},
        {kLineDashDotDot, 1, "#########...###...###..."},
        {kLineNone, 1, "."},
        {7, 1, "."},
        {kLineSolid, 0, "."},
    };
    for (const Case& c : cases) {
        Canvas canvas(48, 1, 0xFFFFFF);
        SetBkMode(canvas.dc(), TRANSPARENT);
        draw.DrawStyledLine(canvas.dc(), 0, 0, 48, 0, RGB(0, 0, 0), c.style, c.width);
        EXPECT_EQ(Marks(canvas, 0, 0), Repeat(c.pattern, 48)) << "style " << c.style << " width " << c.width;
    }
}

// Every texture style at sizes down to one pixel draws without a fault
// (the hard bump's and the metal's divisors stay at least 1), the metal
// texture too at 40,000 pixels wide; the indices stay in the styles'
// ranges: with granularity g the noise adds -g to g.
TEST(DrawManager, TexturesStayInTheirRanges)
{
    CDrawManager draw;
    for (int style = kFillNoise; style <= kFillMetal; ++style)
        for (SIZE size : {SIZE{1, 1}, SIZE{5, 1}, SIZE{1, 5}, SIZE{7, 3}}) {
            draw.RenderTexture(RECT{0, 0, size.cx, size.cy}, style, 16, 0, 0, 0, 0);
            EXPECT_EQ(draw.texture.Width(), size.cx);
        }
    draw.RenderTexture(RECT{0, 0, 40000, 3}, kFillMetal, 0, 0, RGB(200, 200, 200), RGB(128, 128, 128), RGB(40, 40, 40));
    EXPECT_EQ(draw.texture.Width(), 40000);
    draw.RenderTexture(RECT{0, 0, 3, 40000}, kFillMetal, 0, 0, RGB(200, 200, 200), RGB(128, 128, 128), RGB(40, 40, 40));
    EXPECT_EQ(draw.texture.Height(), 40000);

    // The palette runs from end (0) through middle (128) to begin (255).
    draw.RenderTexture(RECT{0, 0, 4, 4}, kFillNoise, 0, 0, RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200));
    const RGBQUAD* palette = draw.texture.Info()->bmiColors;
    EXPECT_EQ(palette[0].rgbBlue, 200);
    EXPECT_EQ(palette[127].rgbGreen, 198);  // 127 of 128 steps to middle
    EXPECT_EQ(palette[128].rgbGreen, 198);  // the first step from middle to begin
    EXPECT_EQ(palette[128].rgbRed, 1);
    EXPECT_EQ(palette[255].rgbRed, 200);

    const int W = 64, H = 48;
    for (int g : {8, 16}) {
        // At these granularities rand / t - g lies in -g .. g, and no index wraps.
        const int u = 255 - 2 * g, v = u / 2;
        // The index without its noise, where the style has one that simple.
        auto base = [&](int style, int x, int y) -> int {
            switch (style) {
            case kFillNoise:
                return 128;
            case kFillDiagShade:
                return g + v * y / H + v * (W - x) / W;
            case kFillHShade:
                return g + u * y / H;
            case kFillVShade:
                return g + (W - x) * u / W;
            default:
                return -1;
            }
        };
        for (int style = kFillNoise; style <= kFillMetal; ++style) {
            SCOPED_TRACE(testing::Message() << "style " << style << " granularity " << g);
            draw.RenderTexture(RECT{0, 0, W, H}, style, g, 0, 0, 0, 0);
            ASSERT_EQ(draw.texture.BitsPerPixel(), 8);
            const BYTE* bits = draw.texture.PixelBits();
            int lowest = 255, highest = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const int index = bits[y * draw.texture.RowBytes() + x];
                    lowest = std::min(lowest, index);
                    highest = std::max(highest, index);
                    const int b = base(style, x, y);
                    if (b >= 0) {
                        EXPECT_GE(index, b - g) << x << "," << y;
                        EXPECT_LE(index, b + g) << x << "," << y;
                    }
                }
            if (style == kFillMetal) {
                const int k = (u - 40) / 2;  // strokes of 0 to 40, two shades of k, the noise
                EXPECT_LE(highest, 40 + 2 * k + 2 * g);
            }
            if (style == kFillSoftBump) {
                EXPECT_GE(lowest, 0);
                EXPECT_LE(highest, 255);
                EXPECT_GE(lowest, 0);
            }
            EXPECT_LT(lowest, highest) << "a texture is not flat";
        }
    }
}

// Icons: a copy at their own size, a resized one otherwise, drawn through
// their mask; effect 8 paints the colour where the mask shows the icon.
// Frames of a strip: left to right, nothing past the last.
TEST(DrawManager, IconsAndStripFrames)
{
    // A 4 x 4 icon: its left half opaque green, its right half transparent.
    HBITMAP color = Picture(4, 4, 32, std::vector<uint32_t>(16, 0x00008000));
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, mask);
        PatBlt(dc, 0, 0, 4, 4, WHITENESS);
        PatBlt(dc, 0, 0, 2, 4, BLACKNESS);
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    ICONINFO info{TRUE, 2, 2, mask, color};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    DeleteObject(color);
    DeleteObject(mask);
    EXPECT_EQ(CDrawManager::GetIconSize(icon).cx, 4);
    EXPECT_EQ(CDrawManager::GetIconSize(nullptr).cx, 0);

    HICON larger = CDrawManager::ResizeIcon(icon, 8, 6);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(CDrawManager::GetIconSize(larger).cx, 8);
    EXPECT_EQ(CDrawManager::GetIconSize(larger).cy, 6);
    DestroyIcon(larger);

    CDrawManager draw;
    struct Case {
        int width;
        DWORD style;
        std::string row;
    } cases[] = {
        {4, 0, ".gg..."},
        {8, 0, ".gggg....."},
        {4, kEffectColor, ".rr..."},
        {4, kEffectInvert, ".mm..."},
    };
    for (const Case& c : cases) {
        Canvas canvas(c.width + 2, 8, 0xFFFFFF);
        draw.DrawIconWithEffects(canvas.dc(), 1, 1, c.width, 4, icon, c.style, FALSE, 0, 0, 0, 0, RGB(255, 0, 0));
        std::string row;
        for (uint32_t p : canvas.Row(2))
            row += p == 0x008000 ? 'g' : p == 0xFF0000 ? 'r' : p == 0xFF7FFF ? 'm' : p == 0xFFFFFF ? '.' : '?';
        EXPECT_EQ(row, c.row) << "width " << c.width << " style " << c.style;
    }
    DestroyIcon(icon);

    HBITMAP strip = Picture(8, 2, 24,
                            {0x111111, 0x111111, 0x222222, 0x222222, 0x333333, 0x333333, 0x444444, 0x444444, 0x111111,
                             0x111111, 0x222222, 0x222222, 0x333333, 0x333333, 0x444444, 0x444444});
    for (int index : {0, 2, 3, 4, -1}) {
        Canvas canvas(4, 4, 0xFFFFFF);
        draw.DrawStripFrame(canvas.dc(), 1, 1, 2, 2, strip, index, 2, 2, FALSE, 0, 0, FALSE, 0, 0, 0, 0, 0);
        const uint32_t expected = index >= 0 && index < 4 ? 0x111111u * (index + 1) : 0xFFFFFFu;
        EXPECT_EQ(canvas.at(2, 2) & 0xFFFFFF, expected) << "frame " << index;
    }
    DeleteObject(strip);
}

// Tiles clip at the area's edges; a constant opacity mixes source and
// destination; AlphaBlt mixes by each source pixel's alpha.
TEST(DrawManager, TileBlendAndAlphaBlits)
{
    Canvas source(2, 1, 0);
    source.at(0, 0) = 0x00FF0000;
    source.at(1, 0) = 0x800000FF;
    CDrawManager draw;

    Canvas tiled(7, 2, 0xFFFFFF);
    draw.TileBlt(tiled.dc(), 0, 0, 5, 1, source.dc(), 0, 0, 2, 1);
    EXPECT_EQ(tiled.Row(0),
              (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000, 0xFFFFFF, 0xFFFFFF}));
    EXPECT_EQ(tiled.Row(1), std::vector<uint32_t>(7, 0xFFFFFF));

    Canvas blended(2, 1, 0x00FFFFFF);
    draw.BlendBlt(blended.dc(), 0, 0, 2, 1, source.dc(), 0, 0, 40);
    EXPECT_EQ(blended.Row(0), (std::vector<uint32_t>{0xFF9999, 0x9999FF}));
    draw.BlendBlt(blended.dc(), 0, 0, 2, 1, source.dc(), 0, 0, 100);
    EXPECT_EQ(blended.Row(0), (std::vector<uint32_t>{0xFF0000, 0x0000FF}));

    Canvas alpha(2, 1, 0x00FFFFFF);
    draw.AlphaBlt(alpha.dc(), 0, 0, 2, 1, source.dc(), 0, 0);
    EXPECT_EQ(alpha.Row(0), (std::vector<uint32_t>{0xFFFFFF, 0x7F7FFF}));  // alpha 0, then 128 / 255
}

// What the helper makes for a drawing it releases again.
TEST(DrawManager, DrawingLeavesNoObjectsBehind)
{
    HBITMAP picture = Picture(8, 8, 24, std::vector<uint32_t>(64, 0x336699));
    Canvas canvas(40, 40, 0xFFFFFF);
    const size_t before = GdiObjectCount();
    {
        CDrawManager draw;
        draw.FillEffect(canvas.dc(), kFillMetal, RECT{0, 0, 16, 16}, 0, 0, 0, 4, 0);
        draw.FillEffect(canvas.dc(), kFill3HGradient, RECT{0, 0, 16, 16}, 0, 0, 0, 4, 0);
        draw.DrawBitmapWithEffects(canvas.dc(), 2, 2, 12, 12, picture, TRUE, 0, kEffectSoftShadow | kEffectGrey, TRUE,
                                   3, 3, 5, 5, RGB(80, 80, 80));
        draw.DrawStripFrame(canvas.dc(), 2, 2, 4, 4, picture, 1, 4, 4, FALSE, 0, kEffectShadow, TRUE, 1, 1, 1, 1, 0);
        draw.DrawFrameRect(canvas.dc(), RECT{1, 1, 30, 30}, 0, 0xFF, kLineDouble, 2);
        draw.BlendBlt(canvas.dc(), 0, 0, 8, 8, canvas.dc(), 8, 8, 50);
    }
    EXPECT_EQ(GdiObjectCount(), before);
    DeleteObject(picture);
}
