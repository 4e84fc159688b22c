// The blending calls of "MSIMG32.DLL": AlphaBlend, TransparentBlt, GradientFill.
#include <algorithm>

#include "paint.h"
#include "win/bitmap.h"
#include "win/error.h"

using namespace tessel::platform::gdi;

namespace {

// Source and destination of a stretching copy that keeps its pixels as they are.
struct Copy {
    // Set by Open; src stays null when either DC lookup fails.
    std::shared_ptr<DeviceContext> dst, src;
    RECT device{};  // destination, device pixels
    RECT source{};  // source, device pixels
    // Mirrors the source horizontally when exactly one side is mirrored; a destination whose
    // layout has LAYOUT_BITMAPORIENTATIONPRESERVED counts as not mirrored.
    bool flipX = false;
    // The drawable part of the destination, cut to the destination rectangle; Apply only visits
    // its pixels.
    RegionSet area;

    bool Open(HDC dc, int x, int y, int width, int height, HDC sourceDc, int sx, int sy, int sw, int sh)
    {
        dst = FindDc(dc);
        src = dst ? FindDc(sourceDc) : nullptr;
        if (!src)
            return false;
        // Negative sizes are refused; zero sizes pass and are left to the callers.
        if (width < 0 || height < 0 || sw < 0 || sh < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        device = dst->ToDevice(RECT{x, y, x + width, y + height});
        source = src->ToDevice(RECT{sx, sy, sx + sw, sy + sh});
        flipX = (dst->Mirrored() && !(dst->state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED)) != src->Mirrored();
        area = dst->Drawable();
        area.Intersect(RegionSet(device));
        return true;
    }

    // The source pixel shown at device (x, y); false outside the source surface.
    bool SourceAt(const Surface& in, int x, int y, int* sx, int* sy) const
    {
        int dw = device.right - device.left, dh = device.bottom - device.top;
        int sw = source.right - source.left, sh = source.bottom - source.top;
        int i = x - device.left, j = y - device.top;
        if (flipX)
            i = dw - 1 - i;
        *sx = source.left + static_cast<int>((2 * static_cast<int64_t>(i) + 1) * sw / (2 * static_cast<int64_t>(dw)));
        *sy = source.top + static_cast<int>((2 * static_cast<int64_t>(j) + 1) * sh / (2 * static_cast<int64_t>(dh)));
        return in.Contains(*sx, *sy);
    }

    // Each destination pixel the copy covers becomes combine(source pixel,
    // destination pixel), unless combine leaves it (answers false).
    template <class Combine> void Apply(const Surface& out, const Surface& in, Combine combine) const
    {
        ForEachRun(area, [&](int x0, int x1, int row) {
            for (int px = x0; px < x1; ++px) {
                int sx, sy;
                // The destination is read first, so combine can mix the new pixel with it.
                uint32_t d = out.Read(px, row);
                if (SourceAt(in, px, row, &sx, &sy) && combine(in.Read(sx, sy), &d))
                    out.Write(px, row, d);
            }
        });
    }
};

uint32_t Channel(uint32_t pixel, int c)
{
    // Channel 0 is the lowest byte (blue in the order GradientFill writes), 3 the highest (alpha).
    return (pixel >> (8 * c)) & 0xFF;
}

}  // namespace

BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, BLENDFUNCTION blend)
{
    Copy copy;
    if (blend.BlendOp != AC_SRC_OVER) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!copy.Open(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight))
        return FALSE;
    Surface out = copy.dst->View();
    Surface in = copy.src->View();
    const RECT& r = copy.source;
    // Checked before the zero-size exit, so a source outside its bitmap fails even when nothing
    // would be drawn.
    if (r.left < 0 || r.top < 0 || r.right > in.width || r.bottom > in.height) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the source must lie within its bitmap
        return FALSE;
    }
    if (width == 0 || height == 0 || !out.Valid())
        return TRUE;
    const uint32_t constant = blend.SourceConstantAlpha;
    const bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
    copy.Apply(out, in, [&](uint32_t s, uint32_t* d) {
        uint32_t scaled[4];
        for (int c = 0; c < 4; ++c)
            scaled[c] = Channel(s, c) * constant / 255;
        uint32_t alpha = perPixel ? scaled[3] : constant;
        uint32_t result = 0;
        for (int c = 0; c < 4; ++c)
            result |= std::min<uint32_t>(255, scaled[c] + Channel(*d, c) * (255 - alpha) / 255) << (8 * c);
        *d = result;
        return true;
    });
    return TRUE;
}

BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                    int sourceHeight, UINT transparent)
{
    Copy copy;
    if (!copy.Open(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight))
        return FALSE;
    Surface out = copy.dst->View();
    Surface in = copy.src->View();
    // Any zero size or invalid surface succeeds without drawing.
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0 || !out.Valid() || !in.Valid())
        return TRUE;
    const uint32_t key = PixelOf(transparent);
    const bool inMono = in.format == PixelFormat::Mono;
    const uint32_t text = PixelOf(copy.dst->state.textColor);
    const uint32_t back = PixelOf(copy.dst->state.bkColor);
    copy.Apply(out, in, [&](uint32_t s, uint32_t* d) {
        if (inMono)
            s = s ? back : text;
        // The alpha byte is ignored when matching the key; matching pixels leave the destination
        // as it was.
        if ((s & 0x00FFFFFF) == key)
            return false;
        *d = s;
        return true;
    });
    return TRUE;
}

BOOL GradientFill(HDC handle, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    if ((mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) || !vertices || (meshCount && !mesh)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Surface out = dc->View();
    const bool across = mode == GRADIENT_FILL_RECT_H;
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG m = 0; m < meshCount; ++m) {
        // An index out of range fails the call partway, leaving earlier rectangles already drawn.
        if (rects[m].UpperLeft >= vertexCount || rects[m].LowerRight >= vertexCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        TRIVERTEX a = vertices[rects[m].UpperLeft];
        TRIVERTEX b = vertices[rects[m].LowerRight];
        // The gradient starts at the vertex nearer the left (or top) edge.
        if (across ? a.x > b.x : a.y > b.y)
            std::swap(a, b);
        RECT logical{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        // Empty rectangles are skipped, which also keeps length from being zero below.
        if (logical.left >= logical.right || logical.top >= logical.bottom)
            continue;
        RECT device = dc->ToDevice(logical);
        RegionSet area = dc->Drawable();
        area.Intersect(RegionSet(device));
        const int length = across ? logical.right - logical.left : logical.bottom - logical.top;
        const COLOR16 from[4] = {a.Blue, a.Green, a.Red, a.Alpha};
        const COLOR16 to[4] = {b.Blue, b.Green, b.Red, b.Alpha};
        ForEachRun(area, [&](int x0, int x1, int y) {
            for (int x = x0; x < x1; ++x) {
                // The offset along the gradient in logical pixels (a mirrored DC runs it right to left).
                int offset = across ? (dc->Mirrored() ? device.right - 1 - x : x - device.left) : y - device.top;
                uint32_t pixel = 0;
                for (int c = 0; c < 4; ++c) {
                    // Linear between the 16-bit channel values; the top byte is kept. From 0 to
                    // 0xFF00 over length 4, offset 2 gives 0x7F80, stored as 0x7F.
                    int64_t value = from[c] + (static_cast<int64_t>(to[c]) - from[c]) * offset / length;
                    pixel |= static_cast<uint32_t>(value >> 8) << (8 * c);
                }
                out.Write(x, y, pixel);
            }
        });
    }
    return TRUE;
}
