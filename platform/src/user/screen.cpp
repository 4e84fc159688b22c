// The screen: its size, the presenter that shows it, snapshots composed from
// the top-level windows' surfaces, monitors, and the test interface's loop
// steps.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "tessel/png.h"
#include "tessel/presenter.h"
#include "tessel/screen.h"
#include "tessel/ui.h"
#include "win/error.h"
#include "win/monitor.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/userdraw.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

struct PresenterState {
    std::once_flag chosen;
    bool headless = false;
    Presenter* presenter = nullptr;  // lives until the process ends
};

PresenterState& ThePresenter()
{
    static auto* state = new PresenterState;
    return *state;
}

HMONITOR TheMonitor()
{
    return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(0x10001));
}

RECT ScreenRect()
{
    return RECT{0, 0, ScreenWidth(), ScreenHeight()};
}

// A memory DC holding a new 32-bit bitmap of the size.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    Canvas(int width, int height)
    {
        bitmap = CreateCompatibleBitmap(nullptr, std::max(width, 1), std::max(height, 1));
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    // The bitmap goes to the caller.
    HBITMAP Take()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        dc = nullptr;
        return std::exchange(bitmap, nullptr);
    }
    ~Canvas()
    {
        if (dc) {
            SelectObject(dc, previous);
            DeleteDC(dc);
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
};

// Copies part of a top-level window's surface; with the lock held.
void CopySurface(const Window& top, HDC target, int x, int y, const RECT& from, const RegionSet* clip)
{
    if (!top.surface)
        return;
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(source, top.surface);
    if (clip) {
        HRGN region = HrgnFromRegion(*clip);
        SelectClipRgn(target, region);
        DeleteObject(region);
    }
    BitBlt(target, x, y, from.right - from.left, from.bottom - from.top, source, from.left, from.top, SRCCOPY);
    SelectClipRgn(target, nullptr);
    SelectObject(source, previous);
    DeleteDC(source);
}

}  // namespace

int ScreenWidth()
{
    return GetSystemMetrics(SM_CXSCREEN);
}

int ScreenHeight()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

void EnsurePresenter()
{
    PresenterState& state = ThePresenter();
    std::call_once(state.chosen, [&] {
        if (state.headless)
            return;
        const char* chosen = std::getenv("TESSEL_PRESENTER");
        const char* display = std::getenv("DISPLAY");
        if (chosen && std::strcmp(chosen, "x11") == 0)
            state.presenter = LoadX11Presenter(true);
        else if (!chosen && display && *display)
            state.presenter = LoadX11Presenter(false);
    });
}

void NotifyChanged(HWND topLevel)
{
    if (Presenter* presenter = ThePresenter().presenter)
        presenter->WindowChanged(topLevel);
}

void NotifyDamaged(HWND topLevel, const RECT& area)
{
    if (Presenter* presenter = ThePresenter().presenter)
        presenter->WindowDamaged(topLevel, area);
}

void BroadcastSysColorChange()
{
    std::vector<std::pair<HWND, bool>> tops;
    {
        WmGuard guard(WmLock());
        for (HWND top : Desktop().children) {
            if (std::shared_ptr<Window> window = FindWindowLocked(top))
                tops.emplace_back(top, window->threadId == GetCurrentThreadId());
        }
    }
    for (const auto& [top, own] : tops) {
        if (own)
            SendMessageW(top, WM_SYSCOLORCHANGE, 0, 0);
        else
            PostMessageW(top, WM_SYSCOLORCHANGE, 0, 0);
    }
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace tessel::platform::user

namespace tessel::platform {

using namespace user;

void UseHeadlessScreen()
{
    PresenterState& state = ThePresenter();
    state.headless = true;
    std::call_once(state.chosen, [] {});
}

HBITMAP SnapshotScreen()
{
    Canvas canvas(ScreenWidth(), ScreenHeight());
    if (!canvas.bitmap)
        return nullptr;
    RECT screen = ScreenRect();
    FillRect(canvas.dc, &screen, GetSysColorBrush(COLOR_DESKTOP));
    WmGuard guard(WmLock());
    const std::vector<HWND>& tops = Desktop().children;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        std::shared_ptr<Window> top = FindWindowLocked(*it);
        if (!top || !(top->style & WS_VISIBLE))
            continue;
        RECT r = top->rect;
        RegionSet shape = ShapeOnScreen(*top);
        CopySurface(*top, canvas.dc, r.left, r.top, RECT{0, 0, r.right - r.left, r.bottom - r.top}, &shape);
    }
    return canvas.Take();
}

HBITMAP SnapshotWindow(HWND handle, bool withFrame)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    std::shared_ptr<Window> top = window ? TopLevelOf(*window) : nullptr;
    if (!top)
        return nullptr;
    RECT area = withFrame ? WindowScreenRect(*window) : ClientScreenRect(*window);
    RECT origin = WindowScreenRect(*top);
    OffsetRect(&area, -origin.left, -origin.top);
    Canvas canvas(area.right - area.left, area.bottom - area.top);
    if (!canvas.bitmap)
        return nullptr;
    CopySurface(*top, canvas.dc, 0, 0, area, nullptr);
    return canvas.Take();
}

bool SaveScreenPng(const std::wstring& path)
{
    HBITMAP screen = SnapshotScreen();
    bool saved = screen && WritePng(screen, path);
    if (screen)
        DeleteObject(screen);
    return saved;
}

bool SaveWindowPng(HWND window, const std::wstring& path, bool withFrame)
{
    HBITMAP picture = SnapshotWindow(window, withFrame);
    bool saved = picture && WritePng(picture, path);
    if (picture)
        DeleteObject(picture);
    return saved;
}

COLORREF ReadScreenPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= ScreenWidth() || y >= ScreenHeight())
        return CLR_INVALID;
    WmGuard guard(WmLock());
    for (HWND handle : Desktop().children) {
        std::shared_ptr<Window> top = FindWindowLocked(handle);
        if (!top || !(top->style & WS_VISIBLE) || !top->surface || !ShapeOnScreen(*top).Contains(x, y))
            continue;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, top->surface);
        COLORREF color = GetPixel(dc, x - top->rect.left, y - top->rect.top);
        SelectObject(dc, previous);
        DeleteDC(dc);
        return color;
    }
    return GetSysColor(COLOR_DESKTOP);
}

void RunWhenIdle(std::function<void()> step)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    queue->idleSteps.push_back(std::move(step));
}

void ProcessPendingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void FlushPresenter()
{
    if (Presenter* presenter = ThePresenter().presenter)
        presenter->Flush();
}

bool ReadTopLevel(HWND handle, TopLevelState* state)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window || window->parent || window.get() == &Desktop() || !state)
        return false;
    state->visible = window->style & WS_VISIBLE;
    state->popup = window->style & WS_POPUP;
    state->rect = window->rect;
    state->title = window->text;
    state->shape = window->region ? window->shape.Rects() : std::vector<RECT>();
    return true;
}

bool CopyWindowPixels(HWND handle, const RECT& area, uint32_t* pixels, size_t stride)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window || window->parent || !window->surface || !pixels)
        return false;
    RECT r;
    RECT bounds{0, 0, window->surfaceWidth, window->surfaceHeight};
    if (!IntersectRect(&r, &area, &bounds))
        return false;
    const int width = window->surfaceWidth;
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -window->surfaceHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> rows(static_cast<size_t>(width) * (r.bottom - r.top));
    if (!GetDIBits(nullptr, window->surface, static_cast<UINT>(r.top), static_cast<UINT>(r.bottom - r.top), rows.data(),
                   &info, DIB_RGB_COLORS))
        return false;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = rows.data() + static_cast<size_t>(y - r.top) * width;
        uint32_t* out = pixels + static_cast<size_t>(y - area.top) * stride + (r.left - area.left);
        for (int x = r.left; x < r.right; ++x)
            *out++ = row[x] & 0xFFFFFF;
    }
    return true;
}

void SetScreenSize(int width, int height)
{
    SetSystemMetric(SM_CXSCREEN, width);
    SetSystemMetric(SM_CYSCREEN, height);
    SetSystemMetric(SM_CXFULLSCREEN, width);
    SetSystemMetric(SM_CYFULLSCREEN, height - GetSystemMetrics(SM_CYCAPTION));
    WmGuard guard(WmLock());
    Desktop().rect = RECT{0, 0, width, height};
    Desktop().client = Desktop().rect;
}

}  // namespace tessel::platform

using namespace tessel::platform;
using namespace tessel::platform::user;

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    RECT screen = ScreenRect();
    if (PtInRect(&screen, point) || flags != MONITOR_DEFAULTTONULL)
        return TheMonitor();
    return nullptr;
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    RECT screen = ScreenRect();
    RECT common;
    if ((rect && IntersectRect(&common, rect, &screen)) || flags != MONITOR_DEFAULTTONULL)
        return TheMonitor();
    return nullptr;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect;
    if (!GetWindowRect(window, &rect))
        return flags != MONITOR_DEFAULTTONULL ? TheMonitor() : nullptr;
    return MonitorFromRect(&rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    if (monitor != TheMonitor() || !info || info->cbSize != sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = ScreenRect();
    info->rcWork = ScreenRect();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}
