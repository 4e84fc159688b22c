// CDrawManager: colour operations, sizes, gradients and the fill styles,
// blits, and frames and lines. The pictures with effects and the shadows
// are in DrawManagerEffects.cpp.
#include "app/htmlview/DrawManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "app/htmlview/DrawSections.h"
#include "win/region.h"
#include "win/userdraw.h"

namespace {

using htmlview_draw::Section32;

// A channel computed in floating point, truncated: a value that is whole in
// exact arithmetic (white's grey, 255 mixed with 255) stays whole.
int Truncate(double value)
{
    return static_cast<int>(value + 1e-9);
}

DWORD Channels(int c0, int c1, int c2)
{
    // Puts c0 in the low byte: that is red in a COLORREF, and blue in a 0xRRGGBB pixel.
    return static_cast<DWORD>(c0) | (static_cast<DWORD>(c1) << 8) | (static_cast<DWORD>(c2) << 16);
}

// The pseudo-random numbers of the textures: the runtime's own sequence,
// which nothing seeds, uniform on 0 to 32767.
int Random()
{
    static_assert(RAND_MAX >= 32767, "the runtime's rand gives at least 15 bits");
    // With a larger RAND_MAX the value is scaled down to the same 0 to 32767 range.
    if constexpr (RAND_MAX == 32767)
        return std::rand();
    else
        return static_cast<int>(static_cast<unsigned long>(std::rand()) * 32768ul /
                                (static_cast<unsigned long>(RAND_MAX) + 1));
}

// The pen of a line style; null for none (style 0, another style, or no width).
HPEN StylePen(int style, int width, COLORREF color)
{
    if (width <= 0)
        return nullptr;
    switch (style) {
    case kLineSolid:
    case kLineDouble:
        // A double line is two solid strokes, so its pen is solid.
        return CreatePen(PS_SOLID, width, color);
    case kLineDash:
        return CreatePen(PS_DASH, width, color);
    case kLineDot:
        return CreatePen(PS_DOT, width, color);
    case kLineDashDot:
        return CreatePen(PS_DASHDOT, width, color);
    case kLineDashDotDot:
        return CreatePen(PS_DASHDOTDOT, width, color);
    default:
        return nullptr;
    }
}

void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Lines from the first point through the others (each without its end point).
void Path(HDC dc, std::initializer_list<POINT> points)
{
    // There must be at least one point. LineTo does not paint the end point of each segment.
    MoveToEx(dc, points.begin()->x, points.begin()->y, nullptr);
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        LineTo(dc, point->x, point->y);
}

}  // namespace

CDrawManager::CDrawManager() = default;

CDrawManager::~CDrawManager() = default;

// ---- Colour operations

DWORD CDrawManager::LumaOfPixel(DWORD pixel)
{
    // The pixel is 0xRRGGBB with blue in the low byte; the grey uses the weights 0.299, 0.587 and
    // 0.114.
    const int blue = pixel & 0xFF, green = (pixel >> 8) & 0xFF, red = (pixel >> 16) & 0xFF;
    const int grey = Truncate(0.299 * red + 0.587 * green + 0.114 * blue);
    return Channels(grey, grey, grey);
}

COLORREF CDrawManager::LumaOfColorRef(COLORREF color)
{
    const int grey = Truncate(0.299 * GetRValue(color) + 0.587 * GetGValue(color) + 0.114 * GetBValue(color));
    return Channels(grey, grey, grey);
}

DWORD CDrawManager::InvertColor(DWORD color)
{
    // Only the low 24 bits are inverted, so the top byte comes back as 0.
    return ~color & 0xFFFFFF;
}

DWORD CDrawManager::DarkenColor(DWORD color, double factor)
{
    // A factor outside [0, 1) returns the colour unchanged, and so does NaN, since every
    // comparison with it is false. A factor of 0.5 takes 200 to 100.
    if (!(factor >= 0 && factor < 1))
        return color;
    return Channels(Truncate((color & 0xFF) * factor), Truncate(((color >> 8) & 0xFF) * factor),
                    Truncate(((color >> 16) & 0xFF) * factor));
}

DWORD CDrawManager::LightenColor(DWORD color, double factor)
{
    if (!(factor > 0 && factor <= 1))
        return color;
    // Each channel grows by the factor and stops at 255: 200 with 0.5 would be 300 and becomes
    // 255.
    auto channel = [factor](DWORD c) { return std::min(255, Truncate(c * (1 + factor))); };
    return Channels(channel(color & 0xFF), channel((color >> 8) & 0xFF), channel((color >> 16) & 0xFF));
}

DWORD CDrawManager::MixColors(DWORD a, double factorA, DWORD b, double factorB)
{
    auto channel = [&](int shift) {
        // Each channel is the weighted sum, truncated, of its low 8 bits: 0.25 of 200 plus 0.75 of
        // 100 gives 125.
        return Truncate(factorA * ((a >> shift) & 0xFF) + factorB * ((b >> shift) & 0xFF)) & 0xFF;
    };
    return Channels(channel(0), channel(8), channel(16));
}

// ---- Sizes

SIZE CDrawManager::GetIconSize(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return SIZE{0, 0};
    // GetIconInfo creates mask and colour bitmaps that belong to the caller, so they are deleted
    // here.
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    // For an icon, GetIconInfo places the hotspot at its centre, so twice the hotspot gives the
    // size.
    return SIZE{static_cast<LONG>(info.xHotspot * 2), static_cast<LONG>(info.yHotspot * 2)};
}

SIZE CDrawManager::GetBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// ---- Gradients and fill styles

void CDrawManager::FillGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF last, BOOL horizontal)
{
    const int start = horizontal ? rect.left : rect.top;
    const int length = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    // There are always 64 bands, and band i spans i * length / 64 to (i + 1) * length / 64. For a
    // length of 100, band 0 covers 0 to 1 and band 1 covers 1 to 3; bands that come out empty when
    // the length is under 64 are skipped.
    for (int i = 0; i < 64; ++i) {
        const int from = start + static_cast<int>((static_cast<long long>(i) * length) >> 6);
        const int to = start + static_cast<int>((static_cast<long long>(i + 1) * length) >> 6);
        if (from >= to)
            continue;
        // Band i takes (64 - i) / 64 of first and i / 64 of last, so even band 63 stops one step
        // short of last.
        auto channel = [&](int c0, int c1) { return (c0 * (64 - i) + c1 * i) >> 6; };
        const COLORREF color =
            RGB(channel(GetRValue(first), GetRValue(last)), channel(GetGValue(first), GetGValue(last)),
                channel(GetBValue(first), GetBValue(last)));
        RECT band = horizontal ? RECT{from, rect.top, to, rect.bottom} : RECT{rect.left, from, rect.right, to};
        HBRUSH brush = CreateSolidBrush(color);
        // Drawing stops at the first brush that cannot be made.
        if (!brush)
            return;
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
}

void CDrawManager::FillEffect(HDC dc, int style, const RECT& rect, COLORREF begin, COLORREF middle, COLORREF end,
                              int granularity, int tint)
{
    // These centres split the two-part gradients.
    const int halfX = rect.left + (rect.right - rect.left) / 2;
    const int halfY = rect.top + (rect.bottom - rect.top) / 2;
    switch (style) {
    case kFillHGradient:
        FillGradient(dc, rect, begin, end, TRUE);
        return;
    case kFillVGradient:
        FillGradient(dc, rect, begin, end, FALSE);
        return;
    case kFillHCGradient:
        FillGradient(dc, RECT{rect.left, rect.top, halfX, rect.bottom}, begin, end, TRUE);
        // Centred gradients run begin, end, begin; the three-colour ones run begin, middle, end.
        FillGradient(dc, RECT{halfX, rect.top, rect.right, rect.bottom}, end, begin, TRUE);
        return;
    case kFillVCGradient:
        FillGradient(dc, RECT{rect.left, rect.top, rect.right, halfY}, begin, end, FALSE);
        FillGradient(dc, RECT{rect.left, halfY, rect.right, rect.bottom}, end, begin, FALSE);
        return;
    case kFill3HGradient:
        FillGradient(dc, RECT{rect.left, rect.top, halfX, rect.bottom}, begin, middle, TRUE);
        FillGradient(dc, RECT{halfX, rect.top, rect.right, rect.bottom}, middle, end, TRUE);
        return;
    case kFill3VGradient:
        FillGradient(dc, RECT{rect.left, rect.top, rect.right, halfY}, begin, middle, FALSE);
        FillGradient(dc, RECT{rect.left, halfY, rect.right, rect.bottom}, middle, end, FALSE);
        return;
    default:
        break;
    }
    // Styles from kFillNoise to kFillMetal are generated into the texture member and then blitted.
    if (style >= kFillNoise && style <= kFillMetal) {
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        if (width <= 0 || height <= 0)
            return;
        // Only the part that can be seen is generated: a texture costs its
        // whole area, and a rectangle may be far larger than the window.
        RECT clip{}, visible = rect;
        // When the clip box cannot be read, the whole rectangle is generated; an empty
        // intersection draws nothing.
        if (GetClipBox(dc, &clip) != ERROR && !IntersectRect(&visible, &rect, &clip))
            return;
        if (EqualRect(&visible, &rect)) {
            RenderTexture(RECT{0, 0, width, height}, style, granularity, tint, begin, middle, end);
        } else {
            // The visible part, in top-down coordinates relative to the rectangle; RenderTexture
            // turns it into storage rows.
            const RECT window{visible.left - rect.left, visible.top - rect.top, visible.right - rect.left,
                              visible.bottom - rect.top};
            RenderTexture(RECT{0, 0, width, height}, style, granularity, tint, begin, middle, end, &window);
        }
        // The texture holds only the visible part, so it is drawn at the visible rectangle's
        // corner.
        texture.Blit(dc, visible.left, visible.top);
        return;
    }
    // Any other style is a plain fill with begin.
    HBRUSH brush = CreateSolidBrush(begin);
    if (!brush)
        return;
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void CDrawManager::RenderTexture(const RECT& rect, int style, int granularity, int tint, COLORREF begin,
                                 COLORREF middle, COLORREF end, const RECT* window)
{
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    if (W <= 0 || H <= 0 || style < kFillNoise || style > kFillMetal)
        return;
    // The pixels generated, in storage rows (y = 0 is the bottom row).
    int x0 = 0, x1 = W, y0 = 0, y1 = H;
    // The window's top and bottom, counted from the top, become storage rows. With H 100 and a
    // window from 10 to 30, rows 70 to 90 are generated.
    if (window) {
        x0 = std::clamp<int>(window->left, 0, W);
        x1 = std::clamp<int>(window->right, x0, W);
        y0 = H - std::clamp<int>(window->bottom, 0, H);
        y1 = H - std::clamp<int>(window->top, 0, H);
        if (x0 >= x1 || y0 >= y1)
            return;
    }
    // Only the window is allocated, so pixel (x, y) is stored at (x - x0, y - y0).
    if (!texture.Allocate(x1 - x0, y1 - y0, 8))
        return;

    // The palette: end into middle (entries 0 to 128), then middle into begin
    // (128 to 255), tinted towards begin.
    auto blend = [](COLORREF from, COLORREF to, int i, int shift) {
        // Shifts 0, 8 and 16 pick red, green and blue of a COLORREF; entry 64 is the even mix of
        // end and middle.
        return static_cast<BYTE>(((128 - i) * ((from >> shift) & 0xFF) + i * ((to >> shift) & 0xFF)) / 128);
    };
    for (int i = 0; i <= 128; ++i)
        texture.PutPaletteEntry(i, blend(end, middle, i, 0), blend(end, middle, i, 8), blend(end, middle, i, 16));
    // Entry 128 is written again with middle, and entry 255 is begin itself.
    for (int i = 1; i <= 128; ++i)
        texture.PutPaletteEntry(127 + i, blend(middle, begin, i, 0), blend(middle, begin, i, 8),
                                blend(middle, begin, i, 16));
    texture.TintPalette(begin, tint);

    // g sets the noise amplitude: with g 10, t is 1638 and noise runs from -10 to 10. u is the
    // span left for shading between g and 255 - g, and v is half of it for the two-axis shade.
    const int g = granularity & 0xFF;
    const int m = g ? 2 * g : 1;
    const int t = 32767 / m;
    const int u = 255 - 2 * g;
    const int v = u / 2;
    auto noise = [&] { return Random() / t - g; };
    const int rowBytes = texture.RowBytes();
    BYTE* bits = texture.PixelBits();
    // Rows in storage order: y = 0 is the bottom row.
    auto at = [&](int x, int y) -> BYTE& { return bits[static_cast<size_t>(y - y0) * rowBytes + (x - x0)]; };
    // Only the low 8 bits of value are stored.
    auto put = [&](int x, int y, long long value) { at(x, y) = static_cast<BYTE>(value); };
    // A division of a negative value truncates towards zero, as C++'s does.
    auto bump = [&](int a, int n) {
        // The position maps to -127 to 128 and is cubed, then divided by 16384. With g 0, a 0
        // gives -2048383 / 16384 = -125, so the bottom row holds 3.
        long long d = static_cast<long long>(a) * 255 / n - 127;
        d = (128 - g) * (d * d * d / 16384);
        return d / 128 + 128;
    };

    switch (style) {
    case kFillNoise:
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, 128 + noise());
        break;
    case kFillDiagShade:
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, g + static_cast<long long>(v) * y / H + static_cast<long long>(v) * (W - x) / W + noise());
        break;
    case kFillHShade:
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, g + static_cast<long long>(u) * y / H + noise());
        break;
    case kFillVShade:
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, g + static_cast<long long>(W - x) * u / W + noise());
        break;
    case kFillHBump:
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, bump(y, H) + noise());
        break;
    case kFillVBump:
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, bump(W - x, W) + noise());
        break;
    case kFillSoftBump:
        for (int y = y0; y < y1; ++y) {
            const long long dy = static_cast<long long>(y) * 255 / H - 127;
            for (int x = x0; x < x1; ++x) {
                const long long dx = static_cast<long long>(W - x) * 255 / W - 127;
                const long long a = (128 - g) * (dy * dy * dy / 16384 + dx * dx * dx / 16384);
                long long b = a / 128 + 128;
                // Kept within g to 255 - g, leaving room for the noise on both sides.
                b = std::max<long long>(b, g);
                if (b > 255 - g)
                    b = 255 - g;
                put(x, y, b + noise());
            }
        }
        break;
    case kFillHardBump: {
        for (int y = y0; y < y1; ++y) {
            const long long dy = static_cast<long long>(y) * 255 / H - 127;
            // One value per row, with 2g taken off the amplitude.
            const long long row = (128 - 2 * g) * (dy * dy * dy / 16384) / 128 + 128;
            for (int x = x0; x < x1; ++x)
                put(x, y, row + noise());
        }
        // The rounded ends; a picture narrower than 6 or lower than 2
        // pixels takes divisors of 1.
        const long long s = std::max(1, std::min(W / 6, 16));
        const long long quarter = std::max(1LL, static_cast<long long>(H) * H / 4);
        for (int y = y0; y < y1; ++y) {
            const long long dy = y - H / 2;
            // a is the half-width kept flat in this row. At the middle row it is W / 2 - s,
            // leaving ends s pixels wide; at the top and bottom rows it reaches W / 2 and the ends
            // vanish. The right end ramps up from g and the left end down from 255 - g.
            const long long a = W / 2 + dy * dy * s / quarter - s;
            for (int x = x0; x < x1; ++x) {
                if (x - W / 2 > a)
                    put(x, y, g + (static_cast<long long>(W - x) * 128) / s);
                else if (x + a - W / 2 < 0)
                    put(x, y, 255 - g - static_cast<long long>(x) * 128 / s);
            }
        }
        // Noise is added in its own pass, after the ends are drawn.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y, at(x, y) + noise());
        break;
    }
    case kFillMetal: {
        // Strokes are drawn onto a zero background, and stroke skips any pixel outside the
        // generated window.
        texture.FillBits(0);
        // Divisors of at least 1: above 32767 pixels the quotient would be 0.
        const int perX = std::max(1, 32767 / W), perY = std::max(1, 32767 / H);
        const int perLength = std::max(1, 32767 / std::min(W, H));
        // Strokes count their rows from the top.
        auto stroke = [&](long long x, long long top, int c) {
            // top counts rows from the top, and H - 1 - top turns it into a storage row.
            if (x >= x0 && x < x1 && top >= 0 && top < H && H - 1 - top >= y0 && H - 1 - top < y1)
                at(static_cast<int>(x), H - 1 - static_cast<int>(top)) = static_cast<BYTE>(c);
        };
        // Draws 200 random strokes. Inside the loop, x0 and y0 name a stroke's start, while the
        // stroke lambda still sees the window bounds.
        for (int i = 0; i < 200; ++i) {
            const int x0 = Random() / perX;
            const int y0 = Random() / perY;
            const int length = (Random() / perLength) / 2;
            // 32767 / 40 is 819, so the stroke colour runs from 0 to 40.
            const int c = Random() / (32767 / 40);
            for (int j = 0; j < length; ++j) {
                // Each stroke has two arms: one running left and down from its start, and one
                // mirrored across the width running right and up.
                if (x0 - j > 0 && y0 + j < H)
                    stroke(x0 - j, y0 + j, c);
                if (x0 + j < W && y0 - j > 0)
                    stroke(static_cast<long long>(W) - x0 + j, y0 - j, c);
            }
        }
        // The last pass adds a diagonal shade of span k along each axis, plus noise from 0 to
        // about 2g.
        const int k = (u - 40) / 2;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                put(x, y,
                    at(x, y) + static_cast<long long>(k) * y / H + static_cast<long long>(k) * (W - x) / W +
                        Random() / t);
        break;
    }
    default:
        break;
    }
}

// ---- Blits

void CDrawManager::TileBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                           int tileWidth, int tileHeight)
{
    // A tile with no width or height cannot advance the loops, so nothing is drawn.
    if (tileWidth <= 0 || tileHeight <= 0)
        return;
    // Only the tiles that meet the visible part of the area are copied.
    long long right = static_cast<long long>(x) + width, bottom = static_cast<long long>(y) + height;
    long long firstLeft = x, firstTop = y;
    RECT clip{};
    if (GetClipBox(dc, &clip) != ERROR) {
        right = std::min<long long>(right, clip.right);
        bottom = std::min<long long>(bottom, clip.bottom);
        // The first tile is the last one starting at or before the clip's edge, so tiles stay
        // aligned to (x, y): with x 0, tile width 32 and a clip from 70, copying starts at 64.
        if (clip.left > x)
            firstLeft = x + (static_cast<long long>(clip.left) - x) / tileWidth * tileWidth;
        if (clip.top > y)
            firstTop = y + (static_cast<long long>(clip.top) - y) / tileHeight * tileHeight;
    }
    const long long fullRight = static_cast<long long>(x) + width, fullBottom = static_cast<long long>(y) + height;
    for (long long top = firstTop; top < bottom; top += tileHeight)
        for (long long left = firstLeft; left < right; left += tileWidth)
            BitBlt(dc, static_cast<int>(left), static_cast<int>(top),
                   static_cast<int>(std::min<long long>(tileWidth, fullRight - left)),
                   static_cast<int>(std::min<long long>(tileHeight, fullBottom - top)), source, sourceX, sourceY,
                   SRCCOPY);
}

void CDrawManager::BlendBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                            int opacity)
{
    if (opacity >= 100) {
        BitBlt(dc, x, y, width, height, source, sourceX, sourceY, SRCCOPY);
        return;
    }
    // Both sections hold 32-bit copies of the same size, and only the mixed result is copied back.
    Section32 from(width, height), to(width, height);
    if (!from.ok() || !to.ok())
        return;
    BitBlt(from.dc(), 0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
    BitBlt(to.dc(), 0, 0, width, height, dc, x, y, SRCCOPY);
    // Opacity below 0 counts as 0. An opacity of 40 mixes 0.4 of the source with 0.6 of what is
    // already there.
    const double p = std::max(opacity, 0) / 100.0;
    for (size_t i = 0; i < to.count(); ++i)
        to.pixels()[i] = MixColors(from.pixels()[i], p, to.pixels()[i], 1 - p);
    BitBlt(dc, x, y, width, height, to.dc(), 0, 0, SRCCOPY);
}

void CDrawManager::AlphaBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY)
{
    Section32 from(width, height), to(width, height);
    if (!from.ok() || !to.ok())
        return;
    BitBlt(from.dc(), 0, 0, width, height, source, sourceX, sourceY, SRCCOPY);
    BitBlt(to.dc(), 0, 0, width, height, dc, x, y, SRCCOPY);
    for (size_t i = 0; i < to.count(); ++i) {
        // The source pixel's top byte is its weight: 255 takes the source and 0 keeps the
        // destination.
        const double p = (from.pixels()[i] >> 24) / 255.0;
        to.pixels()[i] = MixColors(from.pixels()[i], p, to.pixels()[i], 1 - p);
    }
    BitBlt(dc, x, y, width, height, to.dc(), 0, 0, SRCCOPY);
}

// ---- Frames and lines

void CDrawManager::DrawFrameRect(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight, int style, int width)
{
    HPEN first = StylePen(style, width, topLeft);
    if (!first)
        return;
    // The pen is centred on its path, so the lines are pulled in by half the width to stay inside
    // rect.
    const int half = width / 2;
    const int x1 = rect.left + half, y1 = rect.top + half, x2 = rect.right - half, y2 = rect.bottom - half;
    const int d = 2 * width;
    const bool twice = style == kLineDouble;
    HGDIOBJ previous = SelectObject(dc, first);
    // The top-left half runs from the bottom-left corner up and across to the top-right.
    Path(dc, {{x1, y2}, {x1, y1}, {x2, y1}});
    // The inner line of a double frame lies 2 * width further in.
    if (twice)
        Path(dc, {{x1 + d, y2 - d}, {x1 + d, y1 + d}, {x2 - d, y1 + d}});
    HPEN second = nullptr;
    // A second pen is made only when the colours differ; if it cannot be made, the first pen draws
    // both halves.
    if (bottomRight != topLeft) {
        second = StylePen(style, width, bottomRight);
        if (second)
            SelectObject(dc, second);
    }
    Path(dc, {{x2, y1}, {x2, y2}, {x1, y2}});
    if (twice)
        Path(dc, {{x2 - d, y1 + d}, {x2 - d, y2 - d}, {x1 + d, y2 - d}});
    // The previous pen is selected back before the pens are deleted.
    SelectObject(dc, previous);
    if (second)
        DeleteObject(second);
    DeleteObject(first);
}

void CDrawManager::DrawStyledLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color, int style, int width)
{
    HPEN pen = StylePen(style, width, color);
    if (!pen)
        return;
    HGDIOBJ previous = SelectObject(dc, pen);
    Line(dc, x1, y1, x2, y2);
    if (style == kLineDouble) {
        const int d = 2 * width;
        // Horizontal lines double downwards and vertical lines to the right; any other line is
        // offset by d on both axes.
        if (y1 == y2)
            Line(dc, x1, y1 + d, x2, y2 + d);
        else if (x1 == x2)
            Line(dc, x1 + d, y1, x2 + d, y2);
        else
            Line(dc, x1 + d, y1 + d, x2 + d, y2 + d);
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
}
