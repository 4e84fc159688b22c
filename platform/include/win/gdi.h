// GDI objects and device contexts (gdi, "GDI32.DLL"): colours, the object
// handles, memory device contexts and their state, pens, brushes, lines and
// shapes, palettes and device capabilities. Bitmaps and blits are in
// win/bitmap.h, regions and clipping in win/region.h, fonts and text in
// win/font.h.
//
// An object handle is a small typed id with a generation count: a deleted,
// foreign or wrongly typed value fails (ERROR_INVALID_HANDLE) and never
// reaches another object. Device contexts draw into 32-bit BGRA surfaces:
// fills, lines and text write colour with alpha 0.
#pragma once

#include "win/rect.h"
#include "win/types.h"

// 0x00BBGGRR.
typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
#define CLR_INVALID 0xFFFFFFFFu

// Any object handle converts to HGDIOBJ, as on the original.
typedef void* HGDIOBJ;
struct HDC__;
typedef HDC__* HDC;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HPEN__;
typedef HPEN__* HPEN;
struct HFONT__;
typedef HFONT__* HFONT;
struct HRGN__;
typedef HRGN__* HRGN;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;

#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Stock objects, shared and never deleted.
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15
#define DEFAULT_GUI_FONT 17

// Brushes.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_PATTERN 3

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;  // the pattern bitmap of a BS_PATTERN brush
} LOGBRUSH, *LPLOGBRUSH;

// Pens. A pen wider than one pixel draws solid with round ends.
#define PS_SOLID 0
#define PS_DASH 1        // 18 on, 6 off
#define PS_DOT 2         // 3 on, 3 off
#define PS_DASHDOT 3     // 9 on, 6 off, 3 on, 6 off
#define PS_DASHDOTDOT 4  // 9 on, 3 off, 3 on, 3 off, 3 on, 3 off
#define PS_NULL 5
#define PS_STYLE_MASK 0x0000000Fu

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x: the width
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

// Background modes: the gaps of styled lines and the cells of text are
// filled with the background colour in OPAQUE mode.
#define TRANSPARENT 1
#define OPAQUE 2

// Stretch modes (win/bitmap.h).
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Layouts: LAYOUT_RTL mirrors x about the width of the DC's surface.
#define LAYOUT_RTL 0x00000001u
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008u
#define GDI_ERROR 0xFFFFFFFFu

// Device capabilities: a 96 DPI screen of 1024 x 768 at 32 bits per pixel.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Palettes are accepted and change nothing: every surface holds true colour.
typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;

extern "C" {

// Objects. GetObjectW with a null buffer gives the size it would write; a
// buffer smaller than the object's structure gets what fits (a DIB section
// fills DIBSECTION when the buffer is large enough, else BITMAP).
PLATFORM_API HGDIOBJ GetStockObject(int object);
PLATFORM_API int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
PLATFORM_API DWORD GetObjectType(HGDIOBJ object);
// The previously selected object of that type; null (HGDI_ERROR for a
// region) on failure. A bitmap can be in one memory DC at a time.
PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
PLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Stock objects and the system's shared brushes stay; a bitmap selected into
// a DC is not deleted (FALSE). A pen, brush or font still selected somewhere
// goes with its handle but keeps drawing there until it is replaced.
IMPORTED_API(BOOL, DeleteObject, (HGDIOBJ object));

// Memory device contexts, compatible with the screen (dc is ignored); each
// starts with a 1 x 1 monochrome bitmap, black pen, white brush and the
// system font.
PLATFORM_API HDC CreateCompatibleDC(HDC dc);
PLATFORM_API BOOL DeleteDC(HDC dc);
// Saves the whole state (selected objects, colours, modes, origins, clip,
// layout); RestoreDC takes a level from SaveDC, or -n for the n-th latest.
PLATFORM_API int SaveDC(HDC dc);
PLATFORM_API BOOL RestoreDC(HDC dc, int savedDc);
PLATFORM_API int SetBkMode(HDC dc, int mode);
PLATFORM_API int GetBkMode(HDC dc);
PLATFORM_API COLORREF SetBkColor(HDC dc, COLORREF color);
PLATFORM_API COLORREF GetBkColor(HDC dc);
PLATFORM_API COLORREF SetTextColor(HDC dc, COLORREF color);
PLATFORM_API COLORREF GetTextColor(HDC dc);
PLATFORM_API int SetStretchBltMode(HDC dc, int mode);
// Logical (0, 0) lands at the viewport origin; there are no other mappings.
PLATFORM_API BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
PLATFORM_API BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
// Pattern brushes start their pattern at the brush origin (device pixels).
PLATFORM_API BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
PLATFORM_API DWORD SetLayout(HDC dc, DWORD layout);
PLATFORM_API DWORD GetLayout(HDC dc);
PLATFORM_API int GetDeviceCaps(HDC dc, int index);

// Pens, brushes, lines and shapes with the selected pen and brush.
PLATFORM_API HPEN CreatePen(int style, int width, COLORREF color);
PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
// The pattern is a copy of the bitmap; a monochrome pattern draws its 0
// pixels in the text colour and its 1 pixels in the background colour.
PLATFORM_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
PLATFORM_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// Draws to (x, y) without its end point and moves there.
PLATFORM_API BOOL LineTo(HDC dc, int x, int y);
PLATFORM_API BOOL Polyline(HDC dc, const POINT* points, int count);
// Filled with the brush (alternate filling), outlined with the pen.
PLATFORM_API BOOL Polygon(HDC dc, const POINT* points, int count);
// Outline on the rectangle's edge pixels, inside filled with the brush; with
// the null pen the fill covers (left, top, right - 1, bottom - 1).
PLATFORM_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
PLATFORM_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the surface or the clip region.
PLATFORM_API COLORREF GetPixel(HDC dc, int x, int y);

PLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* palette);
PLATFORM_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
PLATFORM_API UINT RealizePalette(HDC dc);

}  // extern "C"
