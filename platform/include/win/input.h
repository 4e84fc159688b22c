// Mouse and keyboard input (user, "USER32.DLL"): hit-test codes, keys and
// their state, capture, focus and activation, mouse tracking, cursors, the
// caret and the message beep.
//
// Input comes from one path, whether a test injects it
// (tessel/ui.h) or the X11 presenter reads it: the queue of the thread that
// owns the window under the cursor (the capture window while there is one)
// or the focus window. When the thread takes it from its queue, the window
// is asked WM_NCHITTEST, activated on a click (WM_MOUSEACTIVATE) and told
// WM_SETCURSOR; the message is then a client or non-client mouse message, a
// double click when two presses come within the double-click time and
// rectangle (client messages only for CS_DBLCLKS classes).
#pragma once

#include "win/icon.h"
#include "win/rect.h"
#include "win/window.h"

// WM_NCHITTEST answers.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21

// The keys and buttons down with a mouse message (its wParam).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual keys; letters and digits are their upper-case characters.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12  // Alt
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA       // ;:
#define VK_OEM_PLUS 0xBB    // =+
#define VK_OEM_COMMA 0xBC   // ,<
#define VK_OEM_MINUS 0xBD   // -_
#define VK_OEM_PERIOD 0xBE  // .>
#define VK_OEM_2 0xBF       // /?
#define VK_OEM_3 0xC0       // `~
#define VK_OEM_4 0xDB       // [{
#define VK_OEM_5 0xDC       // \|
#define VK_OEM_6 0xDD       // ]}
#define VK_OEM_7 0xDE       // '"

// TrackMouseEvent
#define TME_HOVER 0x00000001u
#define TME_LEAVE 0x00000002u
#define TME_NONCLIENT 0x00000010u
#define TME_QUERY 0x40000000u
#define TME_CANCEL 0x80000000u
#define HOVER_DEFAULT 0xFFFFFFFFu  // the system's hover time, 400 ms

typedef struct tagTRACKMOUSEEVENT {
    DWORD cbSize;  // sizeof(TRACKMOUSEEVENT)
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

// The system's cursors (LoadCursorW with a null module).
#define IDC_ARROW MAKEINTATOM(32512)
#define IDC_IBEAM MAKEINTATOM(32513)
#define IDC_WAIT MAKEINTATOM(32514)
#define IDC_SIZEWE MAKEINTATOM(32644)
#define IDC_HAND MAKEINTATOM(32649)

// MessageBeep
#define MB_OK 0x00000000u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u

extern "C" {

// Key state as the calling thread's messages have brought it so far: bit
// 0x8000 down, bit 1 toggled.
PLATFORM_API SHORT GetKeyState(int key);
// Key state at this moment (0x8000 down).
PLATFORM_API SHORT GetAsyncKeyState(int key);

// Mouse capture: every mouse message goes to the window, as a client
// message. The window that loses it gets WM_CAPTURECHANGED.
PLATFORM_API HWND SetCapture(HWND window);
PLATFORM_API BOOL ReleaseCapture();
PLATFORM_API HWND GetCapture();

// Keyboard focus: WM_KILLFOCUS to the window losing it, then WM_SETFOCUS;
// the window's top-level window is activated first. The previous focus.
PLATFORM_API HWND SetFocus(HWND window);
PLATFORM_API HWND GetFocus();
// Activation of a top-level window: it comes to the top, the window losing
// it gets WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE), then the new one;
// the default of WM_ACTIVATE gives it the focus. The previous active window.
PLATFORM_API HWND SetActiveWindow(HWND window);
PLATFORM_API HWND GetActiveWindow();
PLATFORM_API HWND GetForegroundWindow();
PLATFORM_API BOOL SetForegroundWindow(HWND window);
// The pop-up owned by the window that was active last, else the window.
PLATFORM_API HWND GetLastActivePopup(HWND window);

// One WM_MOUSELEAVE (WM_NCMOUSELEAVE with TME_NONCLIENT) when the cursor
// leaves the window's client (non-client) area, one WM_MOUSEHOVER
// (WM_NCMOUSEHOVER) when it stays for the hover time. TME_CANCEL ends the
// tracking, TME_QUERY reads it.
PLATFORM_API BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
PLATFORM_API BOOL GetCursorPos(LPPOINT point);
// The cursor that shows; the previous one.
PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
PLATFORM_API HCURSOR GetCursor();
// The system's cursors (a null module) are shared: DestroyCursor leaves
// them. A module's cursor resource (win/resource.h) is loaded once at the
// system's cursor size and shared too.
PLATFORM_API HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// 500 ms (within SM_CXDOUBLECLK by SM_CYDOUBLECLK pixels).
PLATFORM_API UINT GetDoubleClickTime();

// The caret of the calling thread: a rectangle of the window's client area
// drawn inverted, blinking every GetCaretBlinkTime milliseconds on the
// layer's clock (not at all at INFINITE: it stays as ShowCaret and HideCaret
// leave it). Hidden by HideCaret as often as it is shown by ShowCaret;
// it starts hidden. Painting hides it while BeginPaint and EndPaint run.
PLATFORM_API BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
PLATFORM_API BOOL DestroyCaret();
PLATFORM_API BOOL ShowCaret(HWND window);
PLATFORM_API BOOL HideCaret(HWND window);
PLATFORM_API BOOL SetCaretPos(int x, int y);
PLATFORM_API BOOL GetCaretPos(LPPOINT point);
PLATFORM_API UINT GetCaretBlinkTime();
PLATFORM_API BOOL SetCaretBlinkTime(UINT milliseconds);

// Makes no sound; tests read the beeps through tessel/ui.h.
PLATFORM_API BOOL MessageBeep(UINT type);

}  // extern "C"
