// The header control ("SysHeader32"; comctl, "COMCTL32.DLL", reached
// through win/commctrl.h): a row of column titles above a list, with
// dividers that the mouse drags to resize the columns.
//
// Items keep their text, width, format, image, order and parameter; every
// index is checked (FALSE or -1 for one out of range) and the text getters
// truncate to the caller's buffer and terminate it. Items are painted in
// display order (HDI_ORDER), classically: a raised button per item in
// COLOR_BTNFACE, the image of the header's image list HDM_GETBITMAPMARGIN
// from the item's edge, the text in COLOR_BTNTEXT ending in an ellipsis,
// the sort arrows of HDF_SORTUP and HDF_SORTDOWN; HDF_OWNERDRAW items are
// drawn by the parent (WM_DRAWITEM, ODT_HEADER), and NM_CUSTOMDRAW is asked
// first (win/customdraw.h).
//
// The mouse: over a divider (4 pixels either side of an item's right edge)
// WM_SETCURSOR shows IDC_SIZEWE; a press there asks HDN_BEGINTRACKW (TRUE
// refuses the drag), then the divider follows the mouse under capture: each
// move sends HDN_TRACKW (TRUE ends the drag) and changes the width as
// HDM_SETITEMW does (HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW), the release
// sends HDN_ENDTRACKW. With HDS_BUTTONS a press and a release on the same
// item send HDN_ITEMCLICKW. Notifications go to the parent as Unicode
// (the W codes).
#pragma once

#include "win/customdraw.h"
#include "win/imagelist.h"

#define WC_HEADERW L"SysHeader32"

// Styles.
#define HDS_HORZ 0x0000u
#define HDS_BUTTONS 0x0002u
#define HDS_HOTTRACK 0x0004u
#define HDS_HIDDEN 0x0008u  // HDM_LAYOUT gives it no height
#define HDS_DRAGDROP 0x0040u
#define HDS_FULLDRAG 0x0080u
#define HDS_FILTERBAR 0x0100u
#define HDS_FLAT 0x0200u

// HDITEM's fields.
#define HDI_WIDTH 0x0001u
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u
#define HDI_LPARAM 0x0008u
#define HDI_BITMAP 0x0010u
#define HDI_IMAGE 0x0020u
#define HDI_DI_SETITEM 0x0040u
#define HDI_ORDER 0x0080u

// Formats.
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_RTLREADING 0x0004
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

// Owner drawing of an item (DRAWITEMSTRUCT's CtlType).
#define ODT_HEADER 100

// Messages.
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)        // lParam HDLAYOUT: the window's place, and what is left below it
#define HDM_HITTEST (HDM_FIRST + 6)       // lParam HDHITTESTINFO; the item or -1
#define HDM_GETITEMRECT (HDM_FIRST + 7)   // wParam the index, lParam RECT*
#define HDM_SETIMAGELIST (HDM_FIRST + 8)  // the previous list
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_INSERTITEMW (HDM_FIRST + 10)  // at wParam (the end when beyond it); the new index or -1
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)     // the index shown at position wParam
#define HDM_SETBITMAPMARGIN (HDM_FIRST + 20)  // the previous margin
#define HDM_GETBITMAPMARGIN (HDM_FIRST + 21)  // 3 × SM_CXEDGE unless set

// Notifications.
#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_ITEMDBLCLICKA (HDN_FIRST - 3)
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMDBLCLICKW (HDN_FIRST - 23)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)

// Hit-test answers (HDHITTESTINFO's flags).
#define HHT_NOWHERE 0x0001u
#define HHT_ONHEADER 0x0002u
#define HHT_ONDIVIDER 0x0004u
#define HHT_ONDIVOPEN 0x0008u  // the divider of an item of width 0
#define HHT_ABOVE 0x0100u
#define HHT_BELOW 0x0200u
#define HHT_TORIGHT 0x0400u
#define HHT_TOLEFT 0x0800u

typedef struct _HD_ITEMW {
    UINT mask;
    int cxy;
    LPWSTR pszText;
    HBITMAP hbm;  // not used
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
    UINT type;
    void* pvFilter;
} HDITEMW, *LPHDITEMW;

typedef struct _HD_ITEMA {
    UINT mask;
    int cxy;
    LPSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
    UINT type;
    void* pvFilter;
} HDITEMA, *LPHDITEMA;

typedef struct _HD_LAYOUT {
    RECT* prc;         // in: the area to lay out in; out: what the header leaves below itself
    WINDOWPOS* pwpos;  // out: where the header goes
} HDLAYOUT, *LPHDLAYOUT;

typedef struct _HD_HITTESTINFO {
    POINT pt;  // client coordinates
    UINT flags;
    int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO;

typedef struct tagNMHEADERW {
    NMHDR hdr;
    int iItem;
    int iButton;     // 0 left
    HDITEMW* pitem;  // what changes (HDI_WIDTH for the track notifications), or null
} NMHEADERW, *LPNMHEADERW;
