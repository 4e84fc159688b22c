// What the common controls tell their parents through WM_NOTIFY besides
// their own codes: the NM_ notifications and custom draw (comctl,
// "COMCTL32.DLL"; reached through win/commctrl.h).
//
// Custom draw: a control that paints sends NM_CUSTOMDRAW with CDDS_PREPAINT
// first; the parent's answer says what else it wants to hear of. With
// CDRF_NOTIFYITEMDRAW each item gets CDDS_ITEMPREPAINT before it is drawn
// (and CDDS_ITEMPOSTPAINT after it when that answer holds
// CDRF_NOTIFYPOSTPAINT); CDRF_SKIPDEFAULT leaves the item undrawn, so the
// parent draws it; CDRF_NEWFONT keeps the font the parent selected into the
// DC. CDDS_POSTPAINT ends the painting when the first answer asked for it.
#pragma once

#include "win/controls.h"

// Notifications every common control may send (WM_NOTIFY's code).
#define NM_FIRST (0U - 0U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)

// Drawing stages.
#define CDDS_PREPAINT 0x00000001u
#define CDDS_POSTPAINT 0x00000002u
#define CDDS_PREERASE 0x00000003u
#define CDDS_POSTERASE 0x00000004u
#define CDDS_ITEM 0x00010000u
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_ITEMPREERASE (CDDS_ITEM | CDDS_PREERASE)
#define CDDS_ITEMPOSTERASE (CDDS_ITEM | CDDS_POSTERASE)
#define CDDS_SUBITEM 0x00020000u

// Answers.
#define CDRF_DODEFAULT 0x00000000u
#define CDRF_NEWFONT 0x00000002u
#define CDRF_SKIPDEFAULT 0x00000004u
#define CDRF_DOERASE 0x00000008u
#define CDRF_NOTIFYPOSTPAINT 0x00000010u
#define CDRF_NOTIFYITEMDRAW 0x00000020u
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020u
#define CDRF_NOTIFYPOSTERASE 0x00000040u
#define CDRF_SKIPPOSTPAINT 0x00000100u

// An item's state as the parent is told it (uItemState).
#define CDIS_SELECTED 0x0001u
#define CDIS_GRAYED 0x0002u
#define CDIS_DISABLED 0x0004u
#define CDIS_CHECKED 0x0008u
#define CDIS_FOCUS 0x0010u
#define CDIS_DEFAULT 0x0020u
#define CDIS_HOT 0x0040u
#define CDIS_MARKED 0x0080u
#define CDIS_INDETERMINATE 0x0100u
#define CDIS_SHOWKEYBOARDCUES 0x0200u

typedef struct tagNMCUSTOMDRAWINFO {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;               // the control's client area, or the item's rectangle
    DWORD_PTR dwItemSpec;  // the item's index
    UINT uItemState;
    LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;
