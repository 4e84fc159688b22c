// The list-view control ("SysListView32"; comctl, "COMCTL32.DLL", reached
// through win/commctrl.h), in report view only: rows of items under a
// header control (win/header.h) whose items are the columns.
//
// Layout: the header is placed by HDM_LAYOUT, so a header subclass that
// answers it sets its own height, and the rows start where the layout
// leaves off. Rows are max(the font's height, the small and state image
// lists' image height) + 1 pixels high. Column 0 holds, 5 pixels from its
// left edge, the state image (LVIS_STATEIMAGEMASK, from the state image
// list), then the small image, each followed by one pixel, then the label;
// texts are drawn 6 pixels into their columns (1 into the label), on one
// line, ending in an ellipsis. Column widths and order are the header's: a
// divider dragged in the header resizes the column.
//
// LVS_EX_CHECKBOXES gives the control a state image list of its own with an
// unchecked (state image 1) and a checked (2) box, 16 pixels square, and
// gives every item state image 1; a click on the box or Space on the focused
// item toggles it. Image lists set with LVM_SETIMAGELIST are destroyed with
// the control unless it has LVS_SHAREIMAGELISTS.
//
// Painting: WM_PAINT (into the DC of wParam, or through BeginPaint) and
// WM_PRINTCLIENT fill the client area with the background colour (unless
// it is CLR_NONE; WM_ERASEBKGND erases nothing) and draw the rows with
// NM_CUSTOMDRAW (win/customdraw.h) as the parent asks for it, per item
// and, with CDRF_NOTIFYSUBITEMDRAW, per sub-item (CDDS_ITEMPREPAINT |
// CDDS_SUBITEM, NMLVCUSTOMDRAW's iSubItem);
// the colours the parent writes into clrText and clrTextBk are the ones
// drawn, unless the item is drawn selected (uItemState's CDIS_SELECTED):
// then COLOR_HIGHLIGHT and COLOR_HIGHLIGHTTEXT while the control has the
// focus, COLOR_BTNFACE and COLOR_BTNTEXT without it under
// LVS_SHOWSELALWAYS. Grid lines (COLOR_BTNFACE) follow the column edges
// and the row bottoms down to the end of the client area.
//
// Input: a click selects (Ctrl toggles, Shift extends from the selection
// mark; LVS_SINGLESEL keeps one), Up, Down, Home, End, Page Up and Page
// Down move the focus and the selection; the window's vertical scroll bar
// and the wheel (3 rows a notch) scroll by whole rows, the horizontal bar
// by pixels. Every state change asks LVN_ITEMCHANGING (TRUE refuses it) and
// reports LVN_ITEMCHANGED with the old and new state; items leaving the
// selection or the focus are told first, then the item that takes them.
// A released click sends NM_CLICK. Header notifications reach the parent
// through the control; a header click also sends LVN_COLUMNCLICK.
//
// Indexes of items, sub-items and columns are checked: out of range gives
// FALSE, 0 or -1 and changes nothing; text getters truncate to the caller's
// buffer and terminate it.
#pragma once

#include "win/header.h"

#define WC_LISTVIEWW L"SysListView32"

// Styles.
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SORTDESCENDING 0x0020u
#define LVS_SHAREIMAGELISTS 0x0040u
#define LVS_NOLABELWRAP 0x0080u
#define LVS_AUTOARRANGE 0x0100u
#define LVS_EDITLABELS 0x0200u
#define LVS_OWNERDRAWFIXED 0x0400u
#define LVS_ALIGNLEFT 0x0800u
#define LVS_OWNERDATA 0x1000u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u  // the header without HDS_BUTTONS

// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE).
#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_SUBITEMIMAGES 0x00000002u
#define LVS_EX_CHECKBOXES 0x00000004u
#define LVS_EX_TRACKSELECT 0x00000008u
#define LVS_EX_HEADERDRAGDROP 0x00000010u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_ONECLICKACTIVATE 0x00000040u
#define LVS_EX_TWOCLICKACTIVATE 0x00000080u
#define LVS_EX_FLATSB 0x00000100u
#define LVS_EX_INFOTIP 0x00000400u  // a tool tip with LVN_GETINFOTIPW's text over the item under the mouse
#define LVS_EX_LABELTIP 0x00004000u
#define LVS_EX_DOUBLEBUFFER 0x00010000u

// LVITEM's fields.
#define LVIF_TEXT 0x00000001u
#define LVIF_IMAGE 0x00000002u
#define LVIF_PARAM 0x00000004u
#define LVIF_STATE 0x00000008u
#define LVIF_INDENT 0x00000010u
#define LVIF_NORECOMPUTE 0x00000800u

// Item states.
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_CUT 0x0004u
#define LVIS_DROPHILITED 0x0008u
#define LVIS_OVERLAYMASK 0x0F00u
#define LVIS_STATEIMAGEMASK 0xF000u
#define INDEXTOSTATEIMAGEMASK(i) ((UINT)(i) << 12)

#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)
#define LPSTR_TEXTCALLBACKW ((LPWSTR)-1L)

// Columns.
#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCF_IMAGE 0x0010u
#define LVCF_ORDER 0x0020u

#define LVCFMT_LEFT 0x0000  // column 0 is always drawn left-aligned
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVCFMT_COL_HAS_IMAGES 0x8000

// Image lists.
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// LVM_GETNEXTITEM flags.
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVNI_CUT 0x0004u
#define LVNI_DROPHILITED 0x0008u
#define LVNI_ABOVE 0x0100u
#define LVNI_BELOW 0x0200u
#define LVNI_TOLEFT 0x0400u
#define LVNI_TORIGHT 0x0800u

// LVM_GETITEMRECT and LVM_GETSUBITEMRECT parts. LVIR_BOUNDS of sub-item 0
// is the whole row, as LVM_GETITEMRECT gives it.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

// Hit-test answers (LVHITTESTINFO's flags); LVHT_ABOVE shares its value
// with LVHT_ONITEMSTATEICON.
#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008u
#define LVHT_BELOW 0x0010u
#define LVHT_TORIGHT 0x0020u
#define LVHT_TOLEFT 0x0040u

// Messages.
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)  // CLR_NONE: no background is drawn; the colours show at the next painting
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)  // wParam LVSIL_; the previous list
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)    // after wParam (-1: from the first), lParam LVNI_
#define LVM_GETITEMRECT (LVM_FIRST + 14)    // lParam RECT* whose left holds the LVIR_ part
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)  // lParam TRUE: a partly visible item is left
#define LVM_SCROLL (LVM_FIRST + 20)         // wParam dx pixels, lParam dy pixels (whole rows, rounded)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)    // rows wParam to lParam invalidated (drawn at the next painting)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)  // rows wholly visible
#define LVM_SETITEMSTATE (LVM_FIRST + 43)     // wParam the item (-1: all), lParam LVITEMW (state, stateMask)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)     // wParam the item, lParam the mask
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMSPACING (LVM_FIRST + 51)            // the row's width in the low word, its height in the high word
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)  // wParam the bits changed (0: all), lParam their values
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)  // lParam RECT* with top the sub-item, left the LVIR_ part
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)  // lParam LVHITTESTINFO; the item or -1
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)  // the previous mark
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)  // at iItem (the end when beyond it); the new index or -1
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)  // at wParam (the end when beyond it); the new index or -1
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)  // the characters copied
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)

// Notifications.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETINFOTIPA (LVN_FIRST - 57)
#define LVN_GETINFOTIPW (LVN_FIRST - 58)

#define LVGIT_UNFOLDED 0x0001u  // the item's text shows whole
#define INFOTIPSIZE 1024

typedef struct tagLVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
    int iGroupId;
    UINT cColumns;
    UINT* puColumns;
    int* piColFmt;
    int iGroup;
} LVITEMW, *LPLVITEMW;

typedef struct tagLVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
    int cxMin;
    int cxDefault;
    int cxIdeal;
} LVCOLUMNW, *LPLVCOLUMNW;

typedef struct tagLVHITTESTINFO {
    POINT pt;  // client coordinates
    UINT flags;
    int iItem;
    int iSubItem;
    int iGroup;
} LVHITTESTINFO, *LPLVHITTESTINFO;

// LVN_ITEMCHANGING, LVN_ITEMCHANGED (uChanged the LVIF_ field that changes,
// the whole old and new state), LVN_COLUMNCLICK (iSubItem the column).
typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;

// NM_CLICK: the item and sub-item under the click (-1 for none).
typedef struct tagNMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;  // LVKF_
} NMITEMACTIVATE, *LPNMITEMACTIVATE;
#define LVKF_ALT 0x0001u
#define LVKF_CONTROL 0x0002u
#define LVKF_SHIFT 0x0004u

// NM_CUSTOMDRAW of a list view: the text colours are read back after the
// parent's answer; iSubItem is the column of a CDDS_SUBITEM stage.
typedef struct tagNMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
    DWORD dwItemType;
    COLORREF clrFace;
    int iIconEffect;
    int iIconPhase;
    int iPartId;
    int iStateId;
    RECT rcText;
    UINT uAlign;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

// LVN_GETINFOTIPW: pszText holds the item's text when it does not show
// whole (dwFlag 0); the parent writes the tip into it, at most cchTextMax
// characters with the terminator.
typedef struct tagNMLVGETINFOTIPW {
    NMHDR hdr;
    DWORD dwFlag;
    LPWSTR pszText;
    int cchTextMax;
    int iItem;
    int iSubItem;
    LPARAM lParam;
} NMLVGETINFOTIPW, *LPNMLVGETINFOTIPW;
