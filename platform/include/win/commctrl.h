// The common controls (comctl, "COMCTL32.DLL", version 6.10): the module
// holds the standard controls' window classes, global to every module,
// registered when it loads: "Static", "Button", "Edit" and "ScrollBar"
// (win/controls.h), "ListBox" and "ComboBox" (win/listbox.h), the progress
// bar "msctls_progress32", the tab control "SysTabControl32" (win/tabctrl.h),
// the IP address control "SysIPAddress32" (win/ipaddress.h), the header
// "SysHeader32" (win/header.h), the list view "SysListView32"
// (win/listview.h) and the tool tip "tooltips_class32" (win/tooltip.h),
// with the notifications they share (win/customdraw.h); property sheets
// (win/prsht.h) are made of them. Their window
// procedures lie inside comctl, and they draw through comctl's own import
// table (tessel/imports.h), so a rewritten slot of comctl reaches them.
#pragma once

#include "win/controls.h"
#include "win/customdraw.h"
#include "win/datetime.h"
#include "win/header.h"
#include "win/imagelist.h"
#include "win/ipaddress.h"
#include "win/listbox.h"
#include "win/listview.h"
#include "win/prsht.h"
#include "win/tabctrl.h"
#include "win/toolbar.h"
#include "win/tooltip.h"
#include "win/trackbar.h"
#include "win/treeview.h"
#include "win/updown.h"

#define WC_STATICW L"Static"
#define WC_BUTTONW L"Button"
#define WC_EDITW L"Edit"
#define WC_SCROLLBARW L"ScrollBar"
#define PROGRESS_CLASSW L"msctls_progress32"

typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX)
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_INTERNET_CLASSES 0x00000800
#define ICC_PAGESCROLLER_CLASS 0x00001000
#define ICC_NATIVEFNTCTL_CLASS 0x00002000
#define ICC_STANDARD_CLASSES 0x00004000
#define ICC_LINK_CLASS 0x00008000

// DllGetVersion.
typedef struct _DllVersionInfo {
    DWORD cbSize;  // sizeof(DLLVERSIONINFO)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
} DLLVERSIONINFO;
#define DLLVER_PLATFORM_WINDOWS 0x00000001
#define DLLVER_PLATFORM_NT 0x00000002
typedef HRESULT(CALLBACK* DLLGETVERSIONPROC)(DLLVERSIONINFO* info);

// Progress bar styles and messages. The bar fills (position - low) /
// (high - low) of its inside, in chunks unless PBS_SMOOTH; PBS_MARQUEE
// moves a block along it on the layer's clock instead.
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBS_MARQUEE 0x08

#define PBM_SETRANGE (WM_USER + 1)    // lParam: low in the low word, high in the high word; the previous range so
#define PBM_SETPOS (WM_USER + 2)      // the previous position
#define PBM_DELTAPOS (WM_USER + 3)    // the previous position
#define PBM_SETSTEP (WM_USER + 4)     // the previous step
#define PBM_STEPIT (WM_USER + 5)      // adds the step, wrapping past high to low; the previous position
#define PBM_SETRANGE32 (WM_USER + 6)  // wParam low, lParam high
#define PBM_GETRANGE (WM_USER + 7)    // wParam TRUE for low; lParam a PBRANGE filled when given
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETMARQUEE (WM_USER + 10)  // wParam on, lParam the period in ms (0: 30 ms)

typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;

// FlatSB_GetScrollProp's properties.
#define WSB_PROP_VSTYLE 0x00000100L

extern "C" {

// Registers nothing more (the classes are there from the start); TRUE for a
// record of the right size.
PLATFORM_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
PLATFORM_API void InitCommonControls();
// 6.10: S_OK, or E_INVALIDARG for a record of another size.
PLATFORM_API HRESULT DllGetVersion(DLLVERSIONINFO* info);
// Flat scroll bars are never initialised here: FALSE for every window and
// property, *value untouched.
PLATFORM_API BOOL FlatSB_GetScrollProp(HWND window, int property, int* value);

}  // extern "C"
