// Points, sizes and rectangles, and the rectangle arithmetic of user.
// A rectangle holds the pixels from left to right - 1 and top to bottom - 1.
#pragma once

#include "win/types.h"

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

extern "C" {

PLATFORM_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
PLATFORM_API BOOL SetRectEmpty(LPRECT rect);
PLATFORM_API BOOL CopyRect(LPRECT destination, const RECT* source);
// True when the rectangle holds no pixel (right <= left or bottom <= top).
PLATFORM_API BOOL IsRectEmpty(const RECT* rect);
PLATFORM_API BOOL PtInRect(const RECT* rect, POINT point);
PLATFORM_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
PLATFORM_API BOOL InflateRect(LPRECT rect, int dx, int dy);
// The common part; an empty result is (0, 0, 0, 0) and FALSE.
PLATFORM_API BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b);
// The smallest rectangle holding both; empty rectangles do not count.
PLATFORM_API BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b);
PLATFORM_API BOOL EqualRect(const RECT* a, const RECT* b);

}  // extern "C"
