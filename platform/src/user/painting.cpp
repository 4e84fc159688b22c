// Update regions, WM_PAINT and the DCs of windows.
#include <algorithm>
#include <map>
#include <utility>

#include "tessel/gdi.h"
#include "win/error.h"
#include "win/thread.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// Kept for each DC that MakeWindowDc hands out, so ReleaseDC knows whether to report a screen DC's
// release or the damaged part of a top-level surface.
struct DcRecord {
    // The top-level window whose surface the DC draws into; null for a screen DC.
    HWND topLevel = nullptr;
    RECT bounds{};        // what it may draw, in the top-level window's coordinates
    bool screen = false;  // a DC of the screen, drawing over the windows
};

// LockWindowUpdate: the one window whose drawing (its own and its
// descendants', every window's for the desktop) is held back, and the part
// of the screen it would have drawn on, painted again when the lock ends.
struct UpdateLock {
    // Null when nothing is locked; it may hold the desktop's handle, which holds back every
    // window.
    HWND window = nullptr;
    RegionSet heldBack;  // screen coordinates
};

// Allocated on first use and never destroyed; callers read and change it only while holding
// WmLock.
UpdateLock& TheUpdateLock()
{
    static auto* lock = new UpdateLock;
    return *lock;
}

// Entries are added in MakeWindowDc and removed in ReleaseDC, both under WmLock; a DC missing from
// the map makes ReleaseDC return 0.
std::map<HDC, DcRecord>& WindowDcs()
{
    static auto* dcs = new std::map<HDC, DcRecord>;
    return *dcs;
}

RegionSet WholeWindow(const Window& window)
{
    // Window coordinates put the window's top-left corner at 0,0; the client rectangle is kept in
    // the same coordinates.
    return RegionSet(RECT{0, 0, window.Width(), window.Height()});
}

RegionSet ClientArea(const Window& window)
{
    return RegionSet(window.client);
}

void WakeForPaint(const Window& window)
{
    // Nothing happens when the owning thread has no queue.
    if (std::shared_ptr<ThreadQueue> queue = QueueOfLocked(window.threadId))
        queue->Wake(QS_PAINT);
}

bool SpreadsToChildren(const Window& window, UINT flags)
{
    // RDW_ALLCHILDREN always spreads. Otherwise the children are reached unless RDW_NOCHILDREN is
    // set or the parent clips its children with WS_CLIPCHILDREN, in which case its drawing never
    // covers them.
    return (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(window.style & WS_CLIPCHILDREN));
}

// Subtracts the shapes of the visible windows in the list before stop
// (siblings above a window, or all of a window's children).
void SubtractWindows(RegionSet& region, const std::vector<HWND>& windows, HWND stop)
{
    // The lists hold the topmost window first, so the entries before stop are the ones above it;
    // with stop null every visible window is subtracted.
    for (HWND handle : windows) {
        if (handle == stop)
            return;
        std::shared_ptr<Window> w = FindWindowLocked(handle);
        if (w && (w->style & WS_VISIBLE))
            region.Subtract(ShapeOnScreen(*w));
    }
}

// The windows of a thread in painting order: parents before children, lower
// siblings before higher ones.
void CollectPaintOrder(const Window& window, std::vector<std::shared_ptr<Window>>& order)
{
    // Reverse order visits the lowest child first. Each child is pushed before its own
    // descendants, and a hidden child is skipped together with its whole subtree.
    for (auto it = window.children.rbegin(); it != window.children.rend(); ++it) {
        std::shared_ptr<Window> child = FindWindowLocked(*it);
        if (!child || !(child->style & WS_VISIBLE))
            continue;
        order.push_back(child);
        CollectPaintOrder(*child, order);
    }
}

// The rectangle or region (client coordinates) as window coordinates; the
// client area, or the whole window with RDW_FRAME, when both are null.
bool AreaOf(const Window& window, const RECT* rect, HRGN region, UINT flags, RegionSet* area)
{
    // A region takes precedence over a rectangle. Example: with the client at (4,24), the rect
    // {0,0,10,10} becomes {4,24,14,34}. Only an unreadable HRGN returns false.
    if (region) {
        if (!RegionFromHrgn(region, area))
            return false;
        area->Offset(window.client.left, window.client.top);
    } else if (rect) {
        *area = RegionSet(*rect);
        area->Offset(window.client.left, window.client.top);
    } else {
        *area = (flags & RDW_FRAME) ? WholeWindow(window) : ClientArea(window);
    }
    return true;
}

// The window is the locked one or lies under it; with the lock held.
bool HeldBackLocked(const Window& window)
{
    UpdateLock& lock = TheUpdateLock();
    if (!lock.window)
        return false;
    // A lock on the desktop holds back every window; otherwise the parent chain is walked up to
    // the top, looking for the locked window.
    if (lock.window == Desktop().handle || window.handle == lock.window)
        return true;
    std::shared_ptr<Window> up = window.parent ? FindWindowLocked(window.parent) : nullptr;
    while (up) {
        if (up->handle == lock.window)
            return true;
        up = up->parent ? FindWindowLocked(up->parent) : nullptr;
    }
    return false;
}

}  // namespace

HRGN HrgnFromRegion(const RegionSet& region)
{
    // The caller owns the returned HRGN; an empty set gives an empty region.
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : region.Rects()) {
        HRGN part = CreateRectRgnIndirect(&r);
        CombineRgn(result, result, part, RGN_OR);
        DeleteObject(part);
    }
    return result;
}

bool RegionFromHrgn(HRGN handle, RegionSet* region)
{
    std::vector<RECT> rects;
    // On failure the output set is left as it was.
    if (!ReadRegionRects(handle, &rects))
        return false;
    *region = RegionSet();
    for (const RECT& r : rects)
        region->Unite(RegionSet(r));
    return true;
}

bool NeedsPaint(const Window& window)
{
    // Any one of the three is enough for FindPaintWindow and PaintNow to treat the window as
    // needing WM_PAINT.
    return !window.update.Empty() || window.frame || window.internalPaint;
}

void InvalidateLocked(Window& window, const RegionSet* area, UINT flags)
{
    // Hidden windows, and through the recursion their hidden children, gain nothing. A null area
    // means the whole window; any area is first clipped to the window's bounds.
    if (!IsVisibleLocked(window))
        return;
    RegionSet whole = WholeWindow(window);
    RegionSet add = area ? *area : whole;
    add.Intersect(whole);
    RegionSet client = ClientArea(window);
    RegionSet clientPart = add;
    clientPart.Intersect(client);
    // Only the client part enters the update region, and erase is set only when that part is
    // non-empty. The rest counts as frame damage only with RDW_FRAME.
    if (flags & RDW_INVALIDATE) {
        if (!clientPart.Empty()) {
            window.update.Unite(clientPart);
            if (flags & RDW_ERASE)
                window.erase = true;
        }
        RegionSet frame = add;
        frame.Subtract(client);
        if ((flags & RDW_FRAME) && !frame.Empty())
            window.frame = true;
    }
    if (flags & RDW_INTERNALPAINT)
        window.internalPaint = true;
    // The queue is woken after the flags change, so the wakeup never comes before the state that
    // needs painting.
    if (NeedsPaint(window))
        WakeForPaint(window);
    // Only RDW_ALLCHILDREN carries an internal paint to the children.
    if (!(flags & RDW_ALLCHILDREN))
        flags &= ~static_cast<UINT>(RDW_INTERNALPAINT);
    // Children receive only the parent's client part. Since their positions are known on screen,
    // the area passes through screen coordinates into each child's own window coordinates.
    if (!(flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)) || !SpreadsToChildren(window, flags) || clientPart.Empty())
        return;
    RegionSet onScreen = WindowToScreen(window, clientPart);
    for (HWND handle : window.children) {
        std::shared_ptr<Window> child = FindWindowLocked(handle);
        if (!child)
            continue;
        RegionSet part = onScreen;
        part.Intersect(RegionSet(WindowScreenRect(*child)));
        if (part.Empty())
            continue;
        RegionSet childArea = ScreenToWindow(*child, part);
        // What the parent paints over covers the child's frame too.
        InvalidateLocked(*child, &childArea, flags | RDW_FRAME);
    }
}

void ValidateLocked(Window& window, const RegionSet* area, UINT flags)
{
    // With an area, only that part is removed and the frame flag stays unless RDW_NOFRAME is
    // given; a null area clears the whole update region and the frame flag.
    if (area)
        window.update.Subtract(*area);
    else
        window.update = RegionSet();
    if (window.update.Empty())
        window.erase = false;
    if (!area || (flags & RDW_NOFRAME))
        window.frame = false;
    if (flags & RDW_NOINTERNALPAINT)
        window.internalPaint = false;
    // Children are validated only with RDW_ALLCHILDREN. A null area becomes the whole parent
    // window on screen, but each child gets a non-null area, so its frame flag survives unless
    // RDW_NOFRAME is given.
    if (!(flags & RDW_ALLCHILDREN))
        return;
    RegionSet onScreen = WindowToScreen(window, area ? *area : WholeWindow(window));
    for (HWND handle : window.children) {
        if (std::shared_ptr<Window> child = FindWindowLocked(handle)) {
            RegionSet childArea = ScreenToWindow(*child, onScreen);
            ValidateLocked(*child, &childArea, flags);
        }
    }
}

// Takes WmLock itself. The first match in painting order wins, so a parent is painted before its
// children; the desktop itself is never returned. With within set, only that window or its
// descendants qualify.
HWND FindPaintWindow(DWORD threadId, HWND within)
{
    WmGuard guard(WmLock());
    std::vector<std::shared_ptr<Window>> order;
    CollectPaintOrder(Desktop(), order);
    for (const auto& window : order) {
        if (window->threadId != threadId || !NeedsPaint(*window))
            continue;
        if (within && window->handle != within && !IsChild(within, window->handle))
            continue;
        return window->handle;
    }
    return nullptr;
}

namespace {

// The window and, when asked, its descendants in painting order; empty for
// a window that is gone.
std::vector<HWND> PaintTargets(HWND handle, bool children)
{
    // The handles are a snapshot, so callers can drop the lock while they send messages to each
    // one.
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return {};
    std::vector<HWND> windows{handle};
    if (children) {
        std::vector<std::shared_ptr<Window>> order;
        CollectPaintOrder(*window, order);
        for (const auto& w : order)
            windows.push_back(w->handle);
    }
    return windows;
}

}  // namespace

void EraseNow(HWND handle, bool children)
{
    // For each target owned by the calling thread and visible, the frame and erase flags are taken
    // and cleared under the lock, and the messages are then sent without it. The update region
    // stays, so WM_PAINT still sees it.
    for (HWND w : PaintTargets(handle, children)) {
        bool frame = false;
        bool erase = false;
        RegionSet region;
        {
            WmGuard guard(WmLock());
            std::shared_ptr<Window> window = FindWindowLocked(w);
            if (!window || window->threadId != GetCurrentThreadId() || !IsVisibleLocked(*window))
                continue;
            frame = std::exchange(window->frame, false);
            erase = std::exchange(window->erase, false);
            // Converted to screen coordinates to clip the erase DC to what is actually invalid.
            region = WindowToScreen(*window, window->update);
        }
        if (frame)
            SendMessageW(w, WM_NCPAINT, 1, 0);
        if (erase) {
            HDC dc = MakeWindowDc(w, 0, &region);
            if (dc) {
                // A zero return means the background was not erased, so the flag is set again.
                if (!SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) {
                    WmGuard guard(WmLock());
                    if (std::shared_ptr<Window> window = FindWindowLocked(w))
                        window->erase = true;  // BeginPaint tells the window with fErase
                }
                ReleaseDC(w, dc);
            }
        }
    }
}

void PaintNow(HWND handle, bool children)
{
    for (HWND w : PaintTargets(handle, children)) {
        bool paint;
        {
            WmGuard guard(WmLock());
            std::shared_ptr<Window> window = FindWindowLocked(w);
            // The lock is released before SendMessageW, so the handler can call functions here
            // that take it.
            paint =
                window && window->threadId == GetCurrentThreadId() && IsVisibleLocked(*window) && NeedsPaint(*window);
        }
        if (paint)
            SendMessageW(w, WM_PAINT, 0, 0);
    }
}

void FitSurface(Window& window)
{
    // Only top-level windows own a surface; child windows draw into their top-level window's
    // surface.
    if (window.parent)
        return;
    // A 0x0 window still gets a 1x1 bitmap.
    int width = std::max(window.Width(), 1);
    int height = std::max(window.Height(), 1);
    if (window.surface && window.surfaceWidth == width && window.surfaceHeight == height)
        return;
    HBITMAP surface = CreateCompatibleBitmap(nullptr, width, height);
    if (!surface)
        return;  // too large: the window keeps the surface it has
    if (window.surface) {
        // What it showed stays where the new size keeps it.
        HDC from = CreateCompatibleDC(nullptr);
        HDC to = CreateCompatibleDC(nullptr);
        HGDIOBJ oldFrom = SelectObject(from, window.surface);
        HGDIOBJ oldTo = SelectObject(to, surface);
        // Only the overlap is copied: for an old surface of 200x100 and a new size of 150x120,
        // 150x100 is kept at the top-left.
        BitBlt(to, 0, 0, std::min(width, window.surfaceWidth), std::min(height, window.surfaceHeight), from, 0, 0,
               SRCCOPY);
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
        DeleteDC(from);
        DeleteDC(to);
        DeleteObject(window.surface);
    }
    window.surface = surface;
    window.surfaceWidth = width;
    window.surfaceHeight = height;
}

RegionSet VisibleRegion(const Window& window, bool wholeWindow, DWORD flags)
{
    // The result is in screen coordinates.
    if (!IsVisibleLocked(window))
        return RegionSet();
    std::shared_ptr<Window> parent = window.parent ? FindWindowLocked(window.parent) : nullptr;
    // With CS_PARENTDC and a client DC, the window may draw over the whole client area of its
    // parent. The climb starts at the parent, and sibling and child clipping are skipped.
    const bool parentClip = !wholeWindow && parent && (window.cls->style & CS_PARENTDC);
    RegionSet visible;
    const Window* climb;
    if (parentClip) {
        visible = RegionSet(ClientScreenRect(*parent));
        climb = parent.get();
    } else {
        visible = RegionSet(wholeWindow ? WindowScreenRect(window) : ClientScreenRect(window));
        visible.Intersect(ShapeOnScreen(window));
        // DCX_CLIPSIBLINGS or the window's own WS_CLIPSIBLINGS removes the siblings above it.
        if (parent && ((flags & DCX_CLIPSIBLINGS) || (window.style & WS_CLIPSIBLINGS)))
            SubtractWindows(visible, parent->children, window.handle);
        climb = &window;
    }
    // Every ancestor clips to its client area and shape, and to its own
    // siblings above when it has WS_CLIPSIBLINGS.
    std::shared_ptr<Window> holder;
    while (climb->parent) {
        std::shared_ptr<Window> up = FindWindowLocked(climb->parent);
        if (!up)
            break;
        visible.Intersect(RegionSet(ClientScreenRect(*up)));
        visible.Intersect(ShapeOnScreen(*up));
        if (up->parent && (up->style & WS_CLIPSIBLINGS)) {
            if (std::shared_ptr<Window> grand = FindWindowLocked(up->parent))
                SubtractWindows(visible, grand->children, up->handle);
        }
        // holder keeps the ancestor alive while climb points into it.
        holder = up;
        climb = holder.get();
    }
    if (!parentClip && ((flags & DCX_CLIPCHILDREN) || (window.style & WS_CLIPCHILDREN)))
        SubtractWindows(visible, window.children, nullptr);
    return visible;
}

HDC MakeWindowDc(HWND handle, DWORD flags, const RegionSet* clip)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return nullptr;
    // DCX_LOCKWINDOWUPDATE asks for a DC that ignores the update lock.
    const bool heldBack = !(flags & DCX_LOCKWINDOWUPDATE) && HeldBackLocked(*window);
    if (window.get() == &Desktop()) {
        RegionSet screen(WindowScreenRect(*window));
        if (clip)
            screen.Intersect(*clip);
        // Nothing is added to heldBack for the desktop.
        if (heldBack)
            screen = RegionSet();  // the desktop itself has nothing to paint again
        HDC dc = MakeScreenDcLocked(flags, &screen);
        if (dc)
            WindowDcs()[dc] = DcRecord{nullptr, RECT{}, true};
        return dc;
    }
    std::shared_ptr<Window> top = TopLevelOf(*window);
    if (!top)
        return nullptr;
    FitSurface(*top);
    if (!top->surface)
        return nullptr;
    // DCX_WINDOW gives the whole window, frame included; without it only the client area.
    const bool whole = flags & DCX_WINDOW;
    RegionSet visible = VisibleRegion(*window, whole, flags);
    if (clip)
        visible.Intersect(*clip);
    // The area is recorded for repainting when the lock ends, and the DC gets an empty clip, so
    // drawing through it shows nothing.
    if (heldBack) {
        TheUpdateLock().heldBack.Unite(visible);
        visible = RegionSet();
    }
    RECT topRect = WindowScreenRect(*top);
    // Converted to the coordinates of the top-level surface. Example: with the top-level at
    // (100,50) and a child's client at (130,90) on screen, the origin is (30,40).
    visible.Offset(-topRect.left, -topRect.top);
    RECT area = whole ? WindowScreenRect(*window) : ClientScreenRect(*window);
    POINT origin{area.left - topRect.left, area.top - topRect.top};
    std::vector<RECT> rects = visible.Rects();
    HDC dc = CreateSurfaceDc(top->surface, origin, area.right - area.left, rects.data(), rects.size(),
                             window->Rtl() ? LAYOUT_RTL : 0);
    if (dc)
        WindowDcs()[dc] = DcRecord{top->handle, visible.Empty() ? RECT{} : visible.Box()};
    return dc;
}

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

BOOL RedrawWindow(HWND handle, const RECT* rect, HRGN region, UINT flags)
{
    std::vector<HWND> targets;
    {
        WmGuard guard(WmLock());
        // A null or desktop handle applies to every top-level window and ignores rect and region,
        // so each of them uses its own client area or whole window.
        if (!handle || handle == Desktop().handle) {
            targets = Desktop().children;
            rect = nullptr;
            region = nullptr;
        } else {
            if (!FindWindowLocked(handle))
                return FALSE;
            targets.push_back(handle);
        }
        for (HWND target : targets) {
            std::shared_ptr<Window> window = FindWindowLocked(target);
            if (!window)
                continue;
            RegionSet area;
            // On failure the targets already handled keep their changes.
            if (!AreaOf(*window, rect, region, flags, &area))
                return FALSE;
            // RDW_INTERNALPAINT without RDW_INVALIDATE marks only an internal paint; it is not
            // spread to children, because the flags passed lack RDW_ALLCHILDREN.
            if (flags & RDW_INVALIDATE)
                InvalidateLocked(*window, &area, flags);
            else if (flags & RDW_INTERNALPAINT)
                InvalidateLocked(*window, nullptr, RDW_INTERNALPAINT);
            if (flags & RDW_VALIDATE)
                ValidateLocked(*window, (rect || region) ? &area : nullptr, flags);
        }
    }
    // Erasing and painting run outside the lock. RDW_UPDATENOW erases before it paints, and in
    // both steps only the calling thread's windows are handled.
    const bool children = !(flags & RDW_NOCHILDREN);
    for (HWND target : targets) {
        if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
            EraseNow(target, children);
        if (flags & RDW_UPDATENOW)
            PaintNow(target, children);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase)
{
    return RedrawWindow(window, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    return RedrawWindow(window, rect, nullptr, RDW_VALIDATE);
}

BOOL GetUpdateRect(HWND handle, LPRECT rect, BOOL erase)
{
    bool pendingErase;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        // Erasing is needed only when there is still an update region to erase.
        pendingErase = window->erase && !window->update.Empty();
    }
    if (erase && pendingErase)
        EraseNow(handle, false);
    // The window is looked up again because it may have been destroyed while EraseNow sent
    // messages.
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return FALSE;
    // The returned box is in client coordinates; an empty update region gives a zero RECT and
    // FALSE.
    RegionSet update = window->update;
    update.Offset(-window->client.left, -window->client.top);
    RECT box = update.Empty() ? RECT{} : update.Box();
    if (rect)
        *rect = box;
    return !update.Empty();
}

int GetUpdateRgn(HWND handle, HRGN region, BOOL erase)
{
    // Performs the requested erase first. The return value of GetUpdateRect alone cannot tell an
    // empty update region from a gone window, hence the second check.
    if (!GetUpdateRect(handle, nullptr, erase) && !FindWindowObject(handle))
        return ERROR;
    RegionSet update;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return ERROR;
        update = window->update;
        update.Offset(-window->client.left, -window->client.top);
    }
    HRGN copy = HrgnFromRegion(update);
    // Returns the region kind from CombineRgn and leaves the caller's HRGN holding a copy.
    int kind = CombineRgn(region, copy, nullptr, RGN_COPY);
    DeleteObject(copy);
    return kind;
}

BOOL UpdateWindow(HWND window)
{
    if (!FindWindowObject(window))
        return FALSE;
    // Children are always included, whatever WS_CLIPCHILDREN says.
    EraseNow(window, true);
    PaintNow(window, true);
    return TRUE;
}

HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint)
{
    if (!paint || !FindWindowObject(handle)) {
        SetLastError(paint ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The caret is hidden before any drawing and shown again in EndPaint.
    HideCaretForPaint(handle);
    bool frame;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        // The frame flag is cleared even for a hidden window, because the exchange runs before the
        // visibility check.
        frame = window && std::exchange(window->frame, false) && IsVisibleLocked(*window);
    }
    if (frame)
        SendMessageW(handle, WM_NCPAINT, 1, 0);
    RegionSet update;
    RECT client{};
    bool erase;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        update = window->update;
        update.Intersect(RegionSet(window->client));
        client = window->client;
        erase = window->erase;
        // State is cleared before the DC exists, so anything invalidated while the handler draws
        // is kept for the next WM_PAINT.
        window->update = RegionSet();
        window->erase = false;
        window->internalPaint = false;
    }
    RegionSet onScreen;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (window)
            onScreen = WindowToScreen(*window, update);
    }
    // The clip is always non-null, so a paint caused only by an internal paint gets a DC that
    // draws nothing.
    HDC dc = MakeWindowDc(handle, 0, &onScreen);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    if (dc && erase)
        erase = !SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    paint->fErase = erase;
    update.Offset(-client.left, -client.top);
    paint->rcPaint = update.Empty() ? RECT{} : update.Box();
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    // Releasing the DC reports the drawn part before the caret comes back.
    ReleaseDC(window, paint->hdc);
    ShowCaretAfterPaint(window);
    return TRUE;
}

HDC GetDC(HWND window)
{
    return GetDCEx(window, nullptr, DCX_CACHE);
}

HDC GetDCEx(HWND window, HRGN region, DWORD flags)
{
    // A null window means the desktop, which yields a screen DC.
    HWND target = window ? window : Desktop().handle;
    RegionSet clip;
    bool withClip = false;
    // The region is used only with DCX_INTERSECTRGN; an unreadable one makes the call fail.
    if ((flags & DCX_INTERSECTRGN) && region) {
        if (!RegionFromHrgn(region, &clip))
            return nullptr;
        withClip = true;
    }
    return MakeWindowDc(target, flags, withClip ? &clip : nullptr);
}

HDC GetWindowDC(HWND window)
{
    return GetDCEx(window, nullptr, DCX_WINDOW | DCX_CACHE);
}

// The window handle is ignored; the DC alone finds its record.
int ReleaseDC(HWND, HDC dc)
{
    DcRecord record;
    {
        WmGuard guard(WmLock());
        auto it = WindowDcs().find(dc);
        if (it == WindowDcs().end())
            return 0;
        record = it->second;
        WindowDcs().erase(it);
    }
    // The DC is deleted after the lock is released.
    DeleteDC(dc);
    if (record.screen)
        ScreenDcReleased();
    else if (record.bounds.right > record.bounds.left)
        NotifyDamaged(record.topLevel, record.bounds);
    return 1;
}

BOOL LockWindowUpdate(HWND window)
{
    {
        WmGuard guard(WmLock());
        UpdateLock& lock = TheUpdateLock();
        // A locked window that is gone holds nothing any more.
        if (lock.window && lock.window != Desktop().handle && !FindWindowLocked(lock.window))
            lock.window = nullptr;
        if (window) {
            // Locking fails when the window is unknown or another lock is in place; a new lock
            // starts with an empty heldBack.
            if (!FindWindowLocked(window) || lock.window)
                return FALSE;
            lock.window = window;
            lock.heldBack = RegionSet();
            return TRUE;
        }
        // Unlocking fails only when there is neither a lock nor held-back area.
        if (!lock.window && lock.heldBack.Empty())
            return FALSE;
        lock.window = nullptr;
        RegionSet area = std::exchange(lock.heldBack, RegionSet());
        for (HWND handle : Desktop().children) {
            std::shared_ptr<Window> top = FindWindowLocked(handle);
            if (!top)
                continue;
            RegionSet part = area;
            part.Intersect(RegionSet(WindowScreenRect(*top)));
            if (part.Empty())
                continue;
            RegionSet own = ScreenToWindow(*top, part);
            // The held-back screen area is split over the top-level windows in their own
            // coordinates and invalidated with erase, frame and all children, so everything drawn
            // during the lock is painted again.
            InvalidateLocked(*top, &own, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
    }
    return TRUE;
}
