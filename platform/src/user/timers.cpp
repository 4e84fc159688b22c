// Timers: a thread's timers, of its windows or of the thread itself, and the
// window manager's own (WM_SYSTIMER), whose ids are apart from the program's.
#include <algorithm>

#include "win/clock.h"
#include "win/error.h"
#include "window_manager.h"

using namespace tessel::platform;
using namespace tessel::platform::user;

// Adds or replaces a program timer in the calling thread's queue. A window timer is keyed by
// window and id, and only the window's own thread may set one; otherwise ERROR_ACCESS_DENIED and
// 0.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC procedure)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    if (window) {
        std::shared_ptr<Window> w = FindWindowLocked(window);
        if (!w)
            return 0;
        if (w->threadId != queue->threadId) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    // A period of 0 becomes 10, and anything above 0x7FFFFFFF becomes 0x7FFFFFFF.
    period = std::clamp<UINT>(period, 10, 0x7FFFFFFF);
    // Only program timers match, so a system timer with the same window and id stays a separate
    // entry.
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id && !t.system; });
    // A thread timer whose id already exists is reset in place and keeps its id. Otherwise the
    // caller's id is ignored, and ids from nextTimerId are tried until one that no thread timer of
    // this queue uses.
    if (!window && existing == queue->timers.end()) {
        // A thread timer gets a new id.
        do {
            id = queue->nextTimerId++;
        } while (std::any_of(queue->timers.begin(), queue->timers.end(),
                             [&](const Timer& t) { return !t.window && t.id == id; }));
    }
    // The first expiry is one period after now on the 64-bit tick count, and the false marks a
    // program timer.
    Timer timer{window, id, period, GetTickCount64() + period, procedure, false};
    if (existing != queue->timers.end())
        *existing = timer;
    else
        queue->timers.push_back(timer);
    // A window timer set with id 0 reports 1, because 0 would read as failure.
    return window && id == 0 ? 1 : id;
}

namespace tessel::platform::user {

// Works like SetTimer for the window manager's timers, but it does no period clamping and no
// thread check. The same window and id replace an existing system timer.
void SetSystemTimer(HWND window, UINT_PTR id, UINT period)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    Timer timer{window, id, period, GetTickCount64() + period, nullptr, true};
    auto& timers = queue->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id && t.system; });
    if (it != timers.end())
        *it = timer;
    else
        timers.push_back(timer);
}

// Removes every matching system timer, and does nothing when none matches.
void KillSystemTimer(HWND window, UINT_PTR id)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    auto& timers = queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.window == window && t.id == id && t.system; }),
                 timers.end());
}

}  // namespace tessel::platform::user

using namespace tessel::platform::user;

// Finds only program timers in this thread's queue. A system timer, or a timer another thread set,
// fails with ERROR_INVALID_PARAMETER.
BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    auto& timers = queue->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id && !t.system; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}
