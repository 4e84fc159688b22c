/*
 * Implements the painting steps the drawing calls share. Rop3 combines pattern, source and
 * destination pixels by a ternary raster index. Pattern turns a DC's brush into a colour per
 * device pixel. FillArea and FillSolid walk a device region one row run at a time and write into
 * the DC's surface, so callers build the Pattern from the DC and clip the area to what the DC may
 * draw before filling.
 */
#include "paint.h"

namespace tessel::platform::gdi {

uint32_t Rop3(uint8_t index, uint32_t p, uint32_t s, uint32_t d)
{
    // The listed indices are shortcuts that give what the bit loop below would give; for example,
    // 0xCC has bits set only where n & 2 is set, so it yields s.
    switch (index) {
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFFu;
    case 0xCC:
        return s;
    case 0xF0:
        return p;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0x5A:
        return p ^ d;
    case 0x55:
        return ~d;
    case 0x33:
        return ~s;
    default:
        break;
    }
    uint32_t result = 0;
    // Any other index is the OR of one minterm per set bit; for n = 6 (binary 110) the term is p &
    // s & ~d.
    for (int n = 0; n < 8; ++n) {
        if (!((index >> n) & 1))
            continue;
        uint32_t term = (n & 4) ? p : ~p;
        term &= (n & 2) ? s : ~s;
        term &= (n & 1) ? d : ~d;
        result |= term;
    }
    return result;
}

Pattern::Pattern(const DeviceContext& dc, const Brush* brush)
{
    if (!brush || brush->style == BS_NULL)
        return;
    // From here on None() is false; a null brush or BS_NULL returned above and left it true.
    none_ = false;
    if (brush->style == BS_PATTERN && brush->pattern) {
        bitmap_ = brush->pattern.get();
        view_ = bitmap_->View();
        mono_ = bitmap_->format == PixelFormat::Mono;
        // A monochrome pattern takes the DC's colours now, so colour changes made after the
        // Pattern is built don't reach it.
        zero_ = PixelOf(dc.state.textColor);
        one_ = PixelOf(dc.state.bkColor);
        origin_ = dc.state.brushOrg;
        return;
    }
    // A solid brush, or a BS_PATTERN brush with no bitmap, paints one colour; the brush's atomic
    // colour is read once here.
    color_ = PixelOf(brush->color);
}

uint32_t Pattern::At(int x, int y) const
{
    if (!bitmap_)
        return color_;
    int px = (x - origin_.x) % view_.width;
    int py = (y - origin_.y) % view_.height;
    // C++ % keeps the sign of x - origin, so negative results are wrapped; x = -3 with width 8
    // gives -3, then 5.
    if (px < 0)
        px += view_.width;
    if (py < 0)
        py += view_.height;
    if (mono_)
        return view_.Row(py)[px] ? one_ : zero_;
    return view_.Read(px, py) & 0x00FFFFFF;
}

void FillArea(const DeviceContext& dc, const RegionSet& area, const Pattern& pattern, uint8_t rop)
{
    Surface surface = dc.View();
    if (!surface.Valid())
        return;
    // Bgra32 rows are changed in place through Row32; any other format goes through Read and Write
    // for each pixel.
    bool fast = surface.format == PixelFormat::Bgra32;
    ForEachRun(area, [&](int x0, int x1, int y) {
        if (fast) {
            uint32_t* row = surface.Row32(y);
            for (int x = x0; x < x1; ++x)
                row[x] = Rop3(rop, pattern.At(x, y), 0, row[x]);
        } else {
            for (int x = x0; x < x1; ++x)
                surface.Write(x, y, Rop3(rop, pattern.At(x, y), 0, surface.Read(x, y)));
        }
    });
}

void FillSolid(const DeviceContext& dc, const RegionSet& area, COLORREF color)
{
    Surface surface = dc.View();
    if (!surface.Valid())
        return;
    // No raster operation and no destination read: every pixel of the area is overwritten.
    uint32_t pixel = PixelOf(color);
    ForEachRun(area, [&](int x0, int x1, int y) {
        for (int x = x0; x < x1; ++x)
            surface.Write(x, y, pixel);
    });
}

}  // namespace tessel::platform::gdi
