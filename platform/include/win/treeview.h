// The tree view's names ("SysTreeView32"). The layer has no such window
// class (DESIGN.md lists the controls it leaves out): these are the names
// and values that code drawing or standing in for one shares.
#pragma once

#include "win/winmsg.h"

#define WC_TREEVIEWW L"SysTreeView32"

#define TV_FIRST 0x1100
#define TVM_SETBKCOLOR (TV_FIRST + 29)    // lParam the colour, -1 for the system's; the previous one
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)  // lParam the colour, -1 for the system's; the previous one
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32)
#define TVM_SETLINECOLOR (TV_FIRST + 40)  // lParam the colour, CLR_DEFAULT for the system's
#define TVM_GETLINECOLOR (TV_FIRST + 41)
