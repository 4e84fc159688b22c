// The machinery behind Waitable and the waits, shared by the layer's
// waitable objects and its clock.
#pragma once

#include <poll.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "tessel/wait.h"
#include "win/error.h"
#include "win/wait.h"

namespace tessel::platform::detail {

class ClockSource;

// The one lock over the wait state of every waitable object and over the
// virtual clock's time. Lock order: the object namespace lock (named objects),
// then this one, then the clock lock.
std::mutex& WaitMutex();

// One blocked (or about to block) wait.
struct Waiter {
    DWORD threadId = 0;
    std::vector<Waitable*> objects;
    bool waitAll = false;
    bool done = false;
    DWORD result = WAIT_TIMEOUT;
    const ClockSource* clock = nullptr;  // set while in a timed wait
    ULONGLONG deadline = 0;              // in the clock's ticks
    std::condition_variable cv;
};

struct WaitDispatcher {
    // With WaitMutex held: hands the object to the waiters its state lets go.
    static void Wake(Waitable& object);
    // Blocks until the waiter is satisfied or the time-out passes; returns
    // its result. Takes WaitMutex itself. A waiter without objects just sleeps.
    static DWORD Block(Waiter& waiter, DWORD milliseconds);
    // With WaitMutex held: makes every timed wait reread the clock.
    static void NotifyTimedWaiters();
    // With WaitMutex held: ends as timed out, at once, the timed waits on the
    // clock whose deadline is reached (all of them when clock is not current).
    static void ExpireTimedWaiters(const ClockSource* clock, ULONGLONG now, bool clockGone);
    static size_t CountTimedWaiters(const ClockSource* clock);
    // Notified (under WaitMutex) whenever a timed wait begins.
    static std::condition_variable& TimedWaitBegan();

private:
    static bool TrySatisfy(Waiter& waiter);
    static void Complete(Waiter& waiter);
    static void Unlink(Waiter& waiter);
};

// poll() with the time-out on the layer's clock: a timed wait like the others,
// so a virtual clock's Advance (or any thread's Sleep) ends it and
// AwaitTimedWaiters counts it. INFINITE waits without a time-out. Returns
// poll's result: the count of ready entries, 0 after the time-out, -1 with
// errno set (an interrupted poll is repeated with the time left).
int PollOnClock(pollfd* fds, size_t count, DWORD milliseconds);

}  // namespace tessel::platform::detail
