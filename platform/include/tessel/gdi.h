// GDI's own seams: what the layer's other modules need of gdi beyond the
// system's interface, and the test controls of drawing.
#pragma once

#include <cstddef>
#include <vector>

#include "win/bitmap.h"
#include "win/region.h"

namespace tessel::platform {

// A solid brush that DeleteObject leaves alone, as the system's colour
// brushes are (user hands them out).
PLATFORM_API HBRUSH CreateSharedBrush(COLORREF color);
// Gives a shared brush a new colour; its handle stays.
PLATFORM_API BOOL RecolorSharedBrush(HBRUSH brush, COLORREF color);
// A new bitmap with the same format, size and pixels (a section stays a
// section); null with the last error set.
PLATFORM_API HBITMAP DuplicateBitmap(HBITMAP bitmap);
// A DC that draws into part of a surface bitmap (user's window DCs): its
// device pixel (0, 0) lies at origin in the surface, LAYOUT_RTL in layout
// mirrors it about width, and drawing lands only inside the visible
// rectangles (surface pixels). GetObjectType gives OBJ_DC, a bitmap cannot
// be selected into it, and DeleteDC ends it. Null with the last error set.
PLATFORM_API HDC CreateSurfaceDc(HBITMAP surface, POINT origin, int width, const RECT* visible, size_t visibleCount,
                                 DWORD layout);

// The rectangles that make up a region (rows of runs, top to bottom); false
// for a bad handle.
PLATFORM_API bool ReadRegionRects(HRGN region, std::vector<RECT>* rects);

// Test controls. While set, every face is the built-in test font (fonts
// created before keep the face they have).
PLATFORM_API void UseTestFontForAllFaces(bool on);
// The screen's depth for GetDeviceCaps(BITSPIXEL): 32, or 8 for a
// low-colour screen. Drawing is unchanged.
PLATFORM_API void SetScreenBitsPerPixel(int bits);
// Live GDI objects, stock objects included: lets tests check that a
// component deletes what it creates.
PLATFORM_API size_t GdiObjectCount();
// The layer's modules say when they make (true) and delete (false) an
// object they keep for the process, which GdiObjectCount leaves out (the
// screen DC's pixels).
PLATFORM_API void CountAsLayerObject(bool made);
// The glyph images the faces have made so far (a glyph is made once per
// face and size); measuring text makes none.
PLATFORM_API size_t RenderedGlyphCount();

}  // namespace tessel::platform
