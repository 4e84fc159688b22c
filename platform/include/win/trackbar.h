// The track bar's names ("msctls_trackbar32"). The layer has no such window
// class (DESIGN.md lists the controls it leaves out): these are the names
// and values that code drawing or standing in for one shares.
#pragma once

#include "win/winmsg.h"

#define TRACKBAR_CLASSW L"msctls_trackbar32"

// Styles.
#define TBS_AUTOTICKS 0x0001u
#define TBS_VERT 0x0002u
#define TBS_HORZ 0x0000u
#define TBS_TOP 0x0004u
#define TBS_BOTTOM 0x0000u
#define TBS_LEFT 0x0004u
#define TBS_RIGHT 0x0000u
#define TBS_BOTH 0x0008u
#define TBS_NOTICKS 0x0010u
#define TBS_ENABLESELRANGE 0x0020u
#define TBS_FIXEDLENGTH 0x0040u
#define TBS_NOTHUMB 0x0080u

// Messages.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_GETPTICS (WM_USER + 14)  // the ticks between the ends: a local-memory block of DWORDs
#define TBM_GETSELSTART (WM_USER + 17)
#define TBM_GETSELEND (WM_USER + 18)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_GETTHUMBRECT (WM_USER + 25)    // lParam RECT*
#define TBM_GETCHANNELRECT (WM_USER + 26)  // lParam RECT*
#define TBM_GETTHUMBLENGTH (WM_USER + 28)

// The items of its custom draw (NMCUSTOMDRAW's dwItemSpec).
#define TBCD_TICS 0x0001
#define TBCD_THUMB 0x0002
#define TBCD_CHANNEL 0x0003
