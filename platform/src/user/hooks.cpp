// Hooks: a thread's hooks of each kind, called from the newest, each
// passing the call on to the next.
#include <algorithm>

#include "typed_table.h"
#include "win/error.h"
#include "win/thread.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// A kind no GDI object, icon or window has.
constexpr uint32_t kHookKind = 18;

// Ties a hook handle to its Hook and to the thread that set it, so UnhookWindowsHookEx can find
// that thread's list.
struct HookEntry {
    HHOOK handle = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<Hook> hook;
};

gdi::TypedTable<HookEntry>& HookTable()
{
    // Allocated once and never freed, so it stays usable until the process ends.
    static auto* table = new gdi::TypedTable<HookEntry>;
    return *table;
}

// How deep the calling thread is in hook procedures: unhooked hooks leave
// its list only when none runs.
thread_local int t_hookDepth = 0;

void PurgeHooks(ThreadQueue& queue)
{
    // Callers hold the window lock.
    auto& hooks = queue.hooks;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](const auto& h) { return h->removed; }), hooks.end());
}

LRESULT CallHookFrom(ThreadQueue& queue, size_t start, int kind, int code, WPARAM wParam, LPARAM lParam, bool* called)
{
    HOOKPROC procedure = nullptr;
    {
        WmGuard guard(WmLock());
        // The first hook of the kind at or after start that is not removed; the list runs newest
        // first.
        for (size_t i = start; i < queue.hooks.size(); ++i) {
            if (queue.hooks[i]->kind == kind && !queue.hooks[i]->removed) {
                procedure = queue.hooks[i]->procedure;
                break;
            }
        }
    }
    *called = procedure != nullptr;
    // With no hook left the result is 0 and called reports false.
    if (!procedure)
        return 0;
    ++t_hookDepth;
    // The procedure runs without the lock, so it may set or unhook hooks or call the next one.
    LRESULT result = procedure(code, wParam, lParam);
    // Removed hooks are purged only when the outermost procedure returns, so a running hook stays
    // in the list where CallNextHookEx can find it.
    if (--t_hookDepth == 0) {
        WmGuard guard(WmLock());
        PurgeHooks(queue);
    }
    return result;
}

}  // namespace

bool RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    bool called = false;
    *result = CallHookFrom(*queue, 0, kind, code, wParam, lParam, &called);
    return called;
}

}  // namespace tessel::platform::user

using namespace tessel::platform::user;

HHOOK SetWindowsHookExW(int kind, HOOKPROC procedure, HINSTANCE, DWORD threadId)
{
    // Only WH_CBT and WH_MOUSE are accepted, and only for the calling thread.
    if (kind != WH_CBT && kind != WH_MOUSE) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!procedure || threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    auto hook = std::make_shared<Hook>();
    hook->kind = kind;
    hook->procedure = procedure;
    auto entry = std::make_shared<HookEntry>();
    entry->threadId = threadId;
    entry->hook = hook;
    WmGuard guard(WmLock());
    void* handle = HookTable().Add(entry, kHookKind);
    if (!handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    entry->handle = static_cast<HHOOK>(handle);
    hook->handle = entry->handle;
    // Inserted at the front, so the newest hook is called first.
    queue->hooks.insert(queue->hooks.begin(), hook);
    return entry->handle;
}

LRESULT CallNextHookEx(HHOOK handle, int code, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    size_t next;
    int kind;
    {
        // A hook that unhooked itself while it runs is still in the list, and
        // passes the call on.
        WmGuard guard(WmLock());
        auto at = std::find_if(queue->hooks.begin(), queue->hooks.end(),
                               [&](const std::shared_ptr<Hook>& h) { return h->handle == handle; });
        // A null or unknown handle ends the chain with 0.
        if (!handle || at == queue->hooks.end())
            return 0;
        // The search goes on after the caller's own entry, among hooks of the same kind.
        next = static_cast<size_t>(at - queue->hooks.begin()) + 1;
        kind = (*at)->kind;
    }
    bool called = false;
    return CallHookFrom(*queue, next, kind, code, wParam, lParam, &called);
}

BOOL UnhookWindowsHookEx(HHOOK handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<HookEntry> entry = HookTable().Remove(handle, kHookKind);
    if (!entry) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    // The flag stops further calls at once; taking the hook out of the list waits while the
    // calling thread is inside a hook procedure.
    entry->hook->removed = true;
    std::shared_ptr<ThreadQueue> queue = QueueOfLocked(entry->threadId);
    if (queue && (entry->threadId != GetCurrentThreadId() || t_hookDepth == 0))
        PurgeHooks(*queue);
    return TRUE;
}
