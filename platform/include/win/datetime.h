// The date-time picker's and the month calendar's names
// ("SysDateTimePick32", "SysMonthCal32"). The layer has no such window
// classes (DESIGN.md lists the controls it leaves out): these are the names
// and values that code drawing or standing in for one shares.
#pragma once

#include "win/winmsg.h"

#define DATETIMEPICK_CLASSW L"SysDateTimePick32"
#define MONTHCAL_CLASSW L"SysMonthCal32"

// Date-time picker styles.
#define DTS_UPDOWN 0x0001u    // an up-down control in place of the drop-down button
#define DTS_SHOWNONE 0x0002u  // a check box: no date

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)  // lParam SYSTEMTIME*; GDT_VALID or GDT_NONE
#define DTM_SETMCCOLOR (DTM_FIRST + 6)     // wParam an MCSC_ index, lParam the colour; the previous one
#define GDT_ERROR -1
#define GDT_VALID 0
#define GDT_NONE 1

#define MCM_FIRST 0x1000
#define MCM_SETCOLOR (MCM_FIRST + 10)  // wParam an MCSC_ index, lParam the colour; the previous one

// The month calendar's colours.
#define MCSC_BACKGROUND 0
#define MCSC_TEXT 1
#define MCSC_TITLEBK 2
#define MCSC_TITLETEXT 3
#define MCSC_MONTHBK 4
#define MCSC_TRAILINGTEXT 5
