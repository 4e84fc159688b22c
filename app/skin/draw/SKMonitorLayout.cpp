/*
 * Answers screen and work rectangles for a monitor, a window, a point, a rectangle or the cursor,
 * through user32 monitor functions bound by name in the constructor. Each overload for a window,
 * point or rectangle looks up its monitor with no default. An off-screen query therefore gets a
 * null monitor, GetMonitorInfo fails, and the primary screen's size or work area is returned. The
 * monitor lookups and GetMonitorInfo are bound all or none.
 */
#include "app/skin/draw/SKMonitorLayout.h"

#include "app/skin/draw/SKSystemVersion.h"
#include "win/input.h"
#include "win/sysmetrics.h"

CSKMonitorLayout::CSKMonitorLayout()
{
    // Without the module every pointer keeps its null initializer, so each query falls back to the
    // primary screen.
    if (!m_user32.Init(L"User32.dll"))
        return;
    // The W form of GetMonitorInfo is bound on the NT family and the A form otherwise. The record
    // filled is the base MONITORINFO, which holds no text, so either form fills it the same way.
    bool all = m_user32.GetProcAddress(&m_pfnGetSystemMetrics, "GetSystemMetrics") &&
               m_user32.GetProcAddress(&m_pfnMonitorFromWindow, "MonitorFromWindow") &&
               m_user32.GetProcAddress(&m_pfnMonitorFromRect, "MonitorFromRect") &&
               m_user32.GetProcAddress(&m_pfnMonitorFromPoint, "MonitorFromPoint") &&
               m_user32.GetProcAddress(&m_pfnGetMonitorInfo, SKIsNT4OrLater() ? "GetMonitorInfoW" : "GetMonitorInfoA");
    // A partial set is discarded, so the null checks in the callers see either every function or
    // none.
    if (!all) {
        m_pfnGetSystemMetrics = nullptr;
        m_pfnMonitorFromWindow = nullptr;
        m_pfnMonitorFromRect = nullptr;
        m_pfnMonitorFromPoint = nullptr;
        m_pfnGetMonitorInfo = nullptr;
    }
}

BOOL CSKMonitorLayout::GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) const
{
    if (!monitor || !m_pfnGetMonitorInfo)
        return FALSE;
    // cbSize must be set before the call, because the system reads it to know which record it is
    // filling.
    info->cbSize = sizeof(MONITORINFO);
    return m_pfnGetMonitorInfo(monitor, info);
}

RECT CSKMonitorLayout::GetScreenArea(HMONITOR monitor) const
{
    MONITORINFO info{};
    if (GetMonitorInfo(monitor, &info))
        return info.rcMonitor;
    // Fallback is the primary screen at origin 0,0. For example, 1920 × 1080 gives {0, 0, 1920,
    // 1080}.
    return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

RECT CSKMonitorLayout::GetWorkArea(HMONITOR monitor) const
{
    MONITORINFO info{};
    if (GetMonitorInfo(monitor, &info))
        return info.rcWork;
    // If SystemParametersInfoW fails, this zeroed rectangle is returned.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

RECT CSKMonitorLayout::GetScreenArea(HWND window) const
{
    // MONITOR_DEFAULTTONULL makes a window that is off every monitor yield null, and so the
    // primary screen, rather than the nearest monitor.
    return GetScreenArea(m_pfnMonitorFromWindow ? m_pfnMonitorFromWindow(window, MONITOR_DEFAULTTONULL) : nullptr);
}

RECT CSKMonitorLayout::GetScreenArea(POINT point) const
{
    return GetScreenArea(m_pfnMonitorFromPoint ? m_pfnMonitorFromPoint(point, MONITOR_DEFAULTTONULL) : nullptr);
}

RECT CSKMonitorLayout::GetScreenArea(const RECT& rect) const
{
    return GetScreenArea(m_pfnMonitorFromRect ? m_pfnMonitorFromRect(&rect, MONITOR_DEFAULTTONULL) : nullptr);
}

RECT CSKMonitorLayout::GetWorkArea(HWND window) const
{
    return GetWorkArea(m_pfnMonitorFromWindow ? m_pfnMonitorFromWindow(window, MONITOR_DEFAULTTONULL) : nullptr);
}

RECT CSKMonitorLayout::GetWorkArea(POINT point) const
{
    return GetWorkArea(m_pfnMonitorFromPoint ? m_pfnMonitorFromPoint(point, MONITOR_DEFAULTTONULL) : nullptr);
}

RECT CSKMonitorLayout::GetWorkArea(const RECT& rect) const
{
    return GetWorkArea(m_pfnMonitorFromRect ? m_pfnMonitorFromRect(&rect, MONITOR_DEFAULTTONULL) : nullptr);
}

RECT CSKMonitorLayout::GetWorkAreaAtCursor() const
{
    // If GetCursorPos fails, the point stays 0,0, which lies on the primary screen.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    return GetWorkArea(cursor);
}

CSKMonitorLayout* SKGetMonitorLayout()
{
    // A function-local static, built on the first call and kept until the process ends.
    static CSKMonitorLayout layout;
    return &layout;
}
