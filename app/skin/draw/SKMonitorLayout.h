// The screen and work areas of monitors, through the monitor functions of
// user bound by name; without them, the primary screen's.
#pragma once

#include "app/skin/draw/SKModuleHandle.h"
#include "win/monitor.h"

class CSKMonitorLayout {
public:
    // Resolves the five functions; when one is missing, none is used.
    CSKMonitorLayout();
    CSKMonitorLayout(const CSKMonitorLayout&) = delete;
    CSKMonitorLayout& operator=(const CSKMonitorLayout&) = delete;

    // With a monitor and the function: the record (its size set) and TRUE.
    BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) const;
    // The monitor's rectangle; the primary screen without one.
    RECT GetScreenArea(HMONITOR monitor) const;
    // The monitor's work area; the primary work area without one.
    RECT GetWorkArea(HMONITOR monitor) const;
    // The same for the monitor of a window, a point or a rectangle (none off
    // every monitor), and the work area under the mouse cursor.
    RECT GetScreenArea(HWND window) const;
    RECT GetScreenArea(POINT point) const;
    RECT GetScreenArea(const RECT& rect) const;
    RECT GetWorkArea(HWND window) const;
    RECT GetWorkArea(POINT point) const;
    RECT GetWorkArea(const RECT& rect) const;
    RECT GetWorkAreaAtCursor() const;

    // Whether the monitor functions were found.
    BOOL HasMonitorFunctions() const { return m_pfnGetMonitorInfo != nullptr; }

private:
    typedef int(WINAPI* GETSYSTEMMETRICS)(int index);
    typedef HMONITOR(WINAPI* MONITORFROMWINDOW)(HWND window, DWORD flags);
    typedef HMONITOR(WINAPI* MONITORFROMRECT)(LPCRECT rect, DWORD flags);
    typedef HMONITOR(WINAPI* MONITORFROMPOINT)(POINT point, DWORD flags);
    typedef BOOL(WINAPI* GETMONITORINFO)(HMONITOR monitor, LPMONITORINFO info);

    CSKModuleHandle m_user32;
    GETSYSTEMMETRICS m_pfnGetSystemMetrics = nullptr;
    MONITORFROMWINDOW m_pfnMonitorFromWindow = nullptr;
    MONITORFROMRECT m_pfnMonitorFromRect = nullptr;
    MONITORFROMPOINT m_pfnMonitorFromPoint = nullptr;
    GETMONITORINFO m_pfnGetMonitorInfo = nullptr;
};

// The process's monitor layout, made on first use.
CSKMonitorLayout* SKGetMonitorLayout();
