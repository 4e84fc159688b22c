// Tool tips ("tooltips_class32"; comctl, "COMCTL32.DLL", reached through
// win/commctrl.h): a topmost pop-up that shows a line of text for the tool
// under the mouse.
//
// A tool is a window's client area (TTF_IDISHWND: uId is the window) or a
// rectangle of a window (hwnd, uId, rect). The tool tip sees the mouse
// through TTM_RELAYEVENT, or by itself for tools added with TTF_SUBCLASS.
// When the mouse rests on a tool for the initial delay (the double-click
// time, on the layer's clock) the tip shows below the cursor (TTF_CENTERTIP:
// below the tool's middle); it hides when the mouse leaves the tool, at a
// button press and after ten initial delays. A move to another tool while a
// tip shows brings that tool's tip after a fifth of the initial delay.
// Without TTS_ALWAYSTIP a tip shows only while the tool's top-level window
// is active; TTM_ACTIVATE (FALSE) keeps it from showing at all.
//
// The text is the tool's own, or asked of the tool's window when it is
// LPSTR_TEXTCALLBACKW: TTN_NEEDTEXTW with an 80-character buffer szText
// that lpszText points at (TTN_NEEDTEXTA when the window answers
// WM_NOTIFYFORMAT with NFR_ANSI); what the window leaves there is read to
// its terminator within those 80 characters. Without TTS_NOPREFIX an
// ampersand is not shown ("&&" shows one). The tip is drawn in COLOR_INFOBK
// with COLOR_INFOTEXT, framed in COLOR_WINDOWFRAME; TTS_BALLOON makes it a
// rounded balloon whose stem points at the cursor (or the tool's middle),
// shaped with a window region. The tip never takes the mouse: it is
// transparent to hit testing.
#pragma once

#include "win/customdraw.h"

#define TOOLTIPS_CLASSW L"tooltips_class32"

// Styles.
#define TTS_ALWAYSTIP 0x01u
#define TTS_NOPREFIX 0x02u
#define TTS_NOANIMATE 0x10u
#define TTS_NOFADE 0x20u
#define TTS_BALLOON 0x40u
#define TTS_CLOSE 0x80u

// Tool flags.
#define TTF_IDISHWND 0x0001u
#define TTF_CENTERTIP 0x0002u
#define TTF_RTLREADING 0x0004u
#define TTF_SUBCLASS 0x0010u
#define TTF_TRACK 0x0020u
#define TTF_ABSOLUTE 0x0080u
#define TTF_TRANSPARENT 0x0100u
#define TTF_PARSELINKS 0x1000u
#define TTF_DI_SETITEM 0x8000u  // TTN_NEEDTEXT: keep the text given

#define LPSTR_TEXTCALLBACKW ((LPWSTR)-1L)

// Messages.
#define TTM_ACTIVATE (WM_USER + 1)    // wParam TRUE or FALSE
#define TTM_RELAYEVENT (WM_USER + 7)  // lParam MSG*: mouse messages of a tool's window
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_POP (WM_USER + 28)       // hides the tip
#define TTM_ADDTOOLW (WM_USER + 50)  // TRUE when added
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)

// Notifications, to the tool's window.
#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXTW TTN_GETDISPINFOW

typedef struct tagTOOLINFOW {
    UINT cbSize;  // sizeof(TOOLINFOW), or the sizes without lpReserved, or also without lParam
    UINT uFlags;
    HWND hwnd;  // the window the tool belongs to, which is asked for its text
    UINT_PTR uId;
    RECT rect;  // client coordinates of hwnd; not used with TTF_IDISHWND
    HINSTANCE hinst;
    LPWSTR lpszText;  // the text, LPSTR_TEXTCALLBACKW, or null
    LPARAM lParam;
    void* lpReserved;
} TOOLINFOW, *LPTOOLINFOW;
typedef TOOLINFOW TOOLINFO;

typedef struct tagNMTTDISPINFOW {
    NMHDR hdr;  // idFrom: the tool's uId
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOW, *LPNMTTDISPINFOW;

typedef struct tagNMTTDISPINFOA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOA, *LPNMTTDISPINFOA;
