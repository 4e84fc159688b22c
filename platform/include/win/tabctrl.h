// The tab control ("SysTabControl32"; win/commctrl.h): one row of tabs at
// the top, each with a caption, an image of the control's image list and a
// value, over a pane with a raised edge. A click on a tab or Left and Right
// selects it: the parent gets TCN_SELCHANGING first (an answer TRUE keeps
// the old tab) and TCN_SELCHANGE after; TCM_SETCURSEL notifies nothing.
// Tabs that do not fit are cut off; a tab character in a caption shows as a
// blank; a caption given as LPSTR_TEXTCALLBACKW is kept empty (the parent is
// not asked for it). Tab indexes are checked: an index out of range gives
// FALSE or -1 and touches nothing; TCM_GETITEM copies at most cchTextMax
// characters, the terminator included.
//
// Tabs are laid out at the top whatever TCS_BOTTOM, TCS_VERTICAL or
// TCS_BUTTONS say; the bits are there for those who read a style.
#pragma once

#include "win/controls.h"
#include "win/imagelist.h"

#define WC_TABCONTROLW L"SysTabControl32"

#define TCS_BOTTOM 0x0002u
#define TCS_RIGHT 0x0002u
#define TCS_VERTICAL 0x0080u
#define TCS_BUTTONS 0x0100u
#define TCS_FOCUSNEVER 0x8000u  // a click does not take the focus

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)  // lParam the list; the previous one
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)      // wParam the index, lParam a TCITEMA
#define TCM_DELETEITEM (TCM_FIRST + 8)    // the selection is lost when it is the tab deleted
#define TCM_GETITEMRECT (TCM_FIRST + 10)  // wParam the index, lParam a RECT in client coordinates
#define TCM_GETCURSEL (TCM_FIRST + 11)    // -1 when no tab is selected
#define TCM_SETCURSEL (TCM_FIRST + 12)    // the previous selection, -1 for a bad index
#define TCM_ADJUSTRECT (TCM_FIRST + 40)   // wParam FALSE: window to display area; TRUE: back
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETITEMW (TCM_FIRST + 60)     // wParam the index, lParam a TCITEMW
#define TCM_SETITEMW (TCM_FIRST + 61)     // wParam the index, lParam a TCITEMW
#define TCM_INSERTITEMW (TCM_FIRST + 62)  // wParam the position, lParam a TCITEMW; the new index or -1

// What a TCITEM's mask names.
#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u

typedef struct tagTCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;  // the size of pszText for TCM_GETITEMW
    int iImage;      // -1: no image
    LPARAM lParam;
} TCITEMW, *LPTCITEMW;

typedef struct tagTCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMA, *LPTCITEMA;

// Notifications (WM_NOTIFY with an NMHDR).
#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
