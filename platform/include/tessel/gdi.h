// GDI's own seams: what the layer's other modules need of gdi beyond the
// system's interface, and the test controls of drawing.
#pragma once

#include <cstddef>

#include "win/bitmap.h"

namespace tessel::platform {

// A solid brush that DeleteObject leaves alone, as the system's colour
// brushes are (user hands them out).
PLATFORM_API HBRUSH CreateSharedBrush(COLORREF color);
// Gives a shared brush a new colour; its handle stays.
PLATFORM_API BOOL RecolorSharedBrush(HBRUSH brush, COLORREF color);
// A new bitmap with the same format, size and pixels (a section stays a
// section); null with the last error set.
PLATFORM_API HBITMAP DuplicateBitmap(HBITMAP bitmap);

// Test controls. While set, every face is the built-in test font (fonts
// created before keep the face they have).
PLATFORM_API void UseTestFontForAllFaces(bool on);
// The screen's depth for GetDeviceCaps(BITSPIXEL): 32, or 8 for a
// low-colour screen. Drawing is unchanged.
PLATFORM_API void SetScreenBitsPerPixel(int bits);
// Live GDI objects, stock objects included: lets tests check that a
// component deletes what it creates.
PLATFORM_API size_t GdiObjectCount();

}  // namespace tessel::platform
