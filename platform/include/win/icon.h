// Icons and cursors as objects (user): a colour bitmap (null for a
// monochrome icon) and a mask, copied in and out, so the caller keeps owning
// the bitmaps it passes and receives. Handles are typed ids with a
// generation count like GDI objects.
#pragma once

#include "win/bitmap.h"

struct HICON__;
typedef HICON__* HICON;
typedef HICON HCURSOR;

typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;   // for a monochrome icon: the AND mask above the XOR image
    HBITMAP hbmColor;  // null for a monochrome icon
} ICONINFO, *PICONINFO;

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008

#define LR_DEFAULTCOLOR 0x00000000u
#define LR_MONOCHROME 0x00000001u
#define LR_DEFAULTSIZE 0x00000040u

extern "C" {

PLATFORM_API HICON CreateIconIndirect(PICONINFO info);
// New copies of the icon's bitmaps, which the caller deletes.
PLATFORM_API BOOL GetIconInfo(HICON icon, PICONINFO info);
PLATFORM_API HICON CopyIcon(HICON icon);
PLATFORM_API BOOL DestroyIcon(HICON icon);
PLATFORM_API BOOL DestroyCursor(HCURSOR cursor);
// The icon at (x, y) stretched to width x height (its own size for 0, the
// system's icon size with DI_DEFAULTSIZE). A 32-bit colour bitmap with any
// alpha is blended by its alpha; otherwise DI_MASK ANDs the mask and
// DI_IMAGE XORs the image in.
PLATFORM_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker,
                             UINT flags);
// An icon or cursor from one image of an icon resource: a DIB whose height
// counts the XOR image and the AND mask (cursors start with their hot spot
// as two 16-bit values), or a PNG. Data shorter than its header says is
// refused (ERROR_INVALID_DATA).
PLATFORM_API HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD version, int width, int height,
                                            UINT flags);
// The id of the image of an icon directory resource (a 6-byte header and
// 14-byte entries) that best fits width x height (the system's icon size for
// 0 with LR_DEFAULTSIZE, else the first image's): the smallest size
// difference, then the deepest colour; 0 when none.
PLATFORM_API int LookupIconIdFromDirectoryEx(PBYTE directory, BOOL icon, int width, int height, UINT flags);

}  // extern "C"
