// The visual-styles library ("UXTHEME.DLL"): its types only. The library
// itself does not exist here (LoadLibraryW gives ERROR_MOD_NOT_FOUND), so
// its callers bind its functions by name and fall back when they are
// missing; these are the records those functions take.
#pragma once

#include "win/bitmap.h"
#include "win/error.h"
#include "win/font.h"
#include "win/imagelist.h"
#include "win/rect.h"
#include "win/types.h"

struct HTHEME__;
typedef HTHEME__* HTHEME;
struct HPAINTBUFFER__;
typedef HPAINTBUFFER__* HPAINTBUFFER;

// Frame margins, in the library's order.
typedef struct _MARGINS {
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
} MARGINS, *PMARGINS;

#define MAX_INTLIST_COUNT 402
typedef struct _INTLIST {
    int iValueCount;
    int iValues[MAX_INTLIST_COUNT];
} INTLIST, *PINTLIST;

enum THEMESIZE {
    TS_MIN = 0,   // the smallest size of the part
    TS_TRUE = 1,  // its size without stretching
    TS_DRAW = 2,  // the size drawing would take
};

enum PROPERTYORIGIN {
    PO_STATE = 0,
    PO_PART = 1,
    PO_CLASS = 2,
    PO_GLOBAL = 3,
    PO_NOTFOUND = 4,
};

typedef int(WINAPI* DTT_CALLBACK_PROC)(HDC dc, LPWSTR text, int length, LPRECT rect, UINT flags, LPARAM lParam);

// Options of DrawThemeTextEx; dwSize is sizeof(DTTOPTS).
typedef struct _DTTOPTS {
    DWORD dwSize;
    DWORD dwFlags;
    COLORREF crText;
    COLORREF crBorder;
    COLORREF crShadow;
    int iTextShadowType;
    POINT ptShadowOffset;
    int iBorderSize;
    int iFontPropId;
    int iColorPropId;
    int iStateId;
    BOOL fApplyOverlay;
    int iGlowSize;
    DTT_CALLBACK_PROC pfnDrawTextCallback;
    LPARAM lParam;
} DTTOPTS, *PDTTOPTS;

// Options of DrawThemeBackgroundEx; dwSize is sizeof(DTBGOPTS).
typedef struct _DTBGOPTS {
    DWORD dwSize;
    DWORD dwFlags;
    RECT rcClip;
} DTBGOPTS, *PDTBGOPTS;

#define DTBG_CLIPRECT 0x00000001u

enum BP_BUFFERFORMAT {
    BPBF_COMPATIBLEBITMAP = 0,
    BPBF_DIB = 1,
    BPBF_TOPDOWNDIB = 2,
    BPBF_TOPDOWNMONODIB = 3,
};

typedef struct _BP_PAINTPARAMS {
    DWORD cbSize;
    DWORD dwFlags;
    const RECT* prcExclude;
    const BLENDFUNCTION* pBlendFunction;
} BP_PAINTPARAMS, *PBP_PAINTPARAMS;

// Theme property ids the system's code reads.
#define TMT_BORDERCOLOR 3801
