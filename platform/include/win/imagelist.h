// Image lists (comctl, "COMCTL32.DLL"; reached through win/commctrl.h):
// equally sized images kept side by side, each with a mask, drawn into a DC.
//
// A handle is a typed id with a generation count: a destroyed, foreign or
// wrongly typed value fails (ERROR_INVALID_HANDLE) and never reaches another
// list. Images and image indexes are checked: an index out of range gives
// FALSE, -1 or null.
//
// The images are held in a bitmap of the list's colour depth, laid out in
// one row (image i at x = i × width): 32 bits for ILC_COLOR32, 24 bits for
// every other depth. A list made with ILC_MASK keeps a monochrome mask
// beside it, 1 (white) where an image is transparent. In a 32-bit list an
// image with any alpha byte that is not 0 is an alpha image: it is blended
// by its alpha (straight, as PNG files and icons hold it) and its mask,
// when the list has one and none was given, is where the alpha is 0.
#pragma once

#include "win/icon.h"

struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

#define ILC_MASK 0x00000001u
#define ILC_COLOR 0x00000000u
#define ILC_COLORDDB 0x000000FEu
#define ILC_COLOR4 0x00000004u
#define ILC_COLOR8 0x00000008u
#define ILC_COLOR16 0x00000010u
#define ILC_COLOR24 0x00000018u
#define ILC_COLOR32 0x00000020u

// Drawing: ILD_NORMAL draws a masked image's transparent pixels in the
// background colour (rgbBk, the list's own for CLR_DEFAULT), or leaves them
// when that is CLR_NONE; ILD_TRANSPARENT always leaves them; an image
// without a mask covers its rectangle. ILD_IMAGE copies the image's pixels
// as they are, mask and alpha unused. ILD_MASK copies the mask (monochrome:
// its 0 pixels take the DC's text colour, its 1 pixels the background
// colour). With ILD_ROP the mask (ILD_MASK) or the image is blitted with
// dwRop, the image's background colour for a monochrome target being rgbBk.
#define ILD_NORMAL 0x00000000u
#define ILD_TRANSPARENT 0x00000001u
#define ILD_MASK 0x00000010u
#define ILD_IMAGE 0x00000020u
#define ILD_ROP 0x00000040u

// ILS_SATURATE draws the image in grey (0.299 red + 0.587 green + 0.114
// blue), keeping its alpha.
#define ILS_NORMAL 0x00000000u
#define ILS_SATURATE 0x00000004u

typedef struct _IMAGEINFO {
    HBITMAP hbmImage;  // the list's bitmaps: valid until the list grows or goes
    HBITMAP hbmMask;   // null without ILC_MASK
    int Unused1;
    int Unused2;
    RECT rcImage;  // the image's place in them
} IMAGEINFO;

typedef struct _IMAGELISTDRAWPARAMS {
    DWORD cbSize;  // sizeof(IMAGELISTDRAWPARAMS)
    HIMAGELIST himl;
    int i;
    HDC hdcDst;
    int x;
    int y;
    int cx;  // the part of the image drawn, from (xBitmap, yBitmap); 0: to its edge
    int cy;
    int xBitmap;
    int yBitmap;
    COLORREF rgbBk;
    COLORREF rgbFg;  // not used: no blending with a foreground colour
    UINT fStyle;
    DWORD dwRop;
    DWORD fState;
    DWORD Frame;
    COLORREF crEffect;
} IMAGELISTDRAWPARAMS;

extern "C" {

// Images of cx × cy (1 to 32767 each); room for initial images, growing by
// grow (at least 1) when full. The background colour starts as CLR_NONE.
PLATFORM_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
PLATFORM_API BOOL ImageList_Destroy(HIMAGELIST list);
// Adds the bitmap's images (width / cx of them, at least one; rows beyond
// its height are black), with the mask bitmap's matching parts when the list
// has a mask. The index of the first, -1 on failure. The bitmaps stay the
// caller's and are not changed.
PLATFORM_API int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The same with the mask made of the pixels of colour mask, which become
// black in the stored image; without ILC_MASK as ImageList_Add.
PLATFORM_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
PLATFORM_API int ImageList_GetImageCount(HIMAGELIST list);
PLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
PLATFORM_API BOOL ImageList_GetImageInfo(HIMAGELIST list, int i, IMAGEINFO* info);
// A new icon of the image (32-bit colour, black where it is transparent, and
// the mask); the caller destroys it. flags are not used.
PLATFORM_API HICON ImageList_GetIcon(HIMAGELIST list, int i, UINT flags);
// ImageList_DrawIndirect with rgbBk and rgbFg CLR_DEFAULT.
PLATFORM_API BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style);
// Draws as the target DC's blits do (its origin, clipping and mirroring).
PLATFORM_API BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS* params);
// The previous colour; CLR_NONE for none.
PLATFORM_API COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
PLATFORM_API COLORREF ImageList_GetBkColor(HIMAGELIST list);

}  // extern "C"
