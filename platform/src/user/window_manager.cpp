// The window manager's tables: windows, classes, atoms, the threads'
// queues, and window geometry.
#include "window_manager.h"

#include <algorithm>
#include <map>
#include <utility>

#include "typed_table.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/thread.h"

namespace tessel::platform::user {

namespace {

// A kind no GDI object or icon has, so no other handle names a window.
constexpr uint32_t kWindowKind = 17;

// All window manager state lives in one object guarded by lock. The lock is recursive because
// guarded code calls functions that lock again; for example, EndThread holds it while AllWindows
// calls Desktop, which takes it too.
struct Tables {
    std::recursive_mutex lock;
    gdi::TypedTable<Window> windows;
    std::shared_ptr<Window> desktop;
    // Registered classes are kept in registration order, and lookups scan from the front, so among
    // equal matches the earliest registration wins.
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::map<std::wstring, ATOM> atoms;  // by upper-case name
    // Procedures registered through an ANSI entry point, each stored once.
    std::vector<WNDPROC> ansiProcedures;
    // Queues by thread id; an entry exists from the thread's first CurrentQueue call until
    // EndThread.
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    InputState input;
};

Tables& TheTables()
{
    static Tables* tables = new Tables;  // windows may go from static destructors
    return *tables;
}

// Names match without case (ASCII letters; the layer's names are ASCII).
std::wstring Folded(std::wstring_view name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return folded;
}

void EndThread(const std::shared_ptr<ThreadQueue>& queue);

// Ends the thread's window manager state when the thread ends.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (queue)
            EndThread(queue);
    }
};

// At thread exit, this holder's destructor runs EndThread for any thread that has created a queue.
thread_local QueueHolder t_queue;

// A thread that ends takes its windows with it, without messages (its
// procedures cannot run any more); whoever waits on it is answered 0.
void EndThread(const std::shared_ptr<ThreadQueue>& queue)
{
    // Work that calls out (deleting GDI objects, notifying, answering senders) is gathered under
    // the lock and done after the lock is released.
    std::deque<std::shared_ptr<SentMessage>> unanswered;
    std::vector<HRGN> regions;
    std::vector<HBITMAP> surfaces;
    std::vector<HWND> tops;
    {
        WmGuard guard(WmLock());
        Tables& tables = TheTables();
        // The queue is marked dead and dropped from the table first, so QueueOfLocked no longer
        // returns it.
        queue->alive = false;
        tables.queues.erase(queue->threadId);
        // Messages already sent to this thread are taken here and each is answered 0 at the end.
        unanswered.swap(queue->incoming);
        for (const std::shared_ptr<Window>& window : AllWindows()) {
            // The desktop is skipped even when this thread owns it.
            if (window->threadId != queue->threadId || window.get() == tables.desktop.get())
                continue;
            // The window is unlinked from its parent's child list, or the desktop's, so later
            // walks from the desktop no longer reach it.
            std::vector<HWND>& siblings = Siblings(*window);
            siblings.erase(std::remove(siblings.begin(), siblings.end(), window->handle), siblings.end());
            ForgetWindowInInput(window->handle, window->threadId);
            if (window->region)
                regions.push_back(std::exchange(window->region, nullptr));
            if (window->surface)
                surfaces.push_back(std::exchange(window->surface, nullptr));
            if (!window->parent)
                tops.push_back(window->handle);
            // Anyone still holding the object sees it as dead; for example, IsVisibleLocked
            // returns false for it.
            window->destroyed = true;
            tables.windows.Remove(window->handle);
        }
    }
    for (HRGN region : regions)
        DeleteObject(region);
    for (HBITMAP surface : surfaces)
        DeleteObject(surface);
    for (HWND top : tops)
        NotifyChanged(top);
    for (const auto& sent : unanswered)
        sent->Answer(0);
}

}  // namespace

std::recursive_mutex& WmLock()
{
    return TheTables().lock;
}

InputState& Input()
{
    return TheTables().input;
}

Window& Desktop()
{
    Tables& tables = TheTables();
    WmGuard guard(tables.lock);
    // The desktop is built on first use: a visible popup the size of the screen whose client area
    // is the whole rectangle.
    if (!tables.desktop) {
        auto desktop = std::make_shared<Window>();
        desktop->cls = std::make_shared<WindowClass>();
        desktop->cls->name = L"#32769";
        desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        desktop->rect = RECT{0, 0, ScreenWidth(), ScreenHeight()};
        desktop->client = RECT{0, 0, desktop->rect.right, desktop->rect.bottom};
        desktop->created = true;
        desktop->handle = static_cast<HWND>(tables.windows.Add(desktop, kWindowKind));
        tables.desktop = desktop;
    }
    return *tables.desktop;
}

// The caller holds WmLock. A null handle, a handle not in the table as a window, or a destroyed
// window gives null and ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<Window> FindWindowLocked(HWND handle)
{
    std::shared_ptr<Window> window = handle ? TheTables().windows.Find(handle, kWindowKind) : nullptr;
    if (!window || window->destroyed) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return window;
}

std::shared_ptr<Window> FindWindowObject(HWND handle)
{
    WmGuard guard(WmLock());
    return FindWindowLocked(handle);
}

HWND AddWindow(std::shared_ptr<Window> window)
{
    // The raw pointer is taken before the shared pointer is moved into the table, so the new
    // handle can be stored back on the object.
    Window* raw = window.get();
    void* handle = TheTables().windows.Add(std::move(window), kWindowKind);
    if (!handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    raw->handle = static_cast<HWND>(handle);
    return raw->handle;
}

void RemoveWindow(HWND handle)
{
    TheTables().windows.Remove(handle, kWindowKind);
}

// When the parent handle no longer resolves, this falls back to the desktop's child list.
std::vector<HWND>& Siblings(const Window& window)
{
    if (window.parent) {
        if (std::shared_ptr<Window> parent = FindWindowLocked(window.parent))
            return parent->children;
    }
    return Desktop().children;
}

// Walks depth-first from the desktop, which is included. pending is used as a stack, so the last
// child in each list comes first. Handles missing from the table are skipped, but destroyed
// windows still in it are returned.
std::vector<std::shared_ptr<Window>> AllWindows()
{
    std::vector<std::shared_ptr<Window>> all;
    std::vector<HWND> pending{Desktop().handle};
    while (!pending.empty()) {
        std::shared_ptr<Window> window = TheTables().windows.Find(pending.back(), kWindowKind);
        pending.pop_back();
        if (!window)
            continue;
        pending.insert(pending.end(), window->children.begin(), window->children.end());
        all.push_back(std::move(window));
    }
    return all;
}

// Geometry.

RECT WindowScreenRect(const Window& window)
{
    // rect is relative to the parent's client area; for a window with no parent, or whose parent
    // is gone, rect is taken as screen coordinates.
    if (!window.parent)
        return window.rect;
    std::shared_ptr<Window> parent = FindWindowLocked(window.parent);
    if (!parent)
        return window.rect;
    RECT pc = ClientScreenRect(*parent);
    const RECT& r = window.rect;
    // A right-to-left parent mirrors x from its client's right edge: with the parent's client at
    // 100..300 and rect 10..50, the window spans 250..290, against 110..150 otherwise.
    if (parent->Rtl())
        return RECT{pc.right - r.right, pc.top + r.top, pc.right - r.left, pc.top + r.bottom};
    return RECT{pc.left + r.left, pc.top + r.top, pc.left + r.right, pc.top + r.bottom};
}

RECT ClientScreenRect(const Window& window)
{
    RECT w = WindowScreenRect(window);
    const RECT& c = window.client;
    if (window.Rtl())
        return RECT{w.right - c.right, w.top + c.top, w.right - c.left, w.top + c.bottom};
    return RECT{w.left + c.left, w.top + c.top, w.left + c.right, w.top + c.bottom};
}

POINT ClientToScreenPoint(const Window& window, POINT p)
{
    RECT c = ClientScreenRect(window);
    // Mirrored x counts back from the last column: with the client at 100..300, x 0 maps to 299
    // and x 199 maps to 100.
    if (window.Rtl())
        return POINT{c.right - 1 - p.x, c.top + p.y};
    return POINT{c.left + p.x, c.top + p.y};
}

POINT ScreenToClientPoint(const Window& window, POINT p)
{
    RECT c = ClientScreenRect(window);
    // This is the inverse of ClientToScreenPoint: screen x 299 in that client gives 0.
    if (window.Rtl())
        return POINT{c.right - 1 - p.x, p.y - c.top};
    return POINT{p.x - c.left, p.y - c.top};
}

RegionSet WindowToScreen(const Window& window, RegionSet region)
{
    RECT w = WindowScreenRect(window);
    // The region is mirrored within the window's width before the offset, and ScreenToWindow
    // undoes the same steps in reverse order.
    if (window.Rtl())
        region = region.Mirrored(w.right - w.left);
    region.Offset(w.left, w.top);
    return region;
}

RegionSet ScreenToWindow(const Window& window, RegionSet region)
{
    RECT w = WindowScreenRect(window);
    region.Offset(-w.left, -w.top);
    return window.Rtl() ? region.Mirrored(w.right - w.left) : region;
}

// A window is visible only if it and every ancestor have WS_VISIBLE and are not destroyed, and a
// parent that no longer resolves counts as hidden. holder keeps each ancestor alive while current
// points at it.
bool IsVisibleLocked(const Window& window)
{
    const Window* current = &window;
    std::shared_ptr<Window> holder;
    for (;;) {
        if (!(current->style & WS_VISIBLE) || current->destroyed)
            return false;
        if (!current->parent)
            return true;
        holder = FindWindowLocked(current->parent);
        if (!holder)
            return false;
        current = holder.get();
    }
}

std::shared_ptr<Window> TopLevelOf(const Window& window)
{
    // Returns null when the window or any ancestor can no longer be found.
    std::shared_ptr<Window> current = FindWindowLocked(window.handle);
    while (current && current->parent)
        current = FindWindowLocked(current->parent);
    return current;
}

RegionSet ShapeOnScreen(const Window& window)
{
    RECT w = WindowScreenRect(window);
    // region marks that the window has a shape; that shape is then clipped to the window
    // rectangle, and otherwise the whole rectangle counts.
    if (!window.region)
        return RegionSet(w);
    RegionSet onScreen = WindowToScreen(window, window.shape);
    onScreen.Intersect(RegionSet(w));
    return onScreen;
}

// Descends from the desktop's children, taking at each level the first visible window in list
// order, other than skip, whose shape holds pt. Meeting a disabled window returns the result from
// the level above (null at top level). A point in the hit window's non-client area returns that
// window.
std::shared_ptr<Window> WindowAtPoint(POINT pt, const Window* skip)
{
    std::shared_ptr<Window> found;
    const std::vector<HWND>* level = &Desktop().children;
    for (;;) {
        std::shared_ptr<Window> hit;
        for (HWND handle : *level) {
            std::shared_ptr<Window> window = FindWindowLocked(handle);
            if (window && (window->style & WS_VISIBLE) && window.get() != skip &&
                ShapeOnScreen(*window).Contains(pt.x, pt.y)) {
                hit = window;
                break;
            }
        }
        if (!hit)
            return found;
        // A disabled window takes no input: its parent gets it, and a
        // disabled top-level window lets it fall nowhere.
        if (hit->style & WS_DISABLED)
            return found;
        found = hit;
        RECT client = ClientScreenRect(*hit);
        if (pt.x < client.left || pt.x >= client.right || pt.y < client.top || pt.y >= client.bottom)
            return found;
        level = &hit->children;
    }
}

// Classes and atoms.

ATOM AddAtom(const std::wstring& name)
{
    // AddAtom takes no lock itself; Register calls it with WmLock held.
    Tables& tables = TheTables();
    std::wstring key = Folded(name);
    auto it = tables.atoms.find(key);
    if (it != tables.atoms.end())
        return it->second;
    // Atoms for text names run from 0xC000 upward, one per distinct folded name, so after 0x4000
    // names (last atom 0xFFFF) this returns 0. A name seen before, in any case, gets its old atom
    // back.
    if (tables.atoms.size() >= 0x4000)
        return 0;
    ATOM atom = static_cast<ATOM>(0xC000 + tables.atoms.size());
    tables.atoms.emplace(key, atom);
    return atom;
}

std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE instance)
{
    // The result is the first class registered by instance if there is one, else the first global
    // class with the name, else the first class with the name at all. For example, with a global
    // Edit from module A and a local one from B, a lookup from B gets B's class and a lookup from
    // C gets A's.
    if (!name)
        return nullptr;
    std::shared_ptr<WindowClass> global;
    std::shared_ptr<WindowClass> any;
    for (const auto& cls : TheTables().classes) {
        bool match = IS_INTRESOURCE(name) ? cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                          : _wcsicmp(cls->name.c_str(), name) == 0;
        if (!match)
            continue;
        if (cls->instance == instance)
            return cls;
        if (cls->style & CS_GLOBALCLASS)
            global = global ? global : cls;
        any = any ? any : cls;
    }
    // A module's own class, then a global one; a caller naming another
    // module's class by a wrong module still finds it.
    return global ? global : any;
}

std::vector<std::shared_ptr<WindowClass>>& ClassList()
{
    // No lock is taken here; Register holds WmLock while scanning and appending.
    return TheTables().classes;
}

void MarkAnsiProcedure(WNDPROC procedure)
{
    WmGuard guard(WmLock());
    auto& list = TheTables().ansiProcedures;
    // A null procedure is ignored, and a procedure is stored once however often it is marked.
    if (procedure && std::find(list.begin(), list.end(), procedure) == list.end())
        list.push_back(procedure);
}

bool IsAnsiProcedure(WNDPROC procedure)
{
    WmGuard guard(WmLock());
    const auto& list = TheTables().ansiProcedures;
    return std::find(list.begin(), list.end(), procedure) != list.end();
}

// Queues.

void SentMessage::Answer(LRESULT value)
{
    // Only the first answer counts; a later one, such as EndThread's 0 after a real reply, leaves
    // result unchanged.
    ChangeState([&] {
        if (!answered_) {
            result = value;
            answered_ = true;
        }
    });
}

void ThreadQueue::Wake(DWORD bits)
{
    ChangeState([&] { wake_ |= bits; });
}

void ThreadQueue::Arm(DWORD mask)
{
    ChangeState([&] {
        // Clears the bits gathered so far and stores the mask for the next wait; Wake then ORs new
        // bits in.
        wake_ = 0;
        mask_ = mask;
    });
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    // The queue is created on the thread's first call and entered in the table. t_queue keeps it,
    // so later calls return the same queue and EndThread runs when the thread ends.
    if (t_queue.queue)
        return t_queue.queue;
    auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
    {
        WmGuard guard(WmLock());
        TheTables().queues[queue->threadId] = queue;
    }
    t_queue.queue = queue;
    return queue;
}

std::shared_ptr<ThreadQueue> QueueOfLocked(DWORD threadId)
{
    // The caller holds WmLock; this returns null for a thread that never made a queue or has
    // ended.
    auto& queues = TheTables().queues;
    auto it = queues.find(threadId);
    return it == queues.end() ? nullptr : it->second;
}

}  // namespace tessel::platform::user
