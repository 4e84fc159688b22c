// Property sheets (comctl; win/commctrl.h): a "#32770" dialog that shows one
// page at a time, each page a dialog of its own made from its template the
// first time it is shown.
//
// A tabbed sheet has a tab control whose tabs name the pages (the page's
// title with PSP_USETITLE, else its template's caption) and the buttons OK,
// Cancel and, without PSH_NOAPPLYNOW, a disabled Apply; Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up go from tab to tab. A
// wizard (PSH_WIZARD) shows the pages without tabs (its tab control exists,
// hidden) over a line and the buttons Back, Next, Finish (in Next's place,
// hidden until PSM_SETWIZBUTTONS asks for it) and Cancel. There is no Help
// button; PSH_HASHELP and PSP_HASHELP are accepted and change nothing.
//
// Pages are made from their templates (by id from hInstance, or in memory
// with PSP_DLGINDIRECT: a template in memory lies in a resource or starts a
// global memory block, else the page cannot be made) as DS_CONTROL |
// WS_CHILD dialogs: the template's pop-up, caption, frame and visibility
// bits are taken off. The page's procedure gets WM_INITDIALOG with a
// pointer to the sheet's copy of its PROPSHEETPAGEW. The sheet's font and
// page size are those of the first page's template (the largest page sets
// the size).
//
// Pages hear of what happens through WM_NOTIFY with a PSHNOTIFY (hwndFrom
// the sheet); their answer is the dialog procedure's DWLP_MSGRESULT:
// - PSN_SETACTIVE when the page is to show: -1 refuses it (the page shown
//   stays), 0 accepts.
// - PSN_KILLACTIVE when another page is to show or OK is pressed: TRUE keeps
//   the page.
// - PSN_WIZBACK, PSN_WIZNEXT for Back and Next: 0 goes to the page before or
//   after, -1 stays, a template id goes to the page of that template; then
//   PSN_KILLACTIVE and PSN_SETACTIVE as above.
// - PSN_WIZFINISH for Finish: TRUE keeps the wizard open.
// - PSN_QUERYCANCEL for Cancel, Esc, WM_CLOSE (a page may post it to the
//   sheet) and the close box: TRUE keeps the sheet open; otherwise every page
//   made gets PSN_RESET and the sheet ends.
// OK ends a tabbed sheet once the current page lets go (PSN_APPLY is not
// sent). A sheet without pages runs and ends on Cancel, Esc or WM_CLOSE.
//
// The sheet's DWLP_USER holds a record of the sheet's window, a reserved
// pointer and the header's flags (tessel::platform::PropertySheetRecord),
// set before the first page is made.
#pragma once

#include "win/dialog.h"
#include "win/tabctrl.h"

struct _PSP;
typedef struct _PSP* HPROPSHEETPAGE;

// PROPSHEETPAGEW's flags.
#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u  // pResource instead of pszTemplate
#define PSP_USETITLE 0x00000008u     // pszTitle (a text or a string id of hInstance) names the tab
#define PSP_HASHELP 0x00000020u

struct _PROPSHEETPAGEW;
typedef UINT(CALLBACK* LPFNPSPCALLBACKW)(HWND window, UINT message, struct _PROPSHEETPAGEW* page);

typedef struct _PROPSHEETPAGEW {
    DWORD dwSize;  // sizeof(PROPSHEETPAGEW) or more: the sheet copies dwSize bytes
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATEW pResource;
    };
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;  // not called
    UINT* pcRefParent;
} PROPSHEETPAGEW, *LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW* LPCPROPSHEETPAGEW;

// PROPSHEETHEADERW's flags.
#define PSH_DEFAULT 0x00000000u
#define PSH_PROPSHEETPAGE 0x00000008u  // ppsp: nPages PROPSHEETPAGEW records, each dwSize long
#define PSH_WIZARD 0x00000020u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_HASHELP 0x00000200u
#define PSH_MODELESS 0x00000400u  // PropertySheetW gives the sheet's window at once

typedef struct _PROPSHEETHEADERW {
    DWORD dwSize;  // sizeof(PROPSHEETHEADERW)
    DWORD dwFlags;
    HWND hwndParent;  // the owner, disabled while a modal sheet runs
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;  // a text or a string id of hInstance
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEW ppsp;
        HPROPSHEETPAGE* phpage;
    };
} PROPSHEETHEADERW, *LPPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW* LPCPROPSHEETHEADERW;

// The buttons.
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

// Messages to the sheet (answers in DWLP_MSGRESULT when a dialog procedure
// sends them on; SendMessageW gives them).
#define PSM_SETCURSEL (WM_USER + 101)      // wParam the index, or lParam the page; TRUE when it shows
#define PSM_REMOVEPAGE (WM_USER + 102)     // wParam the index, or lParam the page; the page is destroyed
#define PSM_ADDPAGE (WM_USER + 103)        // lParam the page, which the sheet owns from then on
#define PSM_SETWIZBUTTONS (WM_USER + 112)  // lParam PSWIZB_ flags; may be posted
#define PSM_PRESSBUTTON (WM_USER + 113)    // wParam PSBTN_: as a click on the button
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE                                                                                            \
    (WM_USER + 117)  // lParam a MSG: TRUE when the sheet took it (the sheet's keys, IsDialogMessageW)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)  // null once the sheet has ended
#define PSM_SETTITLEW (WM_USER + 120)           // lParam a text or a string id of the header's hInstance
#define PSM_GETRESULT (WM_USER + 135)           // -1 while the sheet runs, then what PropertySheetW gives

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_CANCEL 5

// Notifications to the pages.
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

typedef struct _PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

namespace tessel::platform {

// What a sheet's DWLP_USER points to.
struct PropertySheetRecord {
    HWND sheet;
    void* reserved;
    DWORD flags;  // PROPSHEETHEADERW's dwFlags
};

}  // namespace tessel::platform

extern "C" {

// A page for a sheet, from a copy of the record (dwSize bytes, at least
// sizeof(PROPSHEETPAGEW)); null with ERROR_INVALID_PARAMETER for a bad record.
PLATFORM_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
// Frees a page no sheet owns (its window, if made, is destroyed); FALSE with
// ERROR_INVALID_HANDLE for a stale or foreign value.
PLATFORM_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Runs the sheet: 1 when it ended by OK or Finish, 0 by Cancel, -1 when it
// cannot be made (ERROR_INVALID_PARAMETER for a bad header, the dialog
// manager's error otherwise). With PSH_MODELESS the sheet's window (null on
// failure); the caller runs it with PSM_ISDIALOGMESSAGE and destroys it.
PLATFORM_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);

}  // extern "C"
