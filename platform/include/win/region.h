// Regions and clipping (gdi). A region is a set of pixels; a DC's clip
// region, in device pixels, limits every drawing call on it. Calls that
// answer a region's kind give NULLREGION, SIMPLEREGION (one rectangle),
// COMPLEXREGION or ERROR.
#pragma once

#include "win/gdi.h"

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

extern "C" {

PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
PLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect);
// A rectangle with corners rounded by an ellipse of width x height; like
// the original, it holds (left, top) to (right - 1, bottom - 1).
PLATFORM_API HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
PLATFORM_API int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
PLATFORM_API int OffsetRgn(HRGN region, int dx, int dy);
PLATFORM_API int GetRgnBox(HRGN region, LPRECT box);
PLATFORM_API BOOL PtInRegion(HRGN region, int x, int y);
// Region coordinates are logical here, as in the drawing calls.
PLATFORM_API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
// A border width pixels wide and height pixels high along the inside of the region.
PLATFORM_API BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);

// A copy of the region becomes the clip region (device pixels); null removes it.
PLATFORM_API int SelectClipRgn(HDC dc, HRGN region);
// The clip region combined with the region by mode; with RGN_COPY a null
// region removes the clip region. Without one, the clip region counts as the
// whole surface.
PLATFORM_API int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
// 1 with a copy of the clip region in region, 0 when the DC has none, -1 on error.
PLATFORM_API int GetClipRgn(HDC dc, HRGN region);
// The bounds of what may be drawn (logical), and its kind.
PLATFORM_API int GetClipBox(HDC dc, LPRECT box);
PLATFORM_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
PLATFORM_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);

}  // extern "C"
