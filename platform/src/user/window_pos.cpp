// Window geometry: coordinates, moving, sizing, ordering, showing,
// enabling and window regions.
#include <algorithm>
#include <utility>

#include "win/error.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// Moves the window among its siblings as insertAfter says; true when the order changed.
bool Reorder(Window& window, HWND insertAfter)
{
    // Siblings keeps the top of the z-order first, so the front of the list is the top and the end
    // is the bottom.
    std::vector<HWND>& siblings = Siblings(window);
    // A copy of the old order, compared at the end, so the result is true only when the order
    // really changed.
    std::vector<HWND> before = siblings;
    // The window is taken out first, so the searches below and the insert position count only its
    // siblings.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
    auto topmost = [](HWND h) {
        std::shared_ptr<Window> w = FindWindowLocked(h);
        return w && (w->exStyle & WS_EX_TOPMOST);
    };
    // Only a top-level window gains or loses WS_EX_TOPMOST here; for a child these two values only
    // move it to the top.
    if (insertAfter == HWND_TOPMOST && !window.parent)
        window.exStyle |= WS_EX_TOPMOST;
    else if (insertAfter == HWND_NOTOPMOST && !window.parent)
        window.exStyle &= ~WS_EX_TOPMOST;
    // The default place is the very top, used by children, topmost windows and an insertAfter
    // handle that is not a sibling.
    auto at = siblings.begin();
    // The end of the list is the bottom of the z-order.
    if (insertAfter == HWND_BOTTOM) {
        at = siblings.end();
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // A top-level window that is not topmost goes just below the last topmost window: with
        // siblings [T1, T2, A, B] where T1 and T2 are topmost, C lands at index 2, giving [T1, T2,
        // C, A, B]; if every sibling is topmost, find_if gives end and C goes to the bottom.
        if (!window.parent && !(window.exStyle & WS_EX_TOPMOST))
            at = std::find_if(siblings.begin(), siblings.end(), [&](HWND h) { return !topmost(h); });
    } else {
        // A sibling handle puts the window just below it; a handle not among the siblings puts it
        // at the top.
        auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        at = after == siblings.end() ? siblings.begin() : after + 1;
    }
    siblings.insert(at, window.handle);
    return siblings != before;
}

// What showed of the window on its parent (screen coordinates).
RegionSet Footprint(const Window& window)
{
    // A hidden window, or one with a hidden ancestor, showed nothing, so its footprint is empty.
    return IsVisibleLocked(window) ? ShapeOnScreen(window) : RegionSet();
}

// The parent (or, for a top-level window, nothing) repaints where the
// window showed: a child's pixels live in its top-level window's surface.
void ExposeParent(const Window& window, const RegionSet& footprint)
{
    // A top-level window has no parent here to repaint; SetWindowPos and SetWindowRgn tell the
    // presenter through NotifyChanged after unlocking.
    if (!window.parent || footprint.Empty())
        return;
    std::shared_ptr<Window> parent = FindWindowLocked(window.parent);
    if (!parent)
        return;
    // InvalidateLocked takes window coordinates, so the screen footprint is moved into the
    // parent's frame first.
    RegionSet area = ScreenToWindow(*parent, footprint);
    // RDW_ALLCHILDREN lets the parent's other children under the uncovered area paint again as
    // well.
    InvalidateLocked(*parent, &area, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The client rectangle in the parent's coordinates: the window's origin plus the client offsets,
// so rect left 10, top 20 with client left 4, top 30 gives left 14, top 50.
RECT ClientInParent(const Window& window)
{
    const RECT& r = window.rect;
    const RECT& c = window.client;
    return RECT{r.left + c.left, r.top + c.top, r.left + c.right, r.top + c.bottom};
}

// After a resize: whether the whole window paints again (CS_HREDRAW or
// CS_VREDRAW in the direction that changed, a client area that moved inside
// the window, a mirrored window) or only what it gained.
bool RedrawsWhole(const Window& window, const RECT& clientBefore)
{
    // A window without a class counts as having no CS_ style bits.
    const UINT style = window.cls ? window.cls->style : 0;
    const RECT& now = window.client;
    // Only size is compared here: with CS_HREDRAW a width going from 100 to 120 repaints
    // everything, while a height change alone repaints everything only with CS_VREDRAW.
    const bool wider = (now.right - now.left) != (clientBefore.right - clientBefore.left);
    const bool taller = (now.bottom - now.top) != (clientBefore.bottom - clientBefore.top);
    return ((style & CS_HREDRAW) && wider) || ((style & CS_VREDRAW) && taller) || window.Rtl() ||
           now.left != clientBefore.left || now.top != clientBefore.top;
}

// A resize that keeps the pixels: the client area it gained and the frame
// paint again.
void InvalidateGrowth(Window& window, const RECT& clientBefore)
{
    // Old and new client rectangles are both offsets inside the window, so the difference is the
    // newly uncovered strip: client {0,0,100,80} growing to {0,0,120,80} gains {100,0,120,80}.
    // Shrinking gains nothing.
    RegionSet gained(window.client);
    gained.Subtract(RegionSet(clientBefore));
    if (!gained.Empty())
        InvalidateLocked(window, &gained, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // The frame is the whole window minus the client area; it is marked RDW_FRAME only, with no
    // erase.
    RegionSet frame(RECT{0, 0, window.Width(), window.Height()});
    frame.Subtract(RegionSet(window.client));
    if (!frame.Empty())
        InvalidateLocked(window, &frame, RDW_INVALIDATE | RDW_FRAME);
}

}  // namespace

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

// The rectangle comes back in screen coordinates, a child's too.
BOOL GetWindowRect(HWND handle, LPRECT rect)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    // A null rect fails without setting a last error here; an unknown handle gets its error from
    // FindWindowLocked.
    if (!window || !rect)
        return FALSE;
    *rect = WindowScreenRect(*window);
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window || !rect)
        return FALSE;
    *rect = RECT{0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND handle, LPPOINT point)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window || !point)
        return FALSE;
    *point = ClientToScreenPoint(*window, *point);
    return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window || !point)
        return FALSE;
    *point = ScreenToClientPoint(*window, *point);
    return TRUE;
}

// A null from or to stands for the screen, so that side's conversion is skipped.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> source = from ? FindWindowLocked(from) : nullptr;
    std::shared_ptr<Window> target = to ? FindWindowLocked(to) : nullptr;
    // An unknown handle, or points missing while count is nonzero, gives 0.
    if ((from && !source) || (to && !target) || (count && !points))
        return 0;
    // The error is cleared because 0 is also a valid offset, so a caller tells success from
    // failure by the last error.
    SetLastError(ERROR_SUCCESS);
    if (count == 0)
        return 0;
    const bool mirrored = (source && source->Rtl()) || (target && target->Rtl());
    // With a mirrored window on either side, two points are taken as a rectangle instead of as
    // separate points.
    if (mirrored && count == 2) {
        // Two points are a rectangle: its edges map, and left stays left of right.
        RECT r{points[0].x, points[0].y, points[1].x, points[1].y};
        // In a mirrored window x counts from the client's right edge: client screen left 100,
        // right 300, and x 10..50 map to screen 250..290.
        auto toScreen = [](const Window& w, RECT x) {
            RECT c = ClientScreenRect(w);
            return w.Rtl() ? RECT{c.right - x.right, c.top + x.top, c.right - x.left, c.top + x.bottom}
                           : RECT{c.left + x.left, c.top + x.top, c.left + x.right, c.top + x.bottom};
        };
        // The inverse of toScreen, measuring x back from the target's right edge when it is
        // mirrored.
        auto fromScreen = [](const Window& w, RECT x) {
            RECT c = ClientScreenRect(w);
            return w.Rtl() ? RECT{c.right - x.right, x.top - c.top, c.right - x.left, x.bottom - c.top}
                           : RECT{x.left - c.left, x.top - c.top, x.right - c.left, x.bottom - c.top};
        };
        RECT original = r;
        if (source)
            r = toScreen(*source, r);
        if (target)
            r = fromScreen(*target, r);
        // Mirroring swaps the edges, so they are put back in order: left stays the smaller x.
        points[0] = POINT{std::min(r.left, r.right), r.top};
        points[1] = POINT{std::max(r.left, r.right), r.bottom};
        // The result packs the first point's x shift into the low word and its y shift into the
        // high word: x 10 mapped to 250 gives 240.
        return MAKELONG(points[0].x - original.left, points[0].y - original.top);
    }
    // The first point before mapping, kept to compute the offset returned at the end.
    POINT first = points[0];
    for (UINT i = 0; i < count; ++i) {
        POINT p = points[i];
        if (source)
            p = ClientToScreenPoint(*source, p);
        if (target)
            p = ScreenToClientPoint(*target, p);
        points[i] = p;
    }
    return MAKELONG(points[0].x - first.x, points[0].y - first.y);
}

HWND WindowFromPoint(POINT point)
{
    std::shared_ptr<Window> skip;
    // At most 16 windows are passed through; a stack that lets the point through more often than
    // that gives null.
    for (int tries = 0; tries < 16; ++tries) {
        std::shared_ptr<Window> hit;
        {
            WmGuard guard(WmLock());
            // The lock is dropped before WM_NCHITTEST, since it is never held while a window
            // procedure runs.
            hit = WindowAtPoint(point, skip.get());
        }
        if (!hit)
            return nullptr;
        // A child of this thread may let the point through to what lies beneath.
        if (!hit->Child() || hit->threadId != GetCurrentThreadId() ||
            SendMessageW(hit->handle, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)) != HTTRANSPARENT)
            return hit->handle;
        // Only the latest transparent window is skipped on the next search.
        skip = hit;
    }
    return nullptr;
}

// Three locked steps with WM_WINDOWPOSCHANGING and WM_NCCALCSIZE sent between them while unlocked;
// the window is looked up again each time because a procedure may destroy it meanwhile.
BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    // The procedure receives pos through WM_WINDOWPOSCHANGING and may change any of it before it
    // is used.
    WINDOWPOS pos{handle, insertAfter, x, y, width, height, flags};
    bool wasVisible;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        // The desktop window cannot be moved, sized or reordered.
        if (!window || handle == Desktop().handle)
            return FALSE;
        wasVisible = window->style & WS_VISIBLE;
        const RECT& r = window->rect;
        // Ignored fields get the current values, so the WM_WINDOWPOSCHANGING handler sees the real
        // position and size.
        if (flags & SWP_NOMOVE) {
            pos.x = r.left;
            pos.y = r.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = r.right - r.left;
            pos.cy = r.bottom - r.top;
        }
        // Showing a visible window or hiding a hidden one is dropped, so the flags report only a
        // real change.
        if (wasVisible)
            pos.flags &= ~SWP_SHOWWINDOW;
        else
            pos.flags &= ~SWP_HIDEWINDOW;
        // Children are never activated by this call.
        if (window->Child())
            pos.flags |= SWP_NOACTIVATE;
    }
    if (!(pos.flags & SWP_NOSENDCHANGING))
        SendMessageW(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The procedure may have set a negative size; it is clamped to zero.
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);

    RECT oldRect, oldClient, newRect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    bool moved, sized;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        oldRect = window->rect;
        oldClient = ClientInParent(*window);
        // Moved and sized are judged against the rectangle read again under the lock, since it may
        // have changed while unlocked.
        moved = !(pos.flags & SWP_NOMOVE) && (newRect.left != oldRect.left || newRect.top != oldRect.top);
        sized = !(pos.flags & SWP_NOSIZE) &&
                (pos.cx != oldRect.right - oldRect.left || pos.cy != oldRect.bottom - oldRect.top);
        if (!moved && !sized)
            newRect = oldRect;
    }
    RECT newClient = oldClient;
    // WM_NCCALCSIZE gets the new window rectangle, the old one and the old client rectangle, all
    // in parent coordinates, and leaves the new client rectangle in rgrc[0].
    if (sized || (pos.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params{{newRect, oldRect, oldClient}, &pos};
        SendMessageW(handle, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        newClient = params.rgrc[0];
    } else if (moved) {
        // A pure move shifts the client by the same amount: moving from 10,10 to 30,15 moves it by
        // 20,5.
        OffsetRect(&newClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    }

    bool repaint = false;
    HWND top = nullptr;
    bool topLevel = false;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        topLevel = !window->parent;
        // What the window covered before the change, for the parent to repaint afterwards.
        RegionSet before = Footprint(*window);
        const RECT clientBefore = window->client;
        window->rect = newRect;
        // The client goes back to offsets inside the window: newRect left 30 and client left 34
        // give an offset of 4.
        window->client = RECT{newClient.left - newRect.left, newClient.top - newRect.top,
                              newClient.right - newRect.left, newClient.bottom - newRect.top};
        // An answer from WM_NCCALCSIZE that is narrower than nothing is clamped to an empty client
        // area.
        window->client.right = std::max(window->client.right, window->client.left);
        window->client.bottom = std::max(window->client.bottom, window->client.top);
        bool reordered = !(pos.flags & SWP_NOZORDER) && Reorder(*window, pos.hwndInsertAfter);
        if (pos.flags & SWP_SHOWWINDOW)
            window->style |= WS_VISIBLE;
        if (pos.flags & SWP_HIDEWINDOW)
            window->style &= ~WS_VISIBLE;
        if (sized)
            FitSurface(*window);
        const bool shown = pos.flags & SWP_SHOWWINDOW;
        const bool changed =
            moved || sized || shown || (pos.flags & (SWP_HIDEWINDOW | SWP_FRAMECHANGED)) || (reordered && !topLevel);
        if (!(pos.flags & SWP_NOREDRAW) && changed) {
            // A child that moved, hid or changed order uncovers its whole old footprint.
            if (!topLevel && (moved || (pos.flags & SWP_HIDEWINDOW) || reordered)) {
                ExposeParent(*window, before);
            } else if (!topLevel && sized) {
                // It still covers what it covers now.
                before.Subtract(Footprint(*window));
                ExposeParent(*window, before);
            }
            // A child's pixels do not move with it, and a resized surface is new:
            // the window paints again; a top-level window that only moves keeps them.
            if (shown || (moved && !topLevel) || (reordered && !topLevel) ||
                (sized && RedrawsWhole(*window, clientBefore)))
                InvalidateLocked(*window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            else if (sized)
                InvalidateGrowth(*window, clientBefore);
            else if (pos.flags & SWP_FRAMECHANGED)
                InvalidateLocked(*window, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
            // The erase itself happens after unlocking, in EraseNow.
            repaint = true;
        }
        // Top-level changes are handed to the presenter once the lock is released.
        if (topLevel && (moved || sized || shown || (pos.flags & SWP_HIDEWINDOW) || reordered))
            top = handle;
        // The flags sent with WM_WINDOWPOSCHANGED describe the client area: SWP_NOMOVE when the
        // client's origin in the parent stayed put, SWP_NOSIZE when its size stayed, even when the
        // frame changed.
        if (RECT c = ClientInParent(*window); c.left == oldClient.left && c.top == oldClient.top)
            pos.flags |= SWP_NOMOVE;
        else
            pos.flags &= ~SWP_NOMOVE;
        if (window->client.right - window->client.left == oldClient.right - oldClient.left &&
            window->client.bottom - window->client.top == oldClient.bottom - oldClient.top)
            pos.flags |= SWP_NOSIZE;
        else
            pos.flags &= ~SWP_NOSIZE;
        // pos reports the final window rectangle.
        pos.x = newRect.left;
        pos.y = newRect.top;
        pos.cx = newRect.right - newRect.left;
        pos.cy = newRect.bottom - newRect.top;
    }
    if (top)
        NotifyChanged(top);
    // SWP_DEFERERASE leaves WM_NCPAINT and WM_ERASEBKGND to a later paint.
    if (repaint && !(pos.flags & SWP_DEFERERASE))
        EraseNow(handle, true);
    if (topLevel && (pos.flags & SWP_SHOWWINDOW) && !(pos.flags & SWP_NOACTIVATE))
        Activate(handle, false);
    // Hiding the foreground window hands activation to the first visible, enabled top-level window
    // of this thread in z-order, or deactivates when there is none.
    if (topLevel && (pos.flags & SWP_HIDEWINDOW) && GetForegroundWindow() == handle) {
        HWND next = nullptr;
        {
            WmGuard guard(WmLock());
            for (HWND other : Desktop().children) {
                std::shared_ptr<Window> w = FindWindowLocked(other);
                if (other != handle && w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
                    w->threadId == GetCurrentThreadId()) {
                    next = other;
                    break;
                }
            }
        }
        Activate(next, false);
    }
    // WM_WINDOWPOSCHANGED is sent last, after painting and activation.
    SendMessageW(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // MoveWindow never reorders or activates; a FALSE repaint adds SWP_NOREDRAW.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND handle, int command)
{
    bool wasVisible;
    bool child;
    DWORD style;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        wasVisible = window->style & WS_VISIBLE;
        child = window->Child();
        style = window->style;
    }
    // Children are shown without activation or a change of z-order.
    const UINT activation = child ? (SWP_NOACTIVATE | SWP_NOZORDER) : 0;
    auto placeAndShow = [&](DWORD setBits, DWORD clearBits, const RECT* place, UINT extra) {
        bool stateChanged;
        {
            WmGuard guard(WmLock());
            std::shared_ptr<Window> window = FindWindowLocked(handle);
            if (!window)
                return;
            // The restore rectangle is saved only from the normal state, so going from minimised
            // to maximised keeps the original one.
            if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE)))
                window->restore = window->rect;
            DWORD changed = (window->style & ~clearBits) | setBits;
            stateChanged = changed != window->style;
            window->style = changed;
        }
        // A visible window already in the wanted state is left alone.
        if (wasVisible && !stateChanged)
            return;
        if (!wasVisible)
            SendMessageW(handle, WM_SHOWWINDOW, TRUE, 0);
        // A change of minimised or maximised state adds SWP_FRAMECHANGED, so WM_NCCALCSIZE works
        // out the frame again.
        UINT flags = SWP_SHOWWINDOW | (stateChanged ? SWP_FRAMECHANGED : 0) | extra | activation;
        if (place)
            SetWindowPos(handle, nullptr, place->left, place->top, place->right - place->left,
                         place->bottom - place->top, flags | SWP_NOZORDER);
        else
            SetWindowPos(handle, nullptr, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
    };
    switch (command) {
    case SW_HIDE:
        // SW_HIDE returns FALSE for a window that was already hidden and TRUE otherwise.
        if (!wasVisible)
            return FALSE;
        SendMessageW(handle, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        // A minimised window shrinks to its caption at the bottom of the screen.
        RECT inset = FrameInsets(style, 0, false);
        // The height is just the frame insets for the style without a menu: with a screen height
        // of 768 and insets adding to 30, the caption spans y 738 to 768.
        int height = inset.top + inset.bottom;
        RECT place{0, ScreenHeight() - height, GetSystemMetrics(SM_CXMIN) * 2, ScreenHeight()};
        // Children keep their geometry; only SW_SHOWMINIMIZED may activate.
        placeAndShow(WS_MINIMIZE, WS_MAXIMIZE, child ? nullptr : &place,
                     command == SW_SHOWMINIMIZED ? 0 : SWP_NOACTIVATE);
        // A minimised foreground window gives up activation, except with SW_SHOWMINIMIZED.
        if (GetForegroundWindow() == handle && command != SW_SHOWMINIMIZED)
            Activate(nullptr, false);
        return wasVisible;
    }
    case SW_MAXIMIZE: {
        // The client area fills the screen; the frame lies around it, the caption stays.
        RECT inset = FrameInsets(style, 0, false);
        // The left, right and bottom frame lie off the screen and the top stays at 0 so the
        // caption shows: with a left inset of 4 the window starts at x -4.
        RECT place{-inset.left, 0, ScreenWidth() + inset.right, ScreenHeight() + inset.bottom};
        placeAndShow(WS_MAXIMIZE, WS_MINIMIZE, child ? nullptr : &place, 0);
        return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: {
        RECT restore{};
        // The style read before the switch decides whether there is a saved rectangle to go back
        // to.
        bool restoring = style & (WS_MINIMIZE | WS_MAXIMIZE);
        if (restoring) {
            WmGuard guard(WmLock());
            if (std::shared_ptr<Window> window = FindWindowLocked(handle))
                restore = window->restore;
        }
        placeAndShow(0, WS_MINIMIZE | WS_MAXIMIZE, restoring ? &restore : nullptr, 0);
        return wasVisible;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        // An already visible window is left as it is and the command returns TRUE.
        if (!wasVisible)
            placeAndShow(0, 0, nullptr, SWP_NOACTIVATE | SWP_NOZORDER);
        return wasVisible;
    // Unknown commands act as SW_SHOW.
    case SW_SHOW:
    default:
        if (!wasVisible) {
            SendMessageW(handle, WM_SHOWWINDOW, TRUE, 0);
            SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activation);
        }
        return wasVisible;
    }
}

BOOL IsWindowVisible(HWND handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    // True only when the window and all its ancestors up to the top level are visible.
    return window && IsVisibleLocked(*window);
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    bool wasDisabled;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        wasDisabled = window->style & WS_DISABLED;
        // No change returns at once, without WM_ENABLE; the result is always the previous disabled
        // state.
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
    }
    if (!enable) {
        // A disabled window keeps neither the focus nor the mouse.
        HWND focus = GetFocus();
        // The focus is cleared when it lies in the window or any of its descendants.
        if (focus && (focus == handle || IsChild(handle, focus)))
            SetFocus(nullptr);
        if (GetCapture() == handle)
            ReleaseCapture();
    }
    // WM_ENABLE is sent without the lock, after the style already changed.
    SendMessageW(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    // Only the window's own WS_DISABLED counts, not its ancestors'.
    return window && !(window->style & WS_DISABLED);
}

BOOL IsIconic(HWND handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    return window && (window->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    return window && (window->style & WS_MAXIMIZE);
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The insets grow a client rectangle into a window rectangle: {0,0,200,100} with insets
    // {4,26,4,4} becomes {-4,-26,204,104}.
    RECT inset = FrameInsets(style, exStyle, menu);
    rect->left -= inset.left;
    rect->top -= inset.top;
    rect->right += inset.right;
    rect->bottom += inset.bottom;
    return TRUE;
}

int SetWindowRgn(HWND handle, HRGN region, BOOL redraw)
{
    RegionSet shape;
    // A region that fails to convert returns 0 and leaves the window unchanged.
    if (region && !RegionFromHrgn(region, &shape))
        return 0;
    HRGN previous;
    bool topLevel;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        RegionSet before = Footprint(*window);
        // The window now owns the handle; the previous one is deleted after unlocking, unless it
        // is the same handle.
        previous = std::exchange(window->region, region);
        window->shape = shape;
        topLevel = !window->parent;
        // Without redraw nothing is repainted; a top-level window still notifies the presenter
        // below.
        if (redraw) {
            ExposeParent(*window, before);
            InvalidateLocked(*window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
    }
    if (previous && previous != region)
        DeleteObject(previous);
    if (topLevel)
        NotifyChanged(handle);
    return 1;
}

int GetWindowRgn(HWND handle, HRGN region)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    // A window without a region gives ERROR and leaves the caller's region untouched.
    if (!window || !window->region)
        return ERROR;
    // The window's region is copied into the caller's region, and CombineRgn's region type is
    // returned.
    return CombineRgn(region, window->region, nullptr, RGN_COPY);
}
