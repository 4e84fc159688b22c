// The up-down control's names ("msctls_updown32"). The layer has no such
// window class (DESIGN.md lists the controls it leaves out): these are the
// names and values that code drawing or standing in for one shares.
#pragma once

#include "win/winmsg.h"

#define UPDOWN_CLASSW L"msctls_updown32"

// Styles.
#define UDS_WRAP 0x0001u
#define UDS_SETBUDDYINT 0x0002u
#define UDS_ALIGNRIGHT 0x0004u  // placed over the buddy's right edge
#define UDS_ALIGNLEFT 0x0008u   // placed over the buddy's left edge
#define UDS_AUTOBUDDY 0x0010u
#define UDS_ARROWKEYS 0x0020u
#define UDS_HORZ 0x0040u  // left and right arrows
#define UDS_NOTHOUSANDS 0x0080u
#define UDS_HOTTRACK 0x0100u

// Messages.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)  // the buddy window, or null
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)  // wParam int* low, lParam int* high
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
