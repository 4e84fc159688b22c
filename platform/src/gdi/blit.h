// The blit every copying call comes down to.
#pragma once

#include "win/bitmap.h"

namespace tessel::platform::gdi {

struct StretchArgs {
    HDC dc;
    int x, y, width, height;
    HDC source;
    int sourceX, sourceY, sourceWidth, sourceHeight;
    DWORD rop;
};

// Draws the source rectangle into the destination rectangle through the
// raster operation, stretching as the DC's stretch mode says; without a
// source in the operation, a pattern fill of the destination.
BOOL StretchArea(const StretchArgs& args);

}  // namespace tessel::platform::gdi
