// The image manager's pixel services: 32-bit sections made, read, copied,
// premultiplied, mirrored, cut and flattened; PNG and 32-bit bitmaps
// recognised and loaded from resources and files; and the blending members
// of CSKImageManager (its stores are in SKImageManager.h).
#pragma once

#include "win/bitmap.h"
#include "win/classlib/classlib.h"
#include "win/icon.h"

// A bottom-up 32-bit section; its pixels through bits when given.
HBITMAP MakeAlphaSection(HDC dc, int width, int height, void** bits = nullptr);
// TRUE only for a 32-bit bitmap: a 52-byte information block (the 40-byte
// header first) and width × height × 4 pixel bytes, both delete[]'d by the caller.
BOOL ReadAlphaPixels(HDC dc, HBITMAP bitmap, BITMAPINFO** header, BYTE** pixels, UINT* size);
HBITMAP DuplicateAlphaBitmap(HBITMAP bitmap, void** bits = nullptr);
// A premultiplied copy. With a flag (0xFFFFFFFF at first): it ends 1 when
// the picture needs blending (a partly transparent pixel, an opaque one
// after a transparent one, or any pixel seen first), and then 0 keeps the
// copy's pixels unconverted.
HBITMAP MakePremultipliedCopy(HBITMAP bitmap, DWORD* alpha = nullptr, void** bits = nullptr);
HBITMAP MirrorAlphaRows(HBITMAP bitmap);
// n sections of width / n each, into results (n of them).
BOOL CutAlphaStrip(HBITMAP bitmap, int n, HBITMAP* results);
// A 24-bit copy: alpha 120 or more keeps the colour (× 255 / 256), the rest
// takes the background.
HBITMAP FlattenAlphaBitmap(HBITMAP bitmap, COLORREF background);
HBITMAP FlattenAlphaBitmap(UINT resourceId, COLORREF background);
COLORREF PixelOfBitmap(HBITMAP bitmap, int x, int y);
COLORREF PixelOfBitmapResource(UINT resourceId, int x, int y);
SIZE IconPixelSize(HICON icon);
HICON ResizeIcon(HICON icon, int width, int height, int newWidth);

BOOL FileHoldsPng(LPCWSTR path);
BOOL FileHoldsAlphaBitmap(LPCWSTR path);
BOOL ResourceHoldsPng(HMODULE module, LPCWSTR name);
BOOL ResourceHoldsPng(UINT resourceId);
BOOL ResourceHoldsAlphaBitmap(HMODULE module, LPCWSTR name);
BOOL ResourceHoldsAlphaBitmap(UINT resourceId);
HBITMAP ReadAlphaBitmapResource(HMODULE module, LPCWSTR name);
HBITMAP ReadAlphaBitmapResource(UINT resourceId);
// The first 32-bit entry of an ".ico" file of that width (any for 0) whose
// bytes hold its header and pixels.
HBITMAP ReadAlphaBitmapFromIconFile(LPCWSTR path, int width);
HBITMAP ReadImageResource(HMODULE module, LPCWSTR name, BOOL* alpha);
HBITMAP ReadImageResource(LPCWSTR name, BOOL* alpha);
// PNG, then a bitmap file; the system's picture loader is absent, so other
// files give none.
HBITMAP ReadImageFile(LPCWSTR path, BOOL* alpha);

BOOL RunsOnWindows2000OrLater();
BOOL CommonControlsAtLeast6();

// CSKImageManager, with the blending members above.
#include "app/skin/image/SKImageManager.h"
