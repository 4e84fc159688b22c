// Window messages (user, "USER32.DLL"): the messages, each thread's queue,
// sending and posting, the message loop, window procedures and their
// default processing, hooks and timers.
//
// Each thread has one queue, made when it first needs one. GetMessageW and
// PeekMessageW first handle the messages other threads have sent to the
// thread, then return its posted messages, then input, then WM_QUIT, then
// WM_PAINT (a parent before its children), then WM_TIMER. A message sent to
// a window of another thread waits until that thread takes it inside
// GetMessageW, PeekMessageW, WaitMessage, its own SendMessage or
// MsgWaitForMultipleObjects; never inside Sleep or a plain wait. Timers run
// on the layer's clock (win/clock.h).
#pragma once

#include "win/rect.h"
#include "win/window.h"

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // the tick count when it was posted or the input happened
    POINT pt;    // the cursor position then
} MSG, *PMSG, *LPMSG;

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_WININICHANGE 0x001A  // a setting changed: controls read their fonts and sizes again
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
// A window's query of its own active state: DefWindowProcW answers what
// WM_NCACTIVATE last said (1 active, 0 not).
#define WM_ISACTIVEICON 0x0035
#define WM_QUERYDRAGICON 0x0037
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
// A character that matches no mnemonic of an open menu: the answer's high
// word says what the menu does (MNC_), its low word the item for
// MNC_EXECUTE and MNC_SELECT.
#define WM_MENUCHAR 0x0120
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3
// wParam MSGF_DIALOGBOX, lParam the dialog.
#define WM_ENTERIDLE 0x0121
// A pop-up level that got WM_INITMENUPOPUP closes (wParam the menu).
#define WM_UNINITMENUPOPUP 0x0125
// The item chosen from a menu with MNS_NOTIFYBYPOS: wParam its position,
// lParam the menu.
#define WM_MENUCOMMAND 0x0126
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_CAPTURECHANGED 0x0215
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
// Sent to an MDI client (none in this layer).
#define WM_MDICASCADE 0x0227
#define WM_MDITILE 0x0226
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_NCMOUSEHOVER 0x02A0
#define WM_MOUSEHOVER 0x02A1
#define WM_NCMOUSELEAVE 0x02A2
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// WM_MOUSEACTIVATE answers
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
// WM_NOTIFYFORMAT
#define NFR_ANSI 1
#define NFR_UNICODE 2
#define NF_QUERY 3
#define NF_REQUERY 4
// WM_GETICON and WM_SETICON
#define ICON_SMALL 0
#define ICON_BIG 1
#define ICON_SMALL2 2
// WM_NCCALCSIZE answers
#define WVR_ALIGNTOP 0x0010
#define WVR_VALIDRECTS 0x0400
// WM_SYSCOMMAND: the low four bits carry the hit code of a mouse command.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_DEFAULT 0xF160
#define SC_CONTEXTHELP 0xF180
// WM_CHANGEUISTATE, WM_UPDATEUISTATE (low word the action, high word the
// state bits) and WM_QUERYUISTATE (the window's state bits)
#define UIS_SET 1
#define UIS_CLEAR 2
#define UIS_INITIALIZE 3
#define UISF_HIDEFOCUS 0x1
#define UISF_HIDEACCEL 0x2
#define UISF_ACTIVE 0x4
// WM_PRINT and WM_PRINTCLIENT
#define PRF_CHECKVISIBLE 0x00000001L
#define PRF_NONCLIENT 0x00000002L
#define PRF_CLIENT 0x00000004L
#define PRF_ERASEBKGND 0x00000008L
#define PRF_CHILDREN 0x00000010L
#define PRF_OWNED 0x00000020L

#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define WHEEL_DELTA 120

// PeekMessageW
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// What wakes MsgWaitForMultipleObjects.
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
#define QS_HOTKEY 0x0080u
#define QS_ALLPOSTMESSAGE 0x0100u
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// SendMessageTimeoutW
#define SMTO_NORMAL 0x0000u
#define SMTO_BLOCK 0x0001u
#define SMTO_ABORTIFHUNG 0x0002u

// Hooks.
struct HHOOK__;
typedef HHOOK__* HHOOK;
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

#define WH_CBT 5
#define WH_MOUSE 7
#define HC_ACTION 0
#define HC_NOREMOVE 3
#define HCBT_CREATEWND 3

// WH_CBT, HCBT_CREATEWND: wParam is the new window, lParam this record.
typedef struct tagCBT_CREATEWNDW {
    LPCREATESTRUCTW lpcs;
    HWND hwndInsertAfter;
} CBT_CREATEWNDW, *LPCBT_CREATEWNDW;

// WH_MOUSE: wParam is the mouse message, lParam this record.
typedef struct tagMOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd;
    UINT wHitTestCode;
    ULONG_PTR dwExtraInfo;
} MOUSEHOOKSTRUCT, *LPMOUSEHOOKSTRUCT;

// Timers.
typedef void(CALLBACK* TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD time);

extern "C" {

// Calls the procedure of a window of this thread at once; for a window of
// another thread, waits until that thread has handled it (handling the
// messages sent to this thread meanwhile). 0 when the window goes or its
// thread ends before answering.
PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessageW; text messages carry code-page text.
PLATFORM_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessageW, giving up after timeout milliseconds: 0 with ERROR_TIMEOUT.
// The answer goes to *result; non-zero on success.
PLATFORM_API LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                         UINT timeout, PDWORD_PTR result);
// Null posts to the calling thread.
PLATFORM_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Fails with ERROR_INVALID_THREAD_ID for a thread without a queue.
PLATFORM_API BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT comes once the queue holds no other posted message or input.
PLATFORM_API void PostQuitMessage(int exitCode);
// 0 for WM_QUIT, -1 for a bad window, else non-zero. WM_QUIT is returned
// whatever the message range, but not to a window filter (it names no
// window). Blocks until a message comes (a test step queued by
// tessel::platform::RunWhenIdle runs instead of blocking).
PLATFORM_API BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
PLATFORM_API BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Returns when the queue holds a message (sent messages are handled inside).
PLATFORM_API BOOL WaitMessage();
// WM_KEYDOWN and WM_SYSKEYDOWN of a key that types a character post
// WM_CHAR or WM_SYSCHAR (the US layout). TRUE when one was posted.
PLATFORM_API BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure, or the timer procedure of a WM_TIMER that
// names one of the thread's timers.
PLATFORM_API LRESULT DispatchMessageW(const MSG* msg);
PLATFORM_API LONG GetMessageTime();
// The cursor position of the last message, x in the low word.
PLATFORM_API DWORD GetMessagePos();
// A number from 0xC000 to 0xFFFF, the same for the same text (without case) in every thread.
PLATFORM_API UINT RegisterWindowMessageW(LPCWSTR name);
// Waits for one of the handles or for a message of the kinds in wakeMask;
// WAIT_OBJECT_0 + count for a message. Messages sent to the thread are
// handled inside the wait. waitAll must be FALSE (else ERROR_INVALID_PARAMETER).
PLATFORM_API DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                             DWORD wakeMask);

// Window procedures. A procedure set with an A form gets code-page text in
// WM_SETTEXT, WM_GETTEXT, WM_NCCREATE and WM_CREATE.
IMPORTED_API(LRESULT, CallWindowProcW, (WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam));
IMPORTED_API(LRESULT, CallWindowProcA, (WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam));
// The default processing: the text, the classic frame and its mouse work,
// window scroll bars, system commands, erasing, colour answers and the
// messages below.
IMPORTED_API(LRESULT, DefWindowProcW, (HWND window, UINT message, WPARAM wParam, LPARAM lParam));
IMPORTED_API(LRESULT, DefWindowProcA, (HWND window, UINT message, WPARAM wParam, LPARAM lParam));
// There are no MDI windows: these act as DefWindowProc.
IMPORTED_API(LRESULT, DefFrameProcW, (HWND window, HWND mdiClient, UINT message, WPARAM wParam, LPARAM lParam));
IMPORTED_API(LRESULT, DefFrameProcA, (HWND window, HWND mdiClient, UINT message, WPARAM wParam, LPARAM lParam));
IMPORTED_API(LRESULT, DefMDIChildProcW, (HWND window, UINT message, WPARAM wParam, LPARAM lParam));
IMPORTED_API(LRESULT, DefMDIChildProcA, (HWND window, UINT message, WPARAM wParam, LPARAM lParam));

// Hooks of the calling thread (threadId must be it): WH_CBT (window
// creation) and WH_MOUSE (a mouse message about to be returned; a non-zero
// answer drops it). The latest hook runs first and calls CallNextHookEx.
PLATFORM_API HHOOK SetWindowsHookExW(int kind, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
PLATFORM_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// A hook may unhook itself while it runs.
PLATFORM_API BOOL UnhookWindowsHookEx(HHOOK hook);

// A timer of a window of the calling thread (id as given, set again with a
// new period when it exists) or of the thread (window null: a new id). It
// gives WM_TIMER every period milliseconds of the layer's clock; a late
// timer gives one message. With a procedure, DispatchMessageW calls it.
// 0 for a window of another thread (ERROR_ACCESS_DENIED).
PLATFORM_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC procedure);
// Removes the timer and a WM_TIMER of it still waiting; FALSE when there is none.
PLATFORM_API BOOL KillTimer(HWND window, UINT_PTR id);

}  // extern "C"
