// The IP address control ("SysIPAddress32"; win/commctrl.h): four fields of
// up to three digits, separated by dots. Each field is a child window of
// the class "Edit", so its keys pass through the message loop to the
// focused field (and a parent's message filter sees them) and its colour
// requests reach the control, which asks its own parent with them
// (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC while disabled).
//
// Only digits are typed into a field; a dot, a blank or the third digit
// moves to the next field. A field's value is clamped to 0-255 when it is
// left or read. WM_SETTEXT takes the dotted text ("192.168.0.1"; missing or
// empty parts leave their fields blank), WM_GETTEXT gives it back with
// blank fields as 0.
#pragma once

#include "win/controls.h"

#define WC_IPADDRESSW L"SysIPAddress32"

#define IPM_CLEARADDRESS (WM_USER + 100)  // every field blank
#define IPM_SETADDRESS (WM_USER + 101)    // lParam the address, field 0 in the high byte; every field filled
#define IPM_GETADDRESS (WM_USER + 102)  // lParam a DWORD* for the address (blank fields 0); the number of filled fields

#define MAKEIPADDRESS(b1, b2, b3, b4)                                                                                  \
    ((LPARAM)(((DWORD)(b1) << 24) + ((DWORD)(b2) << 16) + ((DWORD)(b3) << 8) + ((DWORD)(b4))))
#define FIRST_IPADDRESS(x) (((x) >> 24) & 0xff)
#define SECOND_IPADDRESS(x) (((x) >> 16) & 0xff)
#define THIRD_IPADDRESS(x) (((x) >> 8) & 0xff)
#define FOURTH_IPADDRESS(x) ((x)&0xff)
