// The clipboard, inside the process: one set of formats, opened by one
// window (or thread) at a time; the global blocks given to it become its own.
#include <map>
#include <utility>

#include "win/clipboard.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/thread.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// One process-wide state. open and openThread decide who may use the clipboard now; owner is set
// by EmptyClipboard to the window that had it open; formats hold the blocks by format id.
struct Clipboard {
    bool open = false;
    DWORD openThread = 0;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> formats;  // owned global blocks
};

// Guarded by the window manager's lock.
Clipboard& TheClipboard()
{
    // The clipboard is never deleted, so no destructor runs at exit.
    static auto* clipboard = new Clipboard;  // its blocks live as long as the process
    return *clipboard;
}

bool OpenedByCaller(const Clipboard& clipboard)
{
    // Only the thread that opened the clipboard counts as its opener. Any other caller gets
    // ERROR_CLIPBOARD_NOT_OPEN.
    if (clipboard.open && clipboard.openThread == GetCurrentThreadId())
        return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

}  // namespace

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    // Formats and window messages share one registry, so the same name always gives the same id in
    // both.
    return RegisterWindowMessageW(name);
}

BOOL OpenClipboard(HWND owner)
{
    if (owner && !IsWindow(owner))
        return FALSE;
    WmGuard guard(WmLock());
    Clipboard& clipboard = TheClipboard();
    // The same thread may reopen with the same window. Another thread, or the same thread with
    // another window, is refused.
    if (clipboard.open && (clipboard.openThread != GetCurrentThreadId() || clipboard.openWindow != owner)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard.open = true;
    clipboard.openThread = GetCurrentThreadId();
    clipboard.openWindow = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    WmGuard guard(WmLock());
    Clipboard& clipboard = TheClipboard();
    if (!OpenedByCaller(clipboard))
        return FALSE;
    // Closing keeps the formats and the owner.
    clipboard.open = false;
    clipboard.openWindow = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::map<UINT, HANDLE> freed;
    {
        WmGuard guard(WmLock());
        Clipboard& clipboard = TheClipboard();
        if (!OpenedByCaller(clipboard))
            return FALSE;
        // The blocks are swapped out under the lock and freed after it is released, so GlobalFree
        // never runs while WmLock is held.
        freed.swap(clipboard.formats);
        // The owner becomes the window given to OpenClipboard, which may be null.
        clipboard.owner = clipboard.openWindow;
    }
    for (const auto& [format, data] : freed)
        GlobalFree(data);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    // A zero format, a null handle or a block whose size is 0 is rejected.
    if (!format || !data || !GlobalSize(data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE previous = nullptr;
    {
        WmGuard guard(WmLock());
        Clipboard& clipboard = TheClipboard();
        if (!OpenedByCaller(clipboard))
            return nullptr;
        HANDLE& slot = clipboard.formats[format];
        // Setting the same handle again keeps it and frees nothing. A new handle replaces the old
        // one, which is freed after the lock is released.
        if (slot != data)
            previous = std::exchange(slot, data);
    }
    if (previous)
        GlobalFree(previous);
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    WmGuard guard(WmLock());
    Clipboard& clipboard = TheClipboard();
    if (!OpenedByCaller(clipboard))
        return nullptr;
    auto it = clipboard.formats.find(format);
    if (it == clipboard.formats.end()) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    // The returned handle stays owned by the clipboard; the caller must not free it.
    return it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    WmGuard guard(WmLock());
    // Unlike GetClipboardData, this does not require the clipboard to be open.
    return TheClipboard().formats.count(format) != 0;
}

HWND GetClipboardOwner()
{
    WmGuard guard(WmLock());
    HWND owner = TheClipboard().owner;
    // An owner window that has since been destroyed reads as null.
    return owner && IsWindow(owner) ? owner : nullptr;
}
