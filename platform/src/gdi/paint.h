// What the drawing calls share: raster operations, brush patterns and
// filling device areas.
#pragma once

#include <cstdint>

#include "objects.h"

namespace tessel::platform::gdi {

// The operation's index (bits 16 to 23): bit n is the result for pattern,
// source and destination bits (n >> 2, n >> 1, n) & 1.
inline uint8_t RopIndex(DWORD rop)
{
    return static_cast<uint8_t>(rop >> 16);
}
inline bool RopUsesPattern(uint8_t index)
{
    return (index >> 4) != (index & 0x0F);
}
inline bool RopUsesSource(uint8_t index)
{
    return ((index >> 2) & 0x33) != (index & 0x33);
}

// All 32 bits of pattern, source and destination combined by the operation.
uint32_t Rop3(uint8_t index, uint32_t pattern, uint32_t source, uint32_t destination);

// The brush as the DC paints it.
class Pattern {
public:
    Pattern(const DeviceContext& dc, const Brush* brush);
    bool None() const { return none_; }
    // The pixel painted at device (x, y); alpha 0.
    uint32_t At(int x, int y) const;

private:
    bool none_ = true;
    uint32_t color_ = 0;
    const Bitmap* bitmap_ = nullptr;
    Surface view_;
    bool mono_ = false;
    uint32_t zero_ = 0;  // monochrome pattern: the DC's text colour
    uint32_t one_ = 0;   // and background colour
    POINT origin_{0, 0};
};

// Calls visit(x0, x1, y) for each run of pixels [x0, x1) of row y in the area.
template <class Visit> void ForEachRun(const RegionSet& area, Visit visit)
{
    for (const RECT& r : area.Rects())
        for (int y = r.top; y < r.bottom; ++y)
            visit(r.left, r.right, y);
}

// Paints the device area (already within what the DC may draw) with the
// pattern through the operation.
void FillArea(const DeviceContext& dc, const RegionSet& area, const Pattern& pattern, uint8_t rop);

// A solid colour in all its pixels of the area, alpha 0.
void FillSolid(const DeviceContext& dc, const RegionSet& area, COLORREF color);

}  // namespace tessel::platform::gdi
