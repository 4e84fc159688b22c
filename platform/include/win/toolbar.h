// The toolbar's names ("ToolbarWindow32"). The layer has no such window
// class (DESIGN.md lists the controls it leaves out): these are the names,
// values and layouts that code drawing or standing in for one shares.
#pragma once

#include "win/customdraw.h"
#include "win/winmsg.h"

#define TOOLBARCLASSNAMEW L"ToolbarWindow32"

// Styles of the window (TBSTYLE_) and of its buttons (BTNS_, in fsStyle).
#define TBSTYLE_BUTTON 0x0000u
#define TBSTYLE_SEP 0x0001u
#define TBSTYLE_CHECK 0x0002u
#define TBSTYLE_GROUP 0x0004u
#define TBSTYLE_DROPDOWN 0x0008u
#define TBSTYLE_AUTOSIZE 0x0010u
#define TBSTYLE_NOPREFIX 0x0020u
#define TBSTYLE_TOOLTIPS 0x0100u
#define TBSTYLE_WRAPABLE 0x0200u
#define TBSTYLE_ALTDRAG 0x0400u
#define TBSTYLE_FLAT 0x0800u
#define TBSTYLE_LIST 0x1000u
#define TBSTYLE_CUSTOMERASE 0x2000u
#define TBSTYLE_REGISTERDROP 0x4000u
#define TBSTYLE_TRANSPARENT 0x8000u
#define TBSTYLE_EX_DRAWDDARROWS 0x00000001u  // TB_GETEXTENDEDSTYLE

#define BTNS_BUTTON 0x00u
#define BTNS_SEP 0x01u
#define BTNS_CHECK 0x02u
#define BTNS_GROUP 0x04u
#define BTNS_DROPDOWN 0x08u
#define BTNS_AUTOSIZE 0x10u
#define BTNS_NOPREFIX 0x20u
#define BTNS_SHOWTEXT 0x40u
#define BTNS_WHOLEDROPDOWN 0x80u

// A button's state (fsState).
#define TBSTATE_CHECKED 0x01u
#define TBSTATE_PRESSED 0x02u
#define TBSTATE_ENABLED 0x04u
#define TBSTATE_HIDDEN 0x08u
#define TBSTATE_INDETERMINATE 0x10u
#define TBSTATE_WRAP 0x20u
#define TBSTATE_ELLIPSES 0x40u
#define TBSTATE_MARKED 0x80u

// Messages.
#define TB_GETBUTTON (WM_USER + 23)             // wParam index, lParam TBBUTTON*
#define TB_BUTTONCOUNT (WM_USER + 24)           // the number of buttons, separators included
#define TB_GETITEMRECT (WM_USER + 29)           // wParam index, lParam RECT*
#define TB_GETTOOLTIPS (WM_USER + 35)           // the tool tip window
#define TB_GETBUTTONTEXTA (WM_USER + 45)        // wParam command id, lParam char*: the length
#define TB_GETIMAGELIST (WM_USER + 49)          // HIMAGELIST
#define TB_GETHOTIMAGELIST (WM_USER + 53)       // HIMAGELIST
#define TB_GETDISABLEDIMAGELIST (WM_USER + 55)  // HIMAGELIST
#define TB_GETTEXTROWS (WM_USER + 61)           // the text rows of a button
#define TB_GETHOTITEM (WM_USER + 71)            // the hot button's index, or -1
#define TB_GETBUTTONTEXTW (WM_USER + 75)        // wParam command id, lParam wchar_t*: the length
#define TB_GETEXTENDEDSTYLE (WM_USER + 85)      // TBSTYLE_EX_ bits
#define TB_GETPADDING (WM_USER + 86)            // MAKELONG(horizontal, vertical)

typedef struct _TBBUTTON {
    int iBitmap;  // image index; I_IMAGECALLBACK (-1), I_IMAGENONE (-2)
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString;
} TBBUTTON, *LPTBBUTTON;

// The toolbar's custom draw (NM_CUSTOMDRAW): dwItemSpec is the button's
// command id, lItemlParam its data.
typedef struct _NMTBCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    HBRUSH hbrMonoDither;
    HBRUSH hbrLines;
    HPEN hpenLines;
    COLORREF clrText;
    COLORREF clrMark;
    COLORREF clrTextHighlight;
    COLORREF clrBtnFace;
    COLORREF clrBtnHighlight;
    COLORREF clrHighlightHotTrack;
    RECT rcText;
    int nStringBkMode;
    int nHLStringBkMode;
    int iListGap;
} NMTBCUSTOMDRAW, *LPNMTBCUSTOMDRAW;

// Answers to an item's pre-paint besides the CDRF_ ones.
#define TBCDRF_NOEDGES 0x00010000u  // no button background
#define TBCDRF_HILITEHOTTRACK 0x00020000u
#define TBCDRF_NOOFFSET 0x00040000u  // pressed and checked images and captions stay in place
#define TBCDRF_NOMARK 0x00080000u
#define TBCDRF_NOETCHEDEFFECT 0x00100000u
