// The screen: its size, the presenter that shows it, snapshots composed from
// the top-level windows' surfaces, what screen DCs draw over them, monitors,
// and the test interface's loop steps.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "tessel/gdi.h"
#include "tessel/png.h"
#include "tessel/presenter.h"
#include "tessel/screen.h"
#include "tessel/ui.h"
#include "win/error.h"
#include "win/monitor.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/userdraw.h"
#include "win/winsta.h"
#include "win/wtext.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// The presenter is chosen once, on the first EnsurePresenter call. headless and driven may be set
// from any thread, and only a non-null presenter means a display.
struct PresenterState {
    std::once_flag chosen;
    std::atomic<bool> headless{false};  // UseHeadlessScreen: no presenter, whatever the environment says
    bool headlessAsked = false;         // TESSEL_PRESENTER=headless
    std::atomic<bool> driven{false};    // a test drives the windows (UseHeadlessScreen, RunWhenIdle)
    std::string display;                // DISPLAY when the presenter was chosen
    Presenter* presenter = nullptr;     // lives until the process ends
};

PresenterState& ThePresenter()
{
    static auto* state = new PresenterState;
    return *state;
}

// The only monitor is a fixed non-null handle value. The MonitorFrom functions return it, and
// GetMonitorInfoW accepts nothing else.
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
    // Sizes are clamped to at least 1, so a zero-sized screen or window still gets a bitmap.
    // Callers test bitmap to detect failure.
    Canvas(int width, int height)
    {
        bitmap = CreateCompatibleBitmap(nullptr, std::max(width, 1), std::max(height, 1));
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    // The bitmap goes to the caller.
    HBITMAP Take()
    {
        // The bitmap is deselected before the DC is deleted, so the caller gets it free to use.
        // After Take the destructor frees nothing.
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
    // A window with no surface copies nothing and leaves the target as it was.
    if (!top.surface)
        return;
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(source, top.surface);
    if (clip) {
        HRGN region = HrgnFromRegion(*clip);
        // The HRGN is deleted right after selection because SelectClipRgn keeps its own copy.
        // Clipping is reset after the blit, so the target DC is left unclipped.
        SelectClipRgn(target, region);
        DeleteObject(region);
    }
    BitBlt(target, x, y, from.right - from.left, from.bottom - from.top, source, from.left, from.top, SRCCOPY);
    SelectClipRgn(target, nullptr);
    SelectObject(source, previous);
    DeleteDC(source);
}

// Fills the area (screen coordinates) of a DC whose pixels are the
// screen's with the desktop and the visible top-level windows over it, the
// lowest first; with the lock held.
void ComposeWindowsLocked(HDC target, const RegionSet& area)
{
    // The area is painted with the desktop colour first, so any part that no window covers shows
    // the desktop.
    HBRUSH desktop = GetSysColorBrush(COLOR_DESKTOP);
    for (const RECT& r : area.Rects())
        FillRect(target, &r, desktop);
    const std::vector<HWND>& tops = Desktop().children;
    // Desktop().children lists the top-level windows topmost first, as ReadScreenPixel's search
    // relies on. Walking it backwards paints the lowest window first, so higher windows cover it.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        std::shared_ptr<Window> top = FindWindowLocked(*it);
        if (!top || !(top->style & WS_VISIBLE))
            continue;
        RegionSet shape = ShapeOnScreen(*top);
        shape.Intersect(area);
        if (shape.Empty())
            continue;
        const RECT& r = top->rect;
        // Each window offers its whole surface at its screen position. Its on-screen shape, cut to
        // the area, limits what lands.
        CopySurface(*top, target, r.left, r.top, RECT{0, 0, r.right - r.left, r.bottom - r.top}, &shape);
    }
}

// What screen DCs (GetDC(NULL), the desktop's DCs) draw lands in `drawn`, a
// copy of the composed screen; `clean` holds the windows as they were
// composed into it. Where the two differ the screen shows the drawing (the
// live region) until a window below paints there again or a top-level
// window changes. Both are top-down 32-bit sections of the screen's size.
struct ScreenOverlay {
    HBITMAP drawn = nullptr;
    HBITMAP clean = nullptr;
    // Both point at top-down pixels: row y starts at y * width, with no padding since each pixel
    // is 32 bits.
    uint32_t* drawnBits = nullptr;
    uint32_t* cleanBits = nullptr;
    int width = 0;
    int height = 0;
    RegionSet stale;  // where clean no longer shows the windows
    RegionSet live;   // where drawn shows instead of the windows
    RegionSet open;   // what the screen DCs not yet released may draw on
    // The number of screen DCs made and not yet released. open is cleared only when this reaches
    // 0.
    int openCount = 0;
    std::atomic<int> openNow{0};  // openCount, read without the lock
};

ScreenOverlay& Overlay()
{
    static auto* overlay = new ScreenOverlay;
    return *overlay;
}

HBITMAP MakeScreenSection(int width, int height, uint32_t** bits)
{
    BITMAPINFO info{};
    // The negative height makes the section top-down. bits is null when the section fails.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    *bits = section ? static_cast<uint32_t*>(pixels) : nullptr;
    return section;
}

// The overlay's sections of the screen's size; false when they cannot be
// made. With the lock held.
bool OverlayFitsLocked(ScreenOverlay& overlay)
{
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    // When the size is unchanged and the sections exist, nothing is done. Otherwise both sections
    // are replaced and any live drawing is lost.
    if (overlay.drawn && overlay.width == width && overlay.height == height)
        return true;
    // Kept for the process once made (the screen's size rarely changes),
    // so they stay out of the object count.
    for (HBITMAP* section : {&overlay.drawn, &overlay.clean}) {
        if (*section) {
            // Each deleted section is uncounted and each made one counted, so the counter stays
            // balanced across resizes.
            CountAsLayerObject(false);
            DeleteObject(std::exchange(*section, nullptr));
        }
    }
    overlay.live = RegionSet();
    overlay.width = overlay.height = 0;
    overlay.drawn = MakeScreenSection(width, height, &overlay.drawnBits);
    overlay.clean = MakeScreenSection(width, height, &overlay.cleanBits);
    for (HBITMAP section : {overlay.drawn, overlay.clean}) {
        if (section)
            CountAsLayerObject(true);
    }
    // If either section fails, width and height stay 0, so the next call tries again.
    if (!overlay.drawn || !overlay.clean)
        return false;
    overlay.width = width;
    overlay.height = height;
    // New sections hold nothing yet, so the whole screen is marked stale and composed on the next
    // refresh.
    overlay.stale = RegionSet(RECT{0, 0, width, height});
    overlay.live = RegionSet();
    return true;
}

// Composes the stale parts again into clean and into drawn (which shows
// no drawing there). With the lock held.
void RefreshOverlayLocked(ScreenOverlay& overlay)
{
    if (!overlay.drawn || overlay.stale.Empty())
        return;
    RegionSet area = overlay.stale;
    area.Intersect(RegionSet(RECT{0, 0, overlay.width, overlay.height}));
    // Stale is cleared before composing, and stale parts outside the screen are dropped.
    overlay.stale = RegionSet();
    if (area.Empty())
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, overlay.clean);
    ComposeWindowsLocked(dc, area);
    SelectObject(dc, previous);
    DeleteDC(dc);
    // drawn takes clean's pixels row by row, so any drawing in the refreshed area is gone. For
    // example, rect {10,5,30,7} copies rows 5 and 6, 20 pixels each, starting at y * width + 10.
    for (const RECT& r : area.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * overlay.width + r.left;
            std::memcpy(overlay.drawnBits + at, overlay.cleanBits + at, sizeof(uint32_t) * (r.right - r.left));
        }
    }
}

// Takes what the open screen DCs drew into the live region: per row, the
// run from the first to the last pixel that differs from the windows.
// With the lock held.
void CatchUpLiveLocked(ScreenOverlay& overlay)
{
    // Only the open area is scanned, since only screen DCs still open can have drawn into drawn
    // since the last catch-up.
    if (!overlay.drawn || overlay.open.Empty())
        return;
    RegionSet open = overlay.open;
    open.Intersect(RegionSet(RECT{0, 0, overlay.width, overlay.height}));
    if (open.Empty())
        return;
    const RECT box = open.Box();
    RegionSet differs;
    for (int y = box.top; y < box.bottom; ++y) {
        const uint32_t* drawn = overlay.drawnBits + static_cast<size_t>(y) * overlay.width;
        const uint32_t* clean = overlay.cleanBits + static_cast<size_t>(y) * overlay.width;
        // When a row matches across the box, it is skipped. Otherwise memcmp has found a
        // difference inside the box, so both while loops stop there. For example, differences at x
        // = 20 and x = 40 give the run 20..41, including the equal pixels between them.
        if (std::memcmp(drawn + box.left, clean + box.left, sizeof(uint32_t) * (box.right - box.left)) == 0)
            continue;
        int first = box.left;
        while (drawn[first] == clean[first])
            ++first;
        int last = box.right - 1;
        while (drawn[last] == clean[last])
            --last;
        differs.Unite(RegionSet(RECT{first, y, last + 1, y + 1}));
    }
    // The runs are cut to open, since the box may be larger. Inside open, live becomes exactly
    // what differs now, so drawing that was painted back to the window's pixels stops being live.
    // Live outside open is kept.
    differs.Intersect(open);
    overlay.live.Subtract(open);
    overlay.live.Unite(differs);
}

// Copies the overlay's drawing over a DC of the screen's pixels, where it
// shows. With the lock held.
void ShowDrawingLocked(ScreenOverlay& overlay, HDC target)
{
    // The catch-up comes first, so drawing not yet taken into live shows too.
    CatchUpLiveLocked(overlay);
    if (overlay.live.Empty())
        return;
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(source, overlay.drawn);
    HRGN region = HrgnFromRegion(overlay.live);
    SelectClipRgn(target, region);
    DeleteObject(region);
    // The whole screen is blitted, clipped to live. The target must use screen coordinates.
    BitBlt(target, 0, 0, overlay.width, overlay.height, source, 0, 0, SRCCOPY);
    SelectClipRgn(target, nullptr);
    SelectObject(source, previous);
    DeleteDC(source);
}

// The top-level windows whose pixels on the screen lie in the area, with
// the area in their window coordinates. With the lock held.
std::vector<std::pair<HWND, RECT>> TopsOverLocked(const RegionSet& area)
{
    std::vector<std::pair<HWND, RECT>> tops;
    if (area.Empty())
        return tops;
    for (HWND handle : Desktop().children) {
        std::shared_ptr<Window> top = FindWindowLocked(handle);
        if (!top || !(top->style & WS_VISIBLE))
            continue;
        RegionSet part = ShapeOnScreen(*top);
        part.Intersect(area);
        if (part.Empty())
            continue;
        // Each part is moved into window coordinates and reduced to its bounding box, so the
        // reported rectangle may cover more than the area.
        part.Offset(-top->rect.left, -top->rect.top);
        tops.emplace_back(handle, part.Box());
    }
    return tops;
}

void TellPresenter(const std::vector<std::pair<HWND, RECT>>& tops)
{
    // Every caller invokes this after releasing the lock, so the presenter is told with no lock
    // held.
    if (Presenter* presenter = ThePresenter().presenter) {
        for (const auto& [top, area] : tops)
            presenter->WindowDamaged(top, area);
    }
}

}  // namespace

HDC MakeScreenDcLocked(DWORD, const RegionSet* clip)
{
    ScreenOverlay& overlay = Overlay();
    if (!OverlayFitsLocked(overlay))
        return nullptr;
    // The overlay is refreshed first, so drawn shows the current windows before anything draws on
    // it. The result is null when the sections or the DC cannot be made.
    RefreshOverlayLocked(overlay);
    RegionSet area(RECT{0, 0, overlay.width, overlay.height});
    if (clip)
        area.Intersect(*clip);
    std::vector<RECT> rects = area.Rects();
    // The DC draws onto drawn from origin (0,0), limited to the area's rectangles. The clip is
    // therefore in screen coordinates.
    HDC dc = CreateSurfaceDc(overlay.drawn, POINT{0, 0}, overlay.width, rects.data(), rects.size(), 0);
    if (!dc)
        return nullptr;
    overlay.open.Unite(area);
    // openNow mirrors the count, so ShowScreenDrawing can check it without the lock.
    overlay.openNow = ++overlay.openCount;
    return dc;
}

void ScreenDcReleased()
{
    std::vector<std::pair<HWND, RECT>> tops;
    {
        WmGuard guard(WmLock());
        ScreenOverlay& overlay = Overlay();
        RegionSet before = overlay.live;
        RegionSet open = overlay.open;
        // A last catch-up before the count drops takes what this DC drew into live. open is
        // cleared only when no DC is left, since any still open may draw anywhere in the union.
        CatchUpLiveLocked(overlay);
        if (overlay.openCount > 0)
            overlay.openNow = --overlay.openCount;
        if (overlay.openCount == 0)
            overlay.open = RegionSet();
        // The windows told are those under drawing that was live before or is live now, within the
        // area the DCs could reach. Both drawing that appeared and drawing that vanished must be
        // shown again.
        before.Unite(overlay.live);
        before.Intersect(open);
        tops = TopsOverLocked(before);
    }
    TellPresenter(tops);
}

void ShowScreenDrawing()
{
    // This check is cheap and takes no lock: with no DC open or no presenter, there is nothing to
    // show.
    if (Overlay().openNow.load() == 0 || !ThePresenter().presenter)
        return;
    std::vector<std::pair<HWND, RECT>> tops;
    {
        WmGuard guard(WmLock());
        ScreenOverlay& overlay = Overlay();
        RegionSet before = overlay.live;
        CatchUpLiveLocked(overlay);
        // The XOR keeps only the places that became live or stopped being live, so unchanged
        // drawing is not reported again.
        before.Xor(overlay.live);
        tops = TopsOverLocked(before);
    }
    TellPresenter(tops);
}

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
    // DISPLAY is recorded even when headless, since DisplayName and the window-station name use
    // it. headless set before the first call keeps any presenter from loading. Environment changes
    // after the first call are ignored.
    std::call_once(state.chosen, [&] {
        const char* display = std::getenv("DISPLAY");
        state.display = display ? display : "";
        if (state.headless)
            return;
        // TESSEL_PRESENTER chooses; unset (or empty) leaves it to DISPLAY.
        const char* chosen = std::getenv("TESSEL_PRESENTER");
        // "headless" loads no presenter. "x11" loads X11 even without DISPLAY. Any other value, or
        // none, loads X11 only when DISPLAY is non-empty.
        const std::string choice = chosen ? chosen : "";
        if (choice == "headless")
            state.headlessAsked = true;
        else if (choice == "x11")
            state.presenter = LoadX11Presenter();
        else if (!state.display.empty())
            state.presenter = LoadX11Presenter();
    });
}

ScreenKind TheScreenKind()
{
    EnsurePresenter();
    PresenterState& state = ThePresenter();
    if (state.presenter)
        return ScreenKind::Display;
    // With no presenter, the screen counts as driven when headless was asked for in code or by
    // environment, when a test drives it, or when the UI channel serves. Otherwise nobody shows
    // it.
    if (state.headless || state.headlessAsked || state.driven.load() || UiChannelServes())
        return ScreenKind::Driven;
    return ScreenKind::Nobody;
}

std::string DisplayName()
{
    EnsurePresenter();
    return ThePresenter().display;
}

void NotifyChanged(HWND topLevel)
{
    {
        // A top-level window that changes shows the windows again
        // everywhere: the screen's drawing is gone.
        WmGuard guard(WmLock());
        ScreenOverlay& overlay = Overlay();
        if (overlay.drawn) {
            overlay.live = RegionSet();
            overlay.stale = RegionSet(RECT{0, 0, overlay.width, overlay.height});
            // The whole screen is composed again right away only while screen DCs are open, since
            // their drawing target must show the current windows. Otherwise the next
            // MakeScreenDcLocked composes it.
            if (overlay.openCount > 0)
                RefreshOverlayLocked(overlay);
        }
    }
    if (Presenter* presenter = ThePresenter().presenter)
        presenter->WindowChanged(topLevel);
}

void NotifyDamaged(HWND topLevel, const RECT& area)
{
    {
        // A window that paints shows there again, over the screen's drawing.
        WmGuard guard(WmLock());
        ScreenOverlay& overlay = Overlay();
        std::shared_ptr<Window> top = overlay.drawn ? FindWindowLocked(topLevel) : nullptr;
        if (top) {
            RegionSet painted(area);
            // The damaged area is in the top-level window's coordinates. For example, {0,0,10,10}
            // of a window at (100,50) becomes screen {100,50,110,60}. For an unknown window, or
            // when no sections exist, the overlay is left alone but the presenter is still told.
            painted.Offset(top->rect.left, top->rect.top);
            overlay.live.Subtract(painted);
            overlay.stale.Unite(painted);
            if (overlay.openCount > 0)
                RefreshOverlayLocked(overlay);
        }
    }
    if (Presenter* presenter = ThePresenter().presenter)
        presenter->WindowDamaged(topLevel, area);
}

void BroadcastSysColorChange()
{
    // The window list is gathered under the lock and the messages are sent after it is released,
    // since SendMessageW runs window procedures.
    std::vector<std::pair<HWND, bool>> tops;
    {
        WmGuard guard(WmLock());
        for (HWND top : Desktop().children) {
            if (std::shared_ptr<Window> window = FindWindowLocked(top))
                tops.emplace_back(top, window->threadId == GetCurrentThreadId());
        }
    }
    for (const auto& [top, own] : tops) {
        // Windows of this thread get the message at once through SendMessageW. Others get it
        // posted, so this thread never waits on another.
        if (own)
            SendMessageW(top, WM_SYSCOLORCHANGE, 0, 0);
        else
            PostMessageW(top, WM_SYSCOLORCHANGE, 0, 0);
    }
    // Everything is then invalidated and erased, frames and children included, so the new colours
    // are repainted.
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace tessel::platform::user

namespace tessel::platform {

using namespace user;

void UseHeadlessScreen()
{
    PresenterState& state = ThePresenter();
    // Both flags are set before EnsurePresenter. If the choice has not been made yet, no presenter
    // loads; if it already was, an existing presenter stays.
    state.headless = true;
    state.driven = true;
    EnsurePresenter();
}

HBITMAP SnapshotScreen()
{
    // The canvas is made before the lock is taken. The whole screen is composed from the windows
    // and then the live drawing. The caller owns the bitmap.
    Canvas canvas(ScreenWidth(), ScreenHeight());
    if (!canvas.bitmap)
        return nullptr;
    WmGuard guard(WmLock());
    ComposeWindowsLocked(canvas.dc, RegionSet(ScreenRect()));
    ShowDrawingLocked(Overlay(), canvas.dc);
    return canvas.Take();
}

HBITMAP SnapshotWindow(HWND handle, bool withFrame)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    std::shared_ptr<Window> top = window ? TopLevelOf(*window) : nullptr;
    if (!top)
        return nullptr;
    // Both rectangles are made relative to the top-level window's rect, because the pixels come
    // from the top-level's surface. A child's snapshot is therefore its part of that surface,
    // without covering windows or screen drawing.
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
    // The snapshot is deleted either way. The result is false when there was no snapshot or
    // WritePng failed.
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
    ScreenOverlay& overlay = Overlay();
    CatchUpLiveLocked(overlay);
    // The lookup goes in this order: live screen drawing, then the topmost visible window whose
    // shape holds the point, then the desktop colour. Bits 16..23 of a section pixel hold red and
    // bits 0..7 hold blue, reassembled by RGB.
    if (overlay.drawn && overlay.live.Contains(x, y)) {
        const uint32_t pixel = overlay.drawnBits[static_cast<size_t>(y) * overlay.width + x];
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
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
    // Steps that drive a modal loop: something answers the windows.
    ThePresenter().driven = true;
    // The step is appended to the current thread's queue under the lock. Setting driven makes
    // TheScreenKind report Driven.
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    queue->idleSteps.push_back(std::move(step));
}

void ProcessPendingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is posted again with the same exit code, so the caller's own loop still sees it,
        // and dispatching stops there.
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
    // Only top-level windows, other than the desktop, with a non-null state pass. The shape is
    // filled only when the window has a region, and is empty otherwise.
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
    // area is in surface coordinates, and pixels addresses area's top-left with stride counted in
    // pixels. Only the part inside the surface is written; other pixels are left untouched.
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
    // The negative height makes GetDIBits return rows r.top..r.bottom top-down, each a full
    // surface width.
    if (!GetDIBits(nullptr, window->surface, static_cast<UINT>(r.top), static_cast<UINT>(r.bottom - r.top), rows.data(),
                   &info, DIB_RGB_COLORS))
        return false;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = rows.data() + static_cast<size_t>(y - r.top) * width;
        uint32_t* out = pixels + static_cast<size_t>(y - area.top) * stride + (r.left - area.left);
        // The high byte is cleared, so callers get 0x00RRGGBB.
        for (int x = r.left; x < r.right; ++x)
            *out++ = row[x] & 0xFFFFFF;
    }
    // The screen's drawing over the part of the window that shows.
    ScreenOverlay& overlay = Overlay();
    CatchUpLiveLocked(overlay);
    // Screen drawing is laid over only visible windows, and only when some drawing is live.
    if (!overlay.drawn || overlay.live.Empty() || !(window->style & WS_VISIBLE))
        return true;
    RegionSet drawing = ShapeOnScreen(*window);
    // Windows before this one in children are above it, so their shapes are removed; drawing over
    // them is not this window's.
    for (HWND above : Desktop().children) {
        if (above == handle)
            break;
        std::shared_ptr<Window> other = FindWindowLocked(above);
        if (other && (other->style & WS_VISIBLE))
            drawing.Subtract(ShapeOnScreen(*other));
    }
    RECT copied = r;
    OffsetRect(&copied, window->rect.left, window->rect.top);
    drawing.Intersect(RegionSet(copied));
    drawing.Intersect(overlay.live);
    for (const RECT& part : drawing.Rects()) {
        for (int y = part.top; y < part.bottom; ++y) {
            const uint32_t* row = overlay.drawnBits + static_cast<size_t>(y) * overlay.width;
            // Screen coordinates become area-relative by subtracting the window's origin and then
            // area's. For example, with the window at y = 50 and area.top = 10, screen row 65
            // lands in output row 5.
            uint32_t* out = pixels + static_cast<size_t>(y - window->rect.top - area.top) * stride +
                            (part.left - window->rect.left - area.left);
            for (int x = part.left; x < part.right; ++x)
                *out++ = row[x] & 0xFFFFFF;
        }
    }
    return true;
}

void SetScreenSize(int width, int height)
{
    SetSystemMetric(SM_CXSCREEN, width);
    SetSystemMetric(SM_CYSCREEN, height);
    SetSystemMetric(SM_CXFULLSCREEN, width);
    // The full-screen height leaves out one caption height. The overlay's sections follow the new
    // size the next time OverlayFitsLocked runs.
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
    // A point off the screen still gets the monitor unless the flags are MONITOR_DEFAULTTONULL.
    if (PtInRect(&screen, point) || flags != MONITOR_DEFAULTTONULL)
        return TheMonitor();
    return nullptr;
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    RECT screen = ScreenRect();
    RECT common;
    // A null rectangle gets the monitor only when the flags are not MONITOR_DEFAULTTONULL.
    if ((rect && IntersectRect(&common, rect, &screen)) || flags != MONITOR_DEFAULTTONULL)
        return TheMonitor();
    return nullptr;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect;
    // A window whose rect cannot be read follows the same flag rule as a point off the screen.
    if (!GetWindowRect(window, &rect))
        return flags != MONITOR_DEFAULTTONULL ? TheMonitor() : nullptr;
    return MonitorFromRect(&rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    // Only a cbSize of exactly sizeof(MONITORINFO) is accepted. The work area is the whole screen.
    if (monitor != TheMonitor() || !info || info->cbSize != sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = ScreenRect();
    info->rcWork = ScreenRect();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

HWINSTA GetProcessWindowStation()
{
    return reinterpret_cast<HWINSTA>(static_cast<ULONG_PTR>(0x10002));
}

BOOL GetUserObjectInformationW(HANDLE object, int index, PVOID info, DWORD length, LPDWORD needed)
{
    if (object != reinterpret_cast<HANDLE>(GetProcessWindowStation())) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::wstring name;
    DWORD size = 0;
    // The size is reported through needed before the buffer is checked, so a call with a null info
    // learns it. The name's size includes the terminator: a 2-character display name needs 3
    // WCHARs, or 6 bytes.
    if (index == UOI_FLAGS) {
        size = sizeof(USEROBJECTFLAGS);
    } else if (index == UOI_NAME) {
        name = Utf8ToWide(DisplayName());
        size = static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR));
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (needed)
        *needed = size;
    if (!info || length < size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (index == UOI_FLAGS) {
        USEROBJECTFLAGS flags{};
        flags.fInherit = FALSE;
        flags.fReserved = FALSE;
        // The station reports WSF_VISIBLE unless nobody shows the screen.
        flags.dwFlags = TheScreenKind() == ScreenKind::Nobody ? 0 : WSF_VISIBLE;
        std::memcpy(info, &flags, sizeof(flags));
    } else {
        std::memcpy(info, name.c_str(), size);
    }
    return TRUE;
}
