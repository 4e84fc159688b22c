// Bitmaps, device-independent bitmaps and blits (gdi, "GDI32.DLL"), with the
// blending calls of "MSIMG32.DLL" (AlphaBlend, TransparentBlt, GradientFill),
// which gdi also answers as that module.
//
// Pixel rules: colour bitmaps and 32-bit sections hold BGRA; SRCCOPY copies
// all four bytes, the other raster operations combine all four bytes bitwise.
// Monochrome bitmaps are 1 bit deep: a colour source becomes 1 where it
// equals the source DC's background colour, and a monochrome source draws 0
// in the destination DC's text colour and 1 in its background colour.
// Sections of 1, 4 and 8 bits draw through their colour table. In a DC with
// LAYOUT_RTL the destination is mirrored, and so is the picture unless the
// raster operation carries NOMIRRORBITMAP or the layout
// LAYOUT_BITMAPORIENTATIONPRESERVED.
#pragma once

#include "win/gdi.h"

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // a section's pixels, null for other bitmaps
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

// 40 bytes. A positive height stores the rows bottom-up, a negative one top-down.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#pragma pack(push, 2)
// The 14 bytes before the header in a ".bmp" file.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;  // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define CBM_INIT 0x04

// Raster operations: the pattern (the DC's brush), the source and the
// destination combined bit by bit as the operation's index says.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define DSTINVERT 0x00550009u
#define PATCOPY 0x00F00021u
#define PATINVERT 0x005A0049u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define NOMIRRORBITMAP 0x80000000u

// AlphaBlend: sources are premultiplied; each destination byte becomes
// source + destination × (255 − alpha) / 255, where the source is first
// scaled by SourceConstantAlpha and alpha is its alpha byte with
// AC_SRC_ALPHA, else the constant.
typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

typedef USHORT COLOR16;
typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;  // colour channels in the high byte
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX;
typedef struct _GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;
#define GRADIENT_FILL_RECT_H 0x00000000u
#define GRADIENT_FILL_RECT_V 0x00000001u

extern "C" {

// A bitmap like the one selected into dc (32-bit colour; monochrome when dc
// holds a monochrome bitmap); null dc means the screen.
PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Monochrome (1 plane, 1 bit) or 32-bit bitmaps; bits, when given, are rows
// of whole 16-bit words.
PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A section whose pixels the caller reads and writes at *bits while GDI
// draws into them: BI_RGB at 1, 4, 8, 24 or 32 bits, bottom-up or top-down.
// Sizes whose bytes overflow or exceed 256 MiB are refused
// (ERROR_INVALID_PARAMETER).
PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                      DWORD offset);
// A bitmap compatible with dc, filled from the DIB's bits with CBM_INIT.
PLATFORM_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                    const BITMAPINFO* info, UINT usage);
// Rows of the bitmap as a DIB of the format info asks (1, 24 or 32 bits);
// with null bits and biBitCount 0, only the header is filled. The number of
// rows copied, 0 on failure.
PLATFORM_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
PLATFORM_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                           UINT usage);

PLATFORM_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
PLATFORM_API BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// COLORONCOLOR (and the two other scan modes) take the nearest source pixel;
// HALFTONE averages the source pixels each destination pixel covers, and
// interpolates between neighbours when enlarging. Negative sizes mirror.
PLATFORM_API BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                             int sourceWidth, int sourceHeight, DWORD rop);

PLATFORM_API BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                             int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
// Copies the source pixels whose colour differs from transparent.
PLATFORM_API BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                                 int sourceWidth, int sourceHeight, UINT transparent);
// Rectangles only: each rectangle runs from its upper-left vertex's colour to
// its lower-right vertex's, across (H) or down (V).
PLATFORM_API BOOL GradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode);

}  // extern "C"
