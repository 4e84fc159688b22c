// Window classes and windows (user, "USER32.DLL"): registering classes,
// creating and destroying windows, the window tree and owners, the values
// kept with a window and its class, geometry, showing, enabling and window
// regions. Messages are in win/winmsg.h, input and focus in win/input.h,
// painting in win/paint.h, scroll bars in win/scrollbar.h.
//
// A window handle is a typed id with a generation count: a destroyed or made
// up value fails with ERROR_INVALID_WINDOW_HANDLE and never reaches another
// window. A window belongs to the thread that made it.
#pragma once

#include "win/icon.h"
#include "win/region.h"
#include "win/types.h"

typedef WORD ATOM;
struct HMENU__;
typedef HMENU__* HMENU;

typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND window, LPARAM lParam);

// A class name or resource name given as a number (an atom) instead of text.
#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u  // WS_BORDER | WS_DLGFRAME
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_SIZEBOX WS_THICKFRAME
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_CHILDWINDOW WS_CHILD
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_MDICHILD 0x00000040u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_RIGHT 0x00001000u
#define WS_EX_RTLREADING 0x00002000u
#define WS_EX_LEFTSCROLLBAR 0x00004000u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_LAYERED 0x00080000u
#define WS_EX_NOINHERITLAYOUT 0x00100000u
// Mirrors the window's client coordinates, its DCs and its children's
// positions; inherited by children unless they have WS_EX_NOINHERITLAYOUT.
#define WS_EX_LAYOUTRTL 0x00400000u
#define WS_EX_COMPOSITED 0x02000000u
#define WS_EX_NOACTIVATE 0x08000000u
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)

// Class styles. CS_SAVEBITS and CS_DROPSHADOW are accepted and change nothing.
#define CS_VREDRAW 0x0001u  // a change of height repaints the whole window
#define CS_HREDRAW 0x0002u  // a change of width repaints the whole window
#define CS_DBLCLKS 0x0008u  // the window gets double clicks
#define CS_OWNDC 0x0020u
#define CS_CLASSDC 0x0040u
#define CS_PARENTDC 0x0080u  // the window's DCs clip to its parent, not to itself
#define CS_NOCLOSE 0x0200u
#define CS_SAVEBITS 0x0800u
#define CS_GLOBALCLASS 0x4000u
#define CS_DROPSHADOW 0x00020000u

#define CW_USEDEFAULT ((int)0x80000000)

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or a system colour index plus one
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXW {
    UINT cbSize;  // sizeof(WNDCLASSEXW)
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

// What WM_NCCREATE and WM_CREATE carry in lParam.
typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

// Indexes of the values kept with a window; 0 and up name its extra bytes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)  // the owner of a top-level window (the parent of a child when read)
#define GWLP_ID (-12)
#define GWL_ID GWLP_ID
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

// Indexes of the values kept with a class; 0 and up name its extra bytes.
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u  // the frame is computed again (WM_NCCALCSIZE) and drawn
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOSENDCHANGING 0x0400u
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_DEFERERASE 0x2000u
#define SWP_ASYNCWINDOWPOS 0x4000u

#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)

// What WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED carry; a handler of the
// first may change the position, size, order and flags.
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

// WM_NCCALCSIZE with wParam TRUE: rgrc[0] holds the new window rectangle
// (parent client coordinates) and gets the new client rectangle; rgrc[1] and
// rgrc[2] hold the old window and client rectangles.
typedef struct tagNCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

// What WM_STYLECHANGING and WM_STYLECHANGED carry (wParam GWL_STYLE or GWL_EXSTYLE).
typedef struct tagSTYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

extern "C" {

// Classes. A class belongs to the module that registers it (hInstance);
// CS_GLOBALCLASS makes it known to every module. Names match without case;
// a second class of the same name and module fails (ERROR_CLASS_ALREADY_EXISTS).
// A class registered with an A form has an A window procedure: text
// messages reach it as code-page text.
IMPORTED_API(ATOM, RegisterClassW, (const WNDCLASSW* windowClass));
IMPORTED_API(ATOM, RegisterClassA, (const WNDCLASSA* windowClass));
PLATFORM_API ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// The class's values; cbSize must be sizeof(WNDCLASSEXW). The class's atom, or 0.
PLATFORM_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW windowClass);
PLATFORM_API ULONG_PTR GetClassLongPtrW(HWND window, int index);
// The previous value; changes the class of every window of it.
PLATFORM_API ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value);
// Copies at most count - 1 characters and a terminator; the characters copied.
PLATFORM_API int GetClassNameW(HWND window, LPWSTR className, int count);

// Windows. The creation runs the thread's WH_CBT hook (HCBT_CREATEWND; a
// non-zero answer fails it), then WM_NCCREATE (FALSE fails it),
// WM_NCCALCSIZE, WM_CREATE (-1 fails it and destroys the window), WM_SIZE
// and WM_MOVE, and shows the window when WS_VISIBLE is given. A child's
// hMenu is its id. Windows with WS_EX_LAYOUTRTL parents inherit the layout.
PLATFORM_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
PLATFORM_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Hides the window, destroys the windows it owns, sends WM_DESTROY to it
// and then to its children (each before its own children), and WM_NCDESTROY
// to the children and last to it. Messages still queued for it are dropped;
// its handle fails from then on. Only the window's own thread can destroy it.
PLATFORM_API BOOL DestroyWindow(HWND window);
PLATFORM_API BOOL IsWindow(HWND window);
// TRUE for every window: procedures get wide text (A procedures excepted).
PLATFORM_API BOOL IsWindowUnicode(HWND window);
PLATFORM_API HWND GetDesktopWindow();

// The tree: children are kept in z-order, the top one first.
PLATFORM_API HWND GetWindow(HWND window, UINT command);
// A child's parent; a pop-up's owner; null for other top-level windows.
PLATFORM_API HWND GetParent(HWND window);
// Null makes the window top-level. The previous parent, or null.
PLATFORM_API HWND SetParent(HWND window, HWND newParent);
PLATFORM_API HWND GetAncestor(HWND window, UINT flags);
PLATFORM_API BOOL IsChild(HWND parent, HWND window);
// Top-level windows in z-order until the callback answers FALSE.
PLATFORM_API BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
// Every descendant, each child before its own children.
PLATFORM_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
PLATFORM_API DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// Values kept with a window. Setting GWL_STYLE or GWL_EXSTYLE changes the
// bits as given (WM_STYLECHANGING, WM_STYLECHANGED), without showing,
// hiding or redrawing. GWLP_WNDPROC subclasses: the previous procedure is
// returned for CallWindowProcW. An extra-bytes index must leave room for
// the value inside the class's cbWndExtra (else ERROR_INVALID_INDEX).
PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
PLATFORM_API LONG_PTR GetWindowLongPtrA(HWND window, int index);
PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
// A procedure set through the A form is an A procedure.
PLATFORM_API LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
// 32-bit values: styles, the id and extra bytes.
PLATFORM_API LONG GetWindowLongW(HWND window, int index);
PLATFORM_API LONG SetWindowLongW(HWND window, int index, LONG value);

// The window's text, through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
// GetWindowTextW copies at most count - 1 characters and a terminator.
PLATFORM_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
PLATFORM_API int GetWindowTextW(HWND window, LPWSTR text, int count);
PLATFORM_API int GetWindowTextLengthW(HWND window);

// Geometry. Window rectangles are in screen coordinates, client rectangles
// start at (0, 0). In a WS_EX_LAYOUTRTL window client x runs from the right
// edge leftwards: a client point x lies at screen x = client right - 1 - x,
// and two points given to MapWindowPoints are taken as a rectangle.
PLATFORM_API BOOL GetWindowRect(HWND window, LPRECT rect);
PLATFORM_API BOOL GetClientRect(HWND window, LPRECT rect);
PLATFORM_API BOOL ClientToScreen(HWND window, LPPOINT point);
PLATFORM_API BOOL ScreenToClient(HWND window, LPPOINT point);
// Null stands for the screen. The low word of the result is the x offset
// added, the high word the y offset (0 with the last error set on failure).
PLATFORM_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// The deepest visible, enabled window under the point, within window
// regions; a child answering WM_NCHITTEST with HTTRANSPARENT is passed over.
PLATFORM_API HWND WindowFromPoint(POINT point);

// Moves, sizes, orders, shows or hides the window as the flags say, with
// WM_WINDOWPOSCHANGING (which may change them), WM_NCCALCSIZE when the size
// changes or SWP_FRAMECHANGED is given, the painting that follows, and
// WM_WINDOWPOSCHANGED (whose default sends WM_MOVE and WM_SIZE).
// x and y are in the parent's client coordinates.
PLATFORM_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
PLATFORM_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// WM_SHOWWINDOW, then SetWindowPos; SW_MINIMIZE, SW_MAXIMIZE and SW_RESTORE
// change WS_MINIMIZE and WS_MAXIMIZE. TRUE when the window was visible.
PLATFORM_API BOOL ShowWindow(HWND window, int command);
// The window and all its ancestors have WS_VISIBLE.
PLATFORM_API BOOL IsWindowVisible(HWND window);
// Sends WM_ENABLE; a disabled window gets no mouse or key input. TRUE when
// the window was disabled before.
PLATFORM_API BOOL EnableWindow(HWND window, BOOL enable);
PLATFORM_API BOOL IsWindowEnabled(HWND window);
PLATFORM_API BOOL IsIconic(HWND window);
PLATFORM_API BOOL IsZoomed(HWND window);
// The window rectangle that gives the client rectangle for the styles: the
// classic frame (thick frame SM_CXFRAME, dialog frame SM_CXDLGFRAME, border
// SM_CXBORDER), client edge SM_CXEDGE, static edge SM_CXBORDER, caption
// SM_CYCAPTION (SM_CYSMCAPTION for tool windows), menu SM_CYMENU. Scroll
// bars are not counted.
IMPORTED_API(BOOL, AdjustWindowRectEx, (LPRECT rect, DWORD style, BOOL menu, DWORD exStyle));
// The window takes the region (window coordinates) and deletes it when it
// gets another or goes; drawing and hit testing stay inside it. Null removes it.
PLATFORM_API int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// A copy of the window's region into region: its kind, ERROR when none.
PLATFORM_API int GetWindowRgn(HWND window, HRGN region);

}  // extern "C"
