// Painting windows (user, "USER32.DLL"): update regions, WM_PAINT and the
// DCs of windows.
//
// Each top-level window owns a surface; the window and its children draw
// into it through DCs clipped to what shows of them: the parent's client
// area, window regions, the children (WS_CLIPCHILDREN) and the siblings
// above (WS_CLIPSIBLINGS). A hidden window's DCs draw nothing. WM_PAINT
// reaches a parent before its children; unless the parent has
// WS_CLIPCHILDREN, invalidating it invalidates its children too, so they
// paint again over what the parent painted.
#pragma once

#include "win/region.h"
#include "win/window.h"

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;   // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;  // the bounds of the update region, client coordinates
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// RedrawWindow
#define RDW_INVALIDATE 0x0001u
#define RDW_INTERNALPAINT 0x0002u
#define RDW_ERASE 0x0004u
#define RDW_VALIDATE 0x0008u
#define RDW_NOINTERNALPAINT 0x0010u
#define RDW_NOERASE 0x0020u
#define RDW_NOCHILDREN 0x0040u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_UPDATENOW 0x0100u
#define RDW_ERASENOW 0x0200u
#define RDW_FRAME 0x0400u
#define RDW_NOFRAME 0x0800u

// GetDCEx
#define DCX_WINDOW 0x00000001u
#define DCX_CACHE 0x00000002u
#define DCX_NORESETATTRS 0x00000004u
#define DCX_CLIPCHILDREN 0x00000008u
#define DCX_CLIPSIBLINGS 0x00000010u
#define DCX_PARENTCLIP 0x00000020u
#define DCX_EXCLUDERGN 0x00000040u
#define DCX_INTERSECTRGN 0x00000080u
#define DCX_LOCKWINDOWUPDATE 0x00000400u

extern "C" {

// Adds the rectangle (client coordinates; null for the whole client area)
// to the update region; erase asks for WM_ERASEBKGND.
PLATFORM_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
PLATFORM_API BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
PLATFORM_API BOOL ValidateRect(HWND window, const RECT* rect);
// The bounds of the update region (client coordinates); FALSE when it is
// empty. erase sends WM_ERASEBKGND now when it is pending.
PLATFORM_API BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// A copy of the update region into region; its kind.
PLATFORM_API int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// Sends WM_PAINT now to the window and its children that need it.
PLATFORM_API BOOL UpdateWindow(HWND window);
// Invalidates or validates the rectangle or region (client coordinates) of
// the window, its frame (RDW_FRAME) and its children as the flags say, and
// with RDW_UPDATENOW or RDW_ERASENOW paints or erases before it returns.
PLATFORM_API BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);

// Sends WM_NCPAINT and WM_ERASEBKGND when they are pending and gives a DC
// clipped to the update region; rcPaint holds its bounds. The region is
// validated.
PLATFORM_API HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
PLATFORM_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// A DC of the window's client area (its whole window with DCX_WINDOW, the
// screen for a null window or the desktop window), clipped to what shows of
// the window; the screen's DC draws over the windows as the screen shows
// them, and its drawing stays on the screen until a window below paints
// there or a top-level window changes;
// DCX_CLIPCHILDREN and DCX_CLIPSIBLINGS clip as the styles would, and
// DCX_INTERSECTRGN also to region (screen coordinates; the caller keeps it).
// Every DC is given back with ReleaseDC.
PLATFORM_API HDC GetDC(HWND window);
PLATFORM_API HDC GetDCEx(HWND window, HRGN region, DWORD flags);
// Origin at the window's top-left corner, the frame included.
PLATFORM_API HDC GetWindowDC(HWND window);
PLATFORM_API int ReleaseDC(HWND window, HDC dc);

// Holds back the drawing of the window and its descendants (every window's
// for the desktop window): their DCs draw nothing, except those asked for
// with DCX_LOCKWINDOWUPDATE, and what they would have drawn on is painted
// again when the lock ends. One window at a time: locking fails while a
// window is locked; a null window ends the lock (FALSE when none was held).
PLATFORM_API BOOL LockWindowUpdate(HWND window);

}  // extern "C"
