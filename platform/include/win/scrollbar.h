// Scroll bars (user, "USER32.DLL"): the window scroll bars that WS_HSCROLL
// and WS_VSCROLL give a window's frame, and the calls that scroll-bar
// controls (SB_CTL) answer through their SBM_ messages.
//
// DefWindowProcW draws window scroll bars classically and tracks a press
// under capture: an arrow or page area sends its SB_ code at once, again
// after 4/5 of the double-click time and then every 1/10 of it while the
// button stays down over it; dragging the thumb sends SB_THUMBTRACK (the
// position also in SIF_TRACKPOS), and the release SB_THUMBPOSITION; every
// press ends with SB_ENDSCROLL. The window moves its own content and sets
// the new position.
#pragma once

#include "win/window.h"

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

// WM_HSCROLL and WM_VSCROLL codes (the low word of wParam).
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000u
#define ESB_DISABLE_LTUP 0x0001u
#define ESB_DISABLE_LEFT ESB_DISABLE_LTUP
#define ESB_DISABLE_UP ESB_DISABLE_LTUP
#define ESB_DISABLE_RTDN 0x0002u
#define ESB_DISABLE_RIGHT ESB_DISABLE_RTDN
#define ESB_DISABLE_DOWN ESB_DISABLE_RTDN
#define ESB_DISABLE_BOTH 0x0003u

// Scroll-bar control messages (the controls come with the common controls).
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

typedef struct tagSCROLLINFO {
    UINT cbSize;  // sizeof(SCROLLINFO)
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

extern "C" {

// Sets what fMask names and keeps the rest in bounds: the page within 0 to
// nMax - nMin + 1, the position within nMin to nMax - max(page - 1, 0). A
// window bar shows when its range can scroll and hides when it cannot
// (SIF_DISABLENOSCROLL disables it instead). The new position.
IMPORTED_API(int, SetScrollInfo, (HWND window, int bar, LPCSCROLLINFO info, BOOL redraw));
IMPORTED_API(BOOL, GetScrollInfo, (HWND window, int bar, LPSCROLLINFO info));
// The previous position.
IMPORTED_API(int, SetScrollPos, (HWND window, int bar, int position, BOOL redraw));
PLATFORM_API int GetScrollPos(HWND window, int bar);
// Sets or clears WS_HSCROLL and WS_VSCROLL and recomputes the frame.
PLATFORM_API BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// Disables the arrows the ESB_ flags name; FALSE when nothing changed.
IMPORTED_API(BOOL, EnableScrollBar, (HWND window, UINT bars, UINT arrows));

}  // extern "C"
