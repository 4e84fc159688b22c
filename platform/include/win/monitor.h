// Monitors (user, "USER32.DLL"): one monitor, the whole screen, which is
// also its work area.
#pragma once

#include "win/rect.h"
#include "win/window.h"

struct HMONITOR__;
typedef HMONITOR__* HMONITOR;

#define MONITOR_DEFAULTTONULL 0x00000000u
#define MONITOR_DEFAULTTOPRIMARY 0x00000001u
#define MONITOR_DEFAULTTONEAREST 0x00000002u

#define MONITORINFOF_PRIMARY 0x00000001u

typedef struct tagMONITORINFO {
    DWORD cbSize;  // sizeof(MONITORINFO), 40
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

extern "C" {

// The monitor, or null with MONITOR_DEFAULTTONULL when the window, rectangle
// or point lies off the screen.
PLATFORM_API HMONITOR MonitorFromWindow(HWND window, DWORD flags);
PLATFORM_API HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
PLATFORM_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);
PLATFORM_API BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);

}  // extern "C"
