// The windows that hold the input: capture, the focus and activation.
#include <utility>

#include "win/error.h"
#include "win/thread.h"
#include "window_manager.h"

namespace tessel::platform::user {

// The lock is held only while reading and writing the input state and is released around
// SetWindowPos and the messages, so handlers can call back into these functions.
void Activate(HWND window, bool clicked)
{
    HWND old;
    {
        WmGuard guard(WmLock());
        old = Input().active;
        // Activating the window that is already active sends nothing.
        if (old == window)
            return;
    }
    // SWP_NOACTIVATE keeps raising the window from starting another activation.
    if (window)
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    {
        WmGuard guard(WmLock());
        Input().active = window;
        std::shared_ptr<Window> w = FindWindowLocked(window);
        // An owned window becomes its owner's last active popup, which GetLastActivePopup reads
        // back.
        if (w && w->owner) {
            if (std::shared_ptr<Window> owner = FindWindowLocked(w->owner))
                owner->lastActivePopup = window;
        }
    }
    // The old window is told first; each window is checked with IsWindow because a handler run
    // earlier may have destroyed it.
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    }
    if (window && IsWindow(window)) {
        SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
        // The high word carries whether the newly active window is minimized; lParam names the
        // other window in each message.
        SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(clicked ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(window)),
                     reinterpret_cast<LPARAM>(old));
    }
    // The focus does not stay in a window that is no longer active.
    HWND focus;
    {
        WmGuard guard(WmLock());
        focus = Input().focus;
    }
    // With window null every focus is cleared; otherwise only a focus outside the new active
    // window's tree is.
    if (focus && focus != window && !IsChild(window, focus) && (!window || GetAncestor(focus, GA_ROOT) != window))
        SetFocus(nullptr);
}

}  // namespace tessel::platform::user

using namespace tessel::platform::user;

HWND SetCapture(HWND window)
{
    HWND old;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> w = FindWindowLocked(window);
        if (!w)
            return nullptr;
        // Capture can only go to a window of the calling thread.
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // The previous holder is returned even when it is the same window, but only a different
        // one is told.
        old = std::exchange(Input().capture, window);
    }
    // WM_CAPTURECHANGED goes to the previous holder outside the lock, naming the new holder in
    // lParam.
    if (old && old != window)
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old;
    {
        WmGuard guard(WmLock());
        // Releasing when no window holds capture still returns TRUE and sends nothing.
        old = std::exchange(Input().capture, nullptr);
    }
    if (old)
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

namespace {

// The window when it belongs to the calling thread.
HWND OfThisThread(HWND window)
{
    // Callers hold the window lock, which FindWindowLocked expects.
    std::shared_ptr<Window> w = window ? FindWindowLocked(window) : nullptr;
    return w && w->threadId == GetCurrentThreadId() ? window : nullptr;
}

}  // namespace

HWND GetCapture()
{
    WmGuard guard(WmLock());
    // A capture held by another thread's window reads as null here.
    return OfThisThread(Input().capture);
}

HWND SetFocus(HWND window)
{
    if (window) {
        std::shared_ptr<Window> w = FindWindowObject(window);
        if (!w)
            return nullptr;
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Focusing a window first activates its top-level window, and Activate may clear the old
        // focus on the way.
        HWND top = GetAncestor(window, GA_ROOT);
        if (top != GetActiveWindow())
            Activate(top, false);
    }
    HWND old;
    {
        WmGuard guard(WmLock());
        old = Input().focus;
        // Focusing the focused window again sends no messages.
        if (old == window)
            return old;
        Input().focus = window;
    }
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    bool stillFocused;
    {
        WmGuard guard(WmLock());
        // A WM_KILLFOCUS handler may have moved the focus elsewhere; then WM_SETFOCUS for this
        // window is skipped.
        stillFocused = window && Input().focus == window;
    }
    if (stillFocused)
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    WmGuard guard(WmLock());
    return OfThisThread(Input().focus);
}

HWND SetActiveWindow(HWND window)
{
    HWND old = GetActiveWindow();
    if (window) {
        std::shared_ptr<Window> w = FindWindowObject(window);
        if (!w)
            return nullptr;
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Activation always goes to the top-level window of the one given.
        window = GetAncestor(window, GA_ROOT);
    }
    Activate(window, false);
    return old;
}

HWND GetActiveWindow()
{
    WmGuard guard(WmLock());
    return OfThisThread(Input().active);
}

HWND GetForegroundWindow()
{
    WmGuard guard(WmLock());
    // Unlike GetActiveWindow, this reports the active window whichever thread owns it.
    return Input().active;
}

BOOL SetForegroundWindow(HWND window)
{
    // Any thread's window may be brought forward here, unlike with SetActiveWindow.
    if (!FindWindowObject(window))
        return FALSE;
    Activate(GetAncestor(window, GA_ROOT), false);
    return TRUE;
}

HWND GetLastActivePopup(HWND window)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> w = FindWindowLocked(window);
    if (!w)
        return nullptr;
    std::shared_ptr<Window> popup = w->lastActivePopup ? FindWindowLocked(w->lastActivePopup) : nullptr;
    // The remembered popup counts only while it still exists, is owned by window, and is visible
    // and enabled; otherwise window itself is returned.
    if (popup && popup->owner == window && (popup->style & WS_VISIBLE) && !(popup->style & WS_DISABLED))
        return popup->handle;
    return window;
}
