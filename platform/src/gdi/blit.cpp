// Pixels and blits: PatBlt, BitBlt, StretchBlt, SetPixel, GetPixel.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "blit.h"
#include "paint.h"
#include "win/bitmap.h"
#include "win/error.h"

namespace tessel::platform::gdi {

namespace {

// The normalised rectangle of (x, y) and a size that may be negative;
// flipped is toggled for each negative side.
RECT Normalised(int x, int y, int width, int height, bool* flipX, bool* flipY)
{
    // Flips accumulate across calls: StretchArea passes the same flags for the destination and
    // then the source, so a negative width on both sides toggles flipX twice and draws unflipped.
    // For example, x 10 and width -4 give left 6 and right 10.
    if (width < 0)
        *flipX = !*flipX;
    if (height < 0)
        *flipY = !*flipY;
    return RECT{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
}

// One source sample for a destination pixel, with weight in units of 1/65536; after the rounding
// fix-up, a pixel's taps add up to exactly 65536.
struct Tap {
    int index;
    uint32_t weight;  // of 65536
};

// For each destination index, the source indexes and weights of HALFTONE:
// the covered source pixels when shrinking, the two nearest when enlarging.
std::vector<std::vector<Tap>> HalftoneTaps(int destination, int source)
{
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(destination));
    for (int i = 0; i < destination; ++i) {
        std::vector<std::pair<int, double>> weights;
        if (destination >= source) {
            // Maps the destination pixel's centre into source coordinates. With destination 4 and
            // source 2, i 1 gives centre 0.25, so index 0 gets 0.75 and index 1 gets 0.25. At i 0
            // the centre is -0.25, and both taps clamp onto index 0 with weights 0.25 and 0.75.
            double centre = (i + 0.5) * source / destination - 0.5;
            int first = static_cast<int>(std::floor(centre));
            double fraction = centre - first;
            weights.emplace_back(std::clamp(first, 0, source - 1), 1.0 - fraction);
            weights.emplace_back(std::clamp(first + 1, 0, source - 1), fraction);
        } else {
            // Destination pixel i covers the source span [from, to), and each overlapped source
            // pixel is weighted by its overlap length. With destination 2 and source 5, i 0 covers
            // [0, 2.5): index 0 gets 1, index 1 gets 1 and index 2 gets 0.5, out of a total of
            // 2.5.
            double from = static_cast<double>(i) * source / destination;
            double to = static_cast<double>(i + 1) * source / destination;
            for (int j = static_cast<int>(std::floor(from)); j < to && j < source; ++j)
                weights.emplace_back(j, std::min<double>(to, j + 1) - std::max<double>(from, j));
        }
        double total = 0;
        for (auto& w : weights)
            total += w.second;
        uint32_t given = 0;
        for (auto& w : weights) {
            auto weight = static_cast<uint32_t>(std::lround(w.second / total * 65536.0));
            taps[i].push_back(Tap{w.first, weight});
            given += weight;
        }
        // Whatever rounding left goes to the heaviest tap, so the weights add up to one.
        auto heaviest = std::max_element(taps[i].begin(), taps[i].end(),
                                         [](const Tap& a, const Tap& b) { return a.weight < b.weight; });
        // Unsigned arithmetic wraps, so when rounding up overshoots 65536 this lowers the heaviest
        // weight instead of raising it.
        heaviest->weight += 65536 - given;
    }
    return taps;
}

}  // namespace

BOOL StretchArea(const StretchArgs& a)
{
    std::shared_ptr<DeviceContext> dst = FindDc(a.dc);
    if (!dst)
        return FALSE;
    uint8_t rop = RopIndex(a.rop);
    bool flipX = false;
    bool flipY = false;
    RECT logical = Normalised(a.x, a.y, a.width, a.height, &flipX, &flipY);
    RECT device = dst->ToDevice(logical);
    // Every write below stays inside this region: the drawable area clipped to the destination
    // rectangle in device space.
    RegionSet area = dst->Drawable();
    area.Intersect(RegionSet(device));
    Pattern pattern(*dst, dst->CurrentBrush());
    // This happens before the source handle is looked up, so a pattern operation with a null brush
    // succeeds even when the source handle is bad.
    if (RopUsesPattern(rop) && pattern.None())
        return TRUE;  // a null brush paints nothing

    // Pattern-only operations never look up a source, which is why PatBlt can pass a null source
    // handle.
    if (!RopUsesSource(rop)) {
        FillArea(*dst, area, pattern, rop);
        return TRUE;
    }
    std::shared_ptr<DeviceContext> src = FindDc(a.source);
    if (!src)
        return FALSE;
    // Empty sizes succeed without drawing, but only after a bad source handle has already failed.
    if (a.width == 0 || a.height == 0 || a.sourceWidth == 0 || a.sourceHeight == 0)
        return TRUE;
    // A mirrored destination flips the copy horizontally, unless the operation carries
    // NOMIRRORBITMAP or the layout preserves bitmap orientation.
    if (dst->Mirrored() && !(a.rop & NOMIRRORBITMAP) && !(dst->state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED))
        flipX = !flipX;
    RECT sourceRect = src->ToDevice(Normalised(a.sourceX, a.sourceY, a.sourceWidth, a.sourceHeight, &flipX, &flipY));
    if (src->Mirrored())
        flipX = !flipX;

    Surface out = dst->View();
    Surface in = src->View();
    // A DC without a selected bitmap gives an invalid surface, and the call then succeeds without
    // drawing.
    if (!out.Valid() || !in.Valid())
        return TRUE;
    const int dw = device.right - device.left;
    const int dh = device.bottom - device.top;
    const int sw = sourceRect.right - sourceRect.left;
    const int sh = sourceRect.bottom - sourceRect.top;

    // Monochrome and colour meet through the DCs' colours.
    const bool inMono = in.format == PixelFormat::Mono;
    const bool outMono = out.format == PixelFormat::Mono;
    const uint32_t text = PixelOf(dst->state.textColor);
    const uint32_t back = PixelOf(dst->state.bkColor);
    const uint32_t sourceBack = PixelOf(src->state.bkColor);
    // When a mono source meets a colour destination, a set bit becomes the destination background
    // colour and a clear bit the text colour. When a colour source meets a mono destination, a
    // pixel equal to the source background colour (low 24 bits) becomes white and every other
    // pixel 0.
    auto convert = [&](uint32_t pixel) -> uint32_t {
        if (inMono && !outMono)
            return pixel ? back : text;
        if (!inMono && outMono)
            return (pixel & 0x00FFFFFF) == sourceBack ? kWhite : 0;
        return pixel;
    };
    // Destination offset i along an axis to the source offset it shows.
    auto sourceIndex = [](int i, int d, int s, bool flip) {
        if (flip)
            i = d - 1 - i;
        return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * s / (2 * static_cast<int64_t>(d)));
    };

    // In the fast path each run is one memmove, which also copies correctly when source and
    // destination share a bitmap and overlap.
    const bool plainCopy = rop == RopIndex(SRCCOPY) && !flipX && !flipY && dw == sw && dh == sh &&
                           in.format == PixelFormat::Bgra32 && out.format == PixelFormat::Bgra32;
    if (plainCopy) {
        ForEachRun(area, [&](int x0, int x1, int y) {
            int sy = sourceRect.top + (y - device.top);
            int sx0 = sourceRect.left + (x0 - device.left);
            // Source rows outside the bitmap are skipped, and columns are clipped to [0,
            // in.width); the destination start moves right by the same from - sx0.
            if (sy < 0 || sy >= in.height)
                return;
            int from = std::max(sx0, 0);
            int to = std::min(sx0 + (x1 - x0), in.width);
            if (from < to)
                std::memmove(out.Row32(y) + x0 + (from - sx0), in.Row32(sy) + from, static_cast<size_t>(to - from) * 4);
        });
        return TRUE;
    }

    // When the sizes are equal, halftone adds nothing, so nearest sampling is used.
    const bool halftone = dst->state.stretchMode == HALFTONE && (dw != sw || dh != sh);
    std::vector<std::vector<Tap>> tapsX, tapsY;
    if (halftone) {
        tapsX = HalftoneTaps(dw, sw);
        tapsY = HalftoneTaps(dh, sh);
    }
    ForEachRun(area, [&](int x0, int x1, int y) {
        int i = y - device.top;
        for (int x = x0; x < x1; ++x) {
            int j = x - device.left;
            uint32_t s;
            if (halftone) {
                uint64_t sums[4] = {0, 0, 0, 0};
                bool inside = true;
                // On a flipped axis, the pixel reads the taps of the mirrored destination index.
                for (const Tap& ty : tapsY[static_cast<size_t>(flipY ? dh - 1 - i : i)]) {
                    for (const Tap& tx : tapsX[static_cast<size_t>(flipX ? dw - 1 - j : j)]) {
                        int sx = sourceRect.left + tx.index;
                        int sy = sourceRect.top + ty.index;
                        // If any tap falls outside the source surface, the destination pixel is
                        // left unchanged rather than given a partial average.
                        if (!in.Contains(sx, sy)) {
                            inside = false;
                            continue;
                        }
                        uint32_t pixel = convert(in.Read(sx, sy));
                        // The product of two weights of 65536 each is in units of 2^32, so the sum
                        // is shifted down by 32 below.
                        uint64_t weight = static_cast<uint64_t>(tx.weight) * ty.weight;
                        for (int c = 0; c < 4; ++c)
                            sums[c] += ((pixel >> (8 * c)) & 0xFF) * weight;
                    }
                }
                if (!inside)
                    continue;
                s = 0;
                for (int c = 0; c < 4; ++c)
                    s |= static_cast<uint32_t>((sums[c] + (uint64_t(1) << 31)) >> 32) << (8 * c);
            } else {
                int sx = sourceRect.left + sourceIndex(j, dw, sw, flipX);
                int sy = sourceRect.top + sourceIndex(i, dh, sh, flipY);
                if (!in.Contains(sx, sy))
                    continue;
                s = convert(in.Read(sx, sy));
            }
            uint32_t d = out.Read(x, y);
            out.Write(x, y, Rop3(rop, pattern.At(x, y), s, d));
        }
    });
    return TRUE;
}

}  // namespace tessel::platform::gdi

using namespace tessel::platform::gdi;

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    // Operations that need a source fail here, with ERROR_INVALID_PARAMETER.
    if (RopUsesSource(RopIndex(rop))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return StretchArea(StretchArgs{dc, x, y, width, height, nullptr, 0, 0, width, height, rop});
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    // The source size is the destination size, so StretchArea can take its plain-copy path.
    return StretchArea(StretchArgs{dc, x, y, width, height, source, sourceX, sourceY, width, height, rop});
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop)
{
    return StretchArea(StretchArgs{dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop});
}

namespace {

// The pixel at logical (x, y), written first when color is given; CLR_INVALID
// outside what the DC may draw.
COLORREF Pixel(HDC handle, int x, int y, const COLORREF* color)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return CLR_INVALID;
    POINT p = dc->ToDevice(x, y);
    // The point is tested in device coordinates against the clipped drawable region, so a
    // clipped-out pixel gives CLR_INVALID even when it lies inside the bitmap.
    if (!dc->Drawable().Contains(p.x, p.y))
        return CLR_INVALID;
    Surface surface = dc->View();
    if (color)
        surface.Write(p.x, p.y, PixelOf(*color));
    // SetPixel returns the pixel read back after the write, not the colour it was asked for.
    return ColorOf(surface.Read(p.x, p.y));
}

}  // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    return Pixel(dc, x, y, &color);
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    return Pixel(dc, x, y, nullptr);
}
