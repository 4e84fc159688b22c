// The gallery's drawing page: what GDI and user's drawing calls draw.
#pragma once

#include "win/gdi.h"

namespace gallery {

constexpr int kDrawingWidth = 640;
constexpr int kDrawingHeight = 480;
// Everything above this line uses the test font; the band below shows DejaVu.
constexpr int kDejaVuTop = 396;

// Draws the page into a DC holding a bitmap of kDrawingWidth x kDrawingHeight.
void DrawDrawingPage(HDC dc);

}  // namespace gallery
