// Skinned system drawing: the skin's own DrawEdge and DrawFrameControl in
// the skin's colours and border sizes, rectangle-filling primitives, icon
// sizes, DIB palettes and the loader of the skin file's bitmap resources.
// Colours are the current skin's system colours (the system's own while no
// skin is loaded); border thicknesses its SM_CXBORDER and SM_CYBORDER.
#pragma once

#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/icon.h"
#include "win/types.h"

BOOL SKFillSolidRect(HDC dc, const RECT* rect, COLORREF color);
BOOL SKFillSolidRect(HDC dc, int x, int y, int cx, int cy, COLORREF color);
BOOL SKFillRect(HDC dc, int x, int y, int cx, int cy, HBRUSH brush);
// Four bands of width inside rect: top and left (each short of the far
// corner by width), right and bottom over the whole side.
void SKDrawFrameBands(HDC dc, const RECT* rect, int width, COLORREF color);
void SKDrawFrameBands(HDC dc, const RECT* rect, int width, HBRUSH brush);

// DrawEdge in the skin's colours; FALSE for raised and sunken together in
// one pass (without BF_FLAT) and for BF_MIDDLE with BF_DIAGONAL.
BOOL SKSkinDrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
// DrawFrameControl for the size grip, plain push buttons and scroll
// arrows; FALSE for everything else (the system then draws it).
BOOL SKSkinDrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

// 32 x 32 unless the icon's mask says otherwise.
void SKGetIconSize(HICON icon, int* cx, int* cy);

// The colour-table entries of a DIB header: biClrUsed, or 2^biBitCount at
// 8 bits or less.
DWORD SKDibColorCount(const BITMAPINFOHEADER* header);
// TRUE when bytes hold the header, its whole colour table (at most
// 2^biBitCount entries at 8 bits or less, 256 above) and the bottom-up
// image of an uncompressed DIB of 1, 4, 8, 16, 24 or 32 bits.
BOOL SKDibIsComplete(const BITMAPINFOHEADER* header, DWORD bytes);
// A palette of the header's colour table; null without one.
HPALETTE SKCreateDIBPalette(const BITMAPINFOHEADER* header);
// A bitmap compatible with the screen from a packed DIB (header, colour
// table, bits), made through palette when there is one. The caller
// vouches for the DIB's size; the form with bytes checks it first.
HBITMAP SKCreateBitmapFromDIB(const BITMAPINFOHEADER* header, HPALETTE palette);
HBITMAP SKCreateBitmapFromDIB(const BITMAPINFOHEADER* header, HPALETTE palette, DWORD bytes);
// A PNG or RT_BITMAP resource as a bitmap: PNG images through the image
// services, 24 and 32 bits as a DIB section (*alpha TRUE at 32), fewer
// bits as a device-dependent bitmap through the DIB's palette. Null for a
// resource that does not hold its whole DIB.
HBITMAP SKLoadBitmapResource(HINSTANCE instance, LPCWSTR name, BOOL* alpha);

// GetClipBox, limited to the client area for a CS_PARENTDC class; FALSE
// when nothing is left.
BOOL SKGetWindowClipBox(HWND window, HDC dc, RECT* clip);
