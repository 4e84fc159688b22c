// Creating and destroying windows, the window tree and the values kept
// with windows; window classes are in window_class.cpp.
#include <algorithm>
#include <cstring>
#include <utility>

#include "menu_internal.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/process.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/wtext.h"
#include "window_internal.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// The window's own thread, or ERROR_ACCESS_DENIED.
bool OwnThread(const Window& window)
{
    if (window.threadId == GetCurrentThreadId())
        return true;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// Puts the window among its siblings: topmost windows stay above the others.
void Link(Window& window)
{
    // Children and topmost top-level windows go to the front of the list, which is the top. A
    // plain top-level window goes before the first sibling that is not topmost, which puts it just
    // below the topmost windows. Callers hold the lock.
    std::vector<HWND>& siblings = Siblings(window);
    auto at = siblings.begin();
    if (!window.parent && !(window.exStyle & WS_EX_TOPMOST)) {
        at = std::find_if(siblings.begin(), siblings.end(), [](HWND h) {
            std::shared_ptr<Window> w = FindWindowLocked(h);
            return w && !(w->exStyle & WS_EX_TOPMOST);
        });
    }
    siblings.insert(at, window.handle);
}

void Unlink(const Window& window)
{
    std::vector<HWND>& siblings = Siblings(window);
    // Removes every occurrence of the handle; nothing happens when it is absent.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
}

// Takes a window out of every table once its last message has come.
void Free(HWND handle)
{
    // Clears every table entry under one lock. It deletes the region and surface, and calls
    // NotifyChanged, only after releasing the lock. A handle already removed returns at once.
    HRGN region = nullptr;
    HBITMAP surface = nullptr;
    bool topLevel = false;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return;
        Unlink(*window);
        for (HWND child : window->children) {
            if (std::shared_ptr<Window> orphan = FindWindowLocked(child))
                orphan->parent = nullptr;  // made and destroyed by a foreign thread meanwhile
        }
        window->children.clear();
        ForgetWindowInQueues(handle);
        ForgetWindowInInput(handle, window->threadId);
        // Owner and last-active-popup links to this handle are cleared, so no window is left
        // pointing at the freed handle.
        for (const auto& other : AllWindows()) {
            if (other->owner == handle)
                other->owner = nullptr;
            if (other->lastActivePopup == handle)
                other->lastActivePopup = nullptr;
        }
        ForgetWindowMenus(*window);
        region = std::exchange(window->region, nullptr);
        surface = std::exchange(window->surface, nullptr);
        // Read after the children are cleared; only a window without a parent is reported through
        // NotifyChanged.
        topLevel = !window->parent;
        window->destroyed = true;
        RemoveWindow(handle);
    }
    if (region)
        DeleteObject(region);
    if (surface)
        DeleteObject(surface);
    if (topLevel)
        NotifyChanged(handle);
}

// WM_DESTROY to the window before its children, WM_NCDESTROY to it after them.
void DestroyTree(HWND handle)
{
    // The child list is copied under the lock because the handlers run without it. Children go in
    // reverse list order. Children already being destroyed, or owned by another thread, are
    // skipped. destroying is set before recursing, so a nested DestroyWindow on that child returns
    // at once.
    SendDirect(handle, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        WmGuard guard(WmLock());
        if (std::shared_ptr<Window> window = FindWindowLocked(handle))
            children = window->children;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        std::shared_ptr<Window> child = FindWindowObject(*it);
        if (!child || child->destroying || child->threadId != GetCurrentThreadId())
            continue;
        child->destroying = true;
        DestroyTree(*it);
    }
    SendDirect(handle, WM_NCDESTROY, 0, 0);
    Free(handle);
}

}  // namespace

// Reads size bytes at a byte offset into the window's extra bytes; a LONG read is sign-extended to
// LONG_PTR. Example: with 8 extra bytes, index 4 with size 4 succeeds, while index 5 fails with
// ERROR_INVALID_INDEX and 0.
LONG_PTR ReadExtra(const std::vector<BYTE>& extra, int index, size_t size)
{
    if (index < 0 || static_cast<size_t>(index) + size > extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (size == sizeof(LONG)) {
        LONG value;
        std::memcpy(&value, extra.data() + index, sizeof(value));
        return value;
    }
    LONG_PTR value;
    std::memcpy(&value, extra.data() + index, sizeof(value));
    return value;
}

bool WriteExtra(std::vector<BYTE>& extra, int index, size_t size, LONG_PTR value, LONG_PTR* previous)
{
    *previous = ReadExtra(extra, index, size);
    if (index < 0 || static_cast<size_t>(index) + size > extra.size())
        return false;
    if (size == sizeof(LONG)) {
        LONG narrow = static_cast<LONG>(value);
        std::memcpy(extra.data() + index, &narrow, sizeof(narrow));
    } else {
        std::memcpy(extra.data() + index, &value, sizeof(value));
    }
    return true;
}

namespace {

// Style, extended style and id answer for either size. The procedure, instance, parent and
// user-data fields answer only to a pointer-sized read; a LONG read of those indexes falls through
// to ReadExtra.
LONG_PTR GetLong(HWND handle, int index, size_t size)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(window->exStyle);
    case GWLP_ID:
        return static_cast<LONG_PTR>(window->id);
    default:
        break;
    }
    if (size == sizeof(LONG_PTR)) {
        switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window->instance);
        case GWLP_HWNDPARENT:
            // A child reports its parent; a top-level window reports its owner.
            return reinterpret_cast<LONG_PTR>(window->Child() ? window->parent : window->owner);
        case GWLP_USERDATA:
            return window->userData;
        default:
            break;
        }
    }
    return ReadExtra(window->extra, index, size);
}

// Sends WM_STYLECHANGING with a STYLESTRUCT the handler may edit, stores its styleNew, then sends
// WM_STYLECHANGED; no lock is held during either send. Returns the old style, or 0 if the window
// vanished between steps.
LONG_PTR SetStyle(HWND handle, int index, DWORD value)
{
    DWORD old;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        old = index == GWL_STYLE ? window->style : window->exStyle;
    }
    STYLESTRUCT change{old, value};
    SendMessageW(handle, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        (index == GWL_STYLE ? window->style : window->exStyle) = change.styleNew;
    }
    SendMessageW(handle, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    return static_cast<LONG>(old);
}

LONG_PTR SetLong(HWND handle, int index, LONG_PTR value, size_t size, bool ansi)
{
    // Clearing the error first lets a caller tell a previous value of 0 apart from a failure,
    // which sets an error.
    SetLastError(ERROR_SUCCESS);
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        if (!FindWindowObject(handle))
            return 0;
        return SetStyle(handle, index, static_cast<DWORD>(value));
    }
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return 0;
    // The id is replaced for either size, with no check of the value.
    if (index == GWLP_ID)
        return static_cast<LONG_PTR>(std::exchange(window->id, static_cast<UINT_PTR>(value)));
    if (size == sizeof(LONG_PTR)) {
        switch (index) {
        case GWLP_WNDPROC: {
            // Only the owning thread may replace the procedure, and a null one is refused.
            // Procedures set through the A entry point are marked as ANSI.
            if (!OwnThread(*window))
                return 0;
            auto procedure = reinterpret_cast<WNDPROC>(value);
            if (!procedure) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            if (ansi)
                MarkAnsiProcedure(procedure);
            return reinterpret_cast<LONG_PTR>(std::exchange(window->proc, procedure));
        }
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(std::exchange(window->instance, reinterpret_cast<HINSTANCE>(value)));
        case GWLP_HWNDPARENT: {
            // A child's parent is reported but not changed.
            if (window->Child())
                return reinterpret_cast<LONG_PTR>(window->parent);
            auto owner = reinterpret_cast<HWND>(value);
            // An owner that is not a known window leaves the old owner in place and returns 0.
            if (owner && !FindWindowLocked(owner))
                return 0;
            return reinterpret_cast<LONG_PTR>(std::exchange(window->owner, owner));
        }
        case GWLP_USERDATA:
            return std::exchange(window->userData, value);
        default:
            break;
        }
    }
    LONG_PTR previous = 0;
    // Any other index writes the extra bytes; a bad index returns 0 and writes nothing.
    WriteExtra(window->extra, index, size, value, &previous);
    return previous;
}

// CW_USEDEFAULT in x sets both x and y, and in width sets both width and height. Top-level windows
// get 640 by 480 and children get 0 by 0. Negative sizes become 0.
void DefaultPlace(int* x, int* y, int* width, int* height, bool child)
{
    if (*x == CW_USEDEFAULT) {
        *x = child ? 0 : 0;
        *y = child ? 0 : 0;
    }
    if (*width == CW_USEDEFAULT) {
        *width = child ? 0 : 640;
        *height = child ? 0 : 480;
    }
    *width = std::max(*width, 0);
    *height = std::max(*height, 0);
}

}  // namespace

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // No prepare callback; last is false, so the window is linked by z-order rules.
    return CreateWindowWith(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param,
                            nullptr, false);
}

// Under the lock, resolves class, parent and owner, builds the Window, and enters it in the table
// and sibling list. prepare then runs, still under the lock. Without the lock come the CBT hook,
// size limits, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE, then ShowWindow when
// WS_VISIBLE was asked. last puts a child at the end of its siblings.
HWND tessel::platform::user::CreateWindowWith(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                                              int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                              LPVOID param, const std::function<void(Window&)>& prepare, bool last)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    EnsurePresenter();
    auto window = std::make_shared<Window>();
    HWND handle;
    {
        WmGuard guard(WmLock());
        window->cls = FindClassLocked(className, instance);
        if (!window->cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        std::shared_ptr<Window> parentWindow;
        // The desktop handle as parent is treated like no parent.
        if (parent && parent != Desktop().handle) {
            parentWindow = FindWindowLocked(parent);
            if (!parentWindow)
                return nullptr;
        }
        // A child takes its id from the menu argument. It inherits right-to-left layout unless the
        // parent has WS_EX_NOINHERITLAYOUT.
        if (style & WS_CHILD) {
            if (!parentWindow) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            window->parent = parent;
            window->id = reinterpret_cast<UINT_PTR>(menu);
            if (parentWindow->Rtl() && !(parentWindow->exStyle & WS_EX_NOINHERITLAYOUT))
                exStyle |= WS_EX_LAYOUTRTL;
        } else {
            // A top-level window is owned by the top-level window of the one given.
            std::shared_ptr<Window> owner = parentWindow ? TopLevelOf(*parentWindow) : nullptr;
            window->owner = owner ? owner->handle : nullptr;
            window->menu = menu;
            // Every top-level window clips its siblings, and any that is not a popup gets a
            // caption.
            style |= WS_CLIPSIBLINGS;
            if (!(style & WS_POPUP))
                style |= WS_CAPTION;
        }
        // WS_VISIBLE is kept out of the stored style, so the window stays hidden until the
        // ShowWindow at the end. The local style still has the bit for that check.
        window->style = style & ~WS_VISIBLE;
        window->exStyle = exStyle;
        window->threadId = queue->threadId;
        window->proc = window->cls->proc;
        window->instance = instance;
        window->extra.assign(static_cast<size_t>(window->cls->windowExtra), 0);
        window->uiState = parentWindow ? parentWindow->uiState : 0;
        // A window with a scroll-bar style gets range 100 on that bar only. Example: WS_HSCROLL
        // alone gives a horizontal max of 100 and a vertical max of 0.
        int range = (style & (WS_HSCROLL | WS_VSCROLL)) ? 100 : 0;
        window->bars[SB_HORZ].max = (style & WS_HSCROLL) ? range : 0;
        window->bars[SB_VERT].max = (style & WS_VSCROLL) ? range : 0;
        handle = AddWindow(window);
        if (!handle)
            return nullptr;
        if (last && window->parent)
            Siblings(*window).push_back(handle);
        else
            Link(*window);
        if (prepare)
            prepare(*window);
    }

    DefaultPlace(&x, &y, &width, &height, style & WS_CHILD);
    // The CBT hook receives this structure through cbt and may change it. The rect below is taken
    // from create after the hook has run.
    CREATESTRUCTW create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    CBT_CREATEWNDW cbt{&create, HWND_TOP};
    LRESULT refused = 0;
    // A hook that returns nonzero refuses creation. The window is then freed without any message
    // ever reaching it.
    if (RunHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(handle), reinterpret_cast<LPARAM>(&cbt), &refused) &&
        refused) {
        Free(handle);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    {
        WmGuard guard(WmLock());
        // Negative cx or cy from the hook become 0 width or height.
        window->rect = RECT{create.x, create.y, create.x + std::max(create.cx, 0), create.y + std::max(create.cy, 0)};
    }
    // Only resizable top-level windows are clamped. Example: on an 800-pixel-wide screen the
    // maximum tracking width is 812, so a width of 2000 becomes 812 while 640 stays.
    if (!(style & WS_CHILD) && (style & WS_THICKFRAME)) {
        MINMAXINFO limits{};
        limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        limits.ptMaxTrackSize = POINT{ScreenWidth() + 12, ScreenHeight() + 12};
        limits.ptMaxSize = POINT{ScreenWidth(), ScreenHeight()};
        SendDirect(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        WmGuard guard(WmLock());
        RECT& r = window->rect;
        r.right = r.left + std::clamp<LONG>(r.right - r.left, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
        r.bottom = r.top + std::clamp<LONG>(r.bottom - r.top, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
    }
    {
        WmGuard guard(WmLock());
        // Sized after the hook and the tracking limits, so the surface matches the final rect.
        FitSurface(*window);
    }
    // A false WM_NCCREATE result ends creation. WM_NCDESTROY is sent and the window freed, unless
    // a handler already destroyed it.
    if (!SendDirect(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        if (FindWindowObject(handle)) {
            window->destroying = true;
            SendDirect(handle, WM_NCDESTROY, 0, 0);
            Free(handle);
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    window->created = true;
    RECT client;
    {
        WmGuard guard(WmLock());
        client = window->rect;
    }
    RECT windowRect = client;
    // WM_NCCALCSIZE turns the window rect into the client rect in the same coordinates, and it is
    // stored relative to the window's top-left. Example: window 100,50,740,530 and client
    // 104,80,736,526 give 4,30,636,476.
    SendDirect(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    {
        WmGuard guard(WmLock());
        window->client = RECT{client.left - windowRect.left, client.top - windowRect.top,
                              client.right - windowRect.left, client.bottom - windowRect.top};
    }
    // A result of -1 from WM_CREATE destroys the window through the full DestroyWindow path.
    if (SendDirect(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!FindWindowObject(handle))
        return nullptr;  // destroyed by its own creation handlers
    // WM_SIZE and WM_MOVE use the client rect as WM_NCCALCSIZE returned it. MAKELPARAM keeps the
    // low 16 bits of each value.
    SendDirect(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendDirect(handle, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    if (!(style & WS_CHILD))
        NotifyChanged(handle);
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    // ShowWindow's handlers can still destroy the window, so existence is checked once more.
    return FindWindowObject(handle) ? handle : nullptr;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    NameArg name(className);
    std::wstring title = AnsiToWide(windowName);
    // A null window name stays null instead of becoming an empty title.
    return CreateWindowExW(exStyle, name.value, windowName ? title.c_str() : nullptr, style, x, y, width, height,
                           parent, menu, instance, param);
}

BOOL DestroyWindow(HWND handle)
{
    std::shared_ptr<Window> window = FindWindowObject(handle);
    // Only the owning thread may destroy a window, and never the desktop. A call made while the
    // window is already being destroyed returns TRUE without doing anything.
    if (!window || !OwnThread(*window) || handle == Desktop().handle)
        return FALSE;
    if (window->destroying)
        return TRUE;
    // Set before any message goes out, so nested calls from handlers return early.
    window->destroying = true;
    if (window->style & WS_VISIBLE)
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        WmGuard guard(WmLock());
        for (const auto& other : AllWindows()) {
            // Only owned windows of the same thread that are not already being destroyed are
            // taken, each through its own full DestroyWindow.
            if (other->owner == handle && !other->destroying && other->threadId == window->threadId)
                owned.push_back(other->handle);
        }
    }
    for (HWND w : owned)
        DestroyWindow(w);
    bool wasActive;
    {
        WmGuard guard(WmLock());
        // Read before the tree is torn down, because Free clears the window out of input state.
        wasActive = Input().active == handle;
    }
    DestroyTree(handle);
    if (wasActive) {
        // The next visible top-level window of the thread, the owner first, becomes active.
        HWND next = nullptr;
        {
            WmGuard guard(WmLock());
            // Activation is redone only if nobody else became active during destruction. The first
            // visible, enabled top-level window of this thread in the desktop's order is chosen.
            if (Input().active == handle || !Input().active) {
                Input().active = nullptr;
                for (HWND top : Desktop().children) {
                    std::shared_ptr<Window> w = FindWindowLocked(top);
                    if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
                        w->threadId == GetCurrentThreadId()) {
                        next = top;
                        break;
                    }
                }
            }
        }
        if (next)
            Activate(next, false);
    }
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    WmGuard guard(WmLock());
    // The last error is saved and restored, so the lookup never changes it.
    DWORD error = GetLastError();
    bool exists = FindWindowLocked(handle) != nullptr;
    SetLastError(error);
    return exists;
}

BOOL IsWindowUnicode(HWND handle)
{
    // True for any existing window, false for an unknown handle.
    return FindWindowObject(handle) != nullptr;
}

HWND GetDesktopWindow()
{
    return Desktop().handle;
}

HWND GetWindow(HWND handle, UINT command)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return nullptr;
    // GW_CHILD gives the front child, which is the top of its siblings.
    if (command == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    if (command == GW_OWNER)
        return window->owner;
    // Gives the first visible, enabled top-level window, in desktop order, owned by this window.
    if (command == GW_ENABLEDPOPUP) {
        for (HWND top : Desktop().children) {
            std::shared_ptr<Window> w = FindWindowLocked(top);
            if (w && w->owner == handle && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
                return top;
        }
        return nullptr;
    }
    // The desktop has no siblings, so sibling commands return null for it.
    if (handle == Desktop().handle)
        return nullptr;
    const std::vector<HWND>& siblings = Siblings(*window);
    auto at = std::find(siblings.begin(), siblings.end(), handle);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        // A handle missing from its sibling list gets null for both next and previous.
        return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return at == siblings.begin() || at == siblings.end() ? nullptr : *(at - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetParent(HWND handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return nullptr;
    if (window->Child())
        return window->parent;
    // A top-level popup reports its owner; other top-level windows have no parent here.
    return (window->style & WS_POPUP) ? window->owner : nullptr;
}

HWND SetParent(HWND handle, HWND newParent)
{
    HWND previous;
    HWND oldTop = nullptr;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        // Only the owning thread may reparent a window.
        if (!window || !OwnThread(*window))
            return nullptr;
        if (newParent == Desktop().handle)
            newParent = nullptr;
        std::shared_ptr<Window> parent = newParent ? FindWindowLocked(newParent) : nullptr;
        if (newParent && !parent)
            return nullptr;
        // Walks up from the new parent; reaching the window itself would create a cycle, so it
        // fails with ERROR_INVALID_PARAMETER.
        for (std::shared_ptr<Window> up = parent; up; up = up->parent ? FindWindowLocked(up->parent) : nullptr) {
            if (up.get() == window.get()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        }
        if (IsVisibleLocked(*window)) {
            std::shared_ptr<Window> top = TopLevelOf(*window);
            // A visible child that leaves its tree gets its old top-level window invalidated, so
            // the place it covered is redrawn.
            if (top && window->parent)
                InvalidateLocked(*top, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        // A top-level window reports the desktop handle as its previous parent.
        previous = window->parent ? window->parent : Desktop().handle;
        if (!window->parent)
            oldTop = handle;
        Unlink(*window);
        window->parent = newParent;
        Link(*window);
        // A window becoming top-level gets a surface, and one becoming a child loses its surface.
        if (!newParent) {
            FitSurface(*window);
        } else if (window->surface) {
            DeleteObject(std::exchange(window->surface, nullptr));
            window->surfaceWidth = window->surfaceHeight = 0;
        }
        InvalidateLocked(*window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    // NotifyChanged runs after the lock for a window leaving the top level and for one joining it.
    if (oldTop)
        NotifyChanged(oldTop);
    if (!newParent)
        NotifyChanged(handle);
    return previous;
}

HWND GetAncestor(HWND handle, UINT flags)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window || handle == Desktop().handle)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return window->parent ? window->parent : Desktop().handle;
    case GA_ROOT:
        // TopLevelOf is taken to find a top-level window for any existing one, and its result is
        // used without a check.
        return TopLevelOf(*window)->handle;
    case GA_ROOTOWNER: {
        std::shared_ptr<Window> root = TopLevelOf(*window);
        // Follows the owner chain through top-level windows, stopping at an owner that is no
        // longer in the table.
        while (root->owner) {
            std::shared_ptr<Window> owner = FindWindowLocked(root->owner);
            if (!owner)
                break;
            root = TopLevelOf(*owner);
        }
        return root->handle;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    // The walk stops at the first window that is not a child, so ownership never counts as
    // parenthood.
    while (window && window->Child() && window->parent) {
        if (window->parent == parent)
            return TRUE;
        window = FindWindowLocked(window->parent);
    }
    return FALSE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> tops;
    {
        WmGuard guard(WmLock());
        // The top-level list is copied under the lock and the callback runs without it. Windows
        // destroyed meanwhile are skipped, and windows created meanwhile are not visited.
        tops = Desktop().children;
    }
    for (HWND top : tops) {
        if (IsWindow(top) && !callback(top, lParam))
            return FALSE;
    }
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> all;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> root = parent ? FindWindowLocked(parent) : nullptr;
        if (parent && !root)
            return FALSE;
        // Depth-first preorder over the copied tree. A null parent lists every window under the
        // desktop, top-level windows included.
        std::function<void(const Window&)> walk = [&](const Window& w) {
            for (HWND child : w.children) {
                all.push_back(child);
                if (std::shared_ptr<Window> c = FindWindowLocked(child))
                    walk(*c);
            }
        };
        walk(root ? *root : Desktop());
    }
    for (HWND w : all) {
        if (IsWindow(w) && !callback(w, lParam))
            return FALSE;
    }
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND handle, LPDWORD processId)
{
    std::shared_ptr<Window> window = FindWindowObject(handle);
    if (!window)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return window->threadId;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    return GetLong(window, index, sizeof(LONG_PTR));
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    // Same as the W form; the ANSI difference only matters when setting a procedure.
    return GetLong(window, index, sizeof(LONG_PTR));
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return SetLong(window, index, value, sizeof(LONG_PTR), false);
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    return SetLong(window, index, value, sizeof(LONG_PTR), true);
}

LONG GetWindowLongW(HWND window, int index)
{
    // A 4-byte read: pointer-sized fields other than id fall through to the extra bytes.
    return static_cast<LONG>(GetLong(window, index, sizeof(LONG)));
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    return static_cast<LONG>(SetLong(window, index, value, sizeof(LONG), false));
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!FindWindowObject(window))
        return FALSE;
    // Success is whatever nonzero result the window's WM_SETTEXT handling returns.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int GetWindowTextW(HWND window, LPWSTR text, int count)
{
    if (!text || count <= 0 || !FindWindowObject(window))
        return 0;
    // Cleared first, so a handler that writes nothing still leaves an empty string.
    text[0] = L'\0';
    return static_cast<int>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window)
{
    if (!FindWindowObject(window))
        return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}
