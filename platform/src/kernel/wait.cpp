/*
 * Implements the layer's blocking waits. A wait builds a Waiter listing its objects, and Block
 * tests it; if the Waiter is not yet satisfied, Block links it into each object's waiter list and,
 * when it is timed, into one shared list of timed waits. ChangeState later runs an object's change
 * and calls Wake, which completes the waiters that the new state satisfies. All of this runs under
 * the single WaitMutex, which also guards the clock. A timed wait ends when the current clock
 * reaches its deadline, when that clock is replaced, or when a virtual clock's advance expires it;
 * objects that report IsPolled are tested again every kPollInterval.
 */
#include "win/wait.h"

#include <algorithm>
#include <cerrno>

#include "kernel/clock_internal.h"
#include "kernel/thread_internal.h"
#include "kernel/wait_internal.h"
#include "tessel/handle.h"
#include "tessel/wait.h"
#include "win/error.h"
#include "win/handle.h"
#include "win/thread.h"

namespace tessel::platform {

namespace detail {

namespace {

// Waits on objects whose state changes in other processes test them again this often.
constexpr std::chrono::milliseconds kPollInterval(10);

// The list holds waiters in a timed wait from Block or PollOnClock; began is notified each time
// one joins, for VirtualClock::AwaitTimedWaiters.
struct TimedWaiters {
    std::vector<Waiter*> list;
    std::condition_variable began;
};

TimedWaiters& Timed()
{
    static TimedWaiters* timed = new TimedWaiters;  // outlives static destructors of other modules
    return *timed;
}

}  // namespace

// Allocated on first use and never freed, so waits and clock calls made during static destruction
// still find it.
std::mutex& WaitMutex()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// With WaitMutex held. An any-wait takes the first signaled object in list order: with objects A,
// B and C where B and C are signaled, the result is WAIT_OBJECT_0 + 1, or WAIT_ABANDONED_0 + 1 if
// acquiring B reports it abandoned.
bool WaitDispatcher::TrySatisfy(Waiter& waiter)
{
    std::vector<Waitable*>& objects = waiter.objects;
    if (!waiter.waitAll) {
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->IsSignaledFor(waiter.threadId)) {
                bool abandoned = objects[i]->Acquire(waiter.threadId);
                waiter.result = static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
                return true;
            }
        }
        return false;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        // A wait-all acquires nothing unless every object is signaled; at the first one that is
        // not, each earlier object gets Unclaim, so a partial match leaves them as they were.
        if (!objects[i]->IsSignaledFor(waiter.threadId)) {
            for (size_t j = 0; j < i; ++j)
                objects[j]->Unclaim(waiter.threadId);
            return false;
        }
    }
    // Holds the index of the first abandoned object, or the object count when none was abandoned:
    // with three objects where objects 1 and 2 come back abandoned, the result is WAIT_ABANDONED_0
    // + 1.
    size_t abandoned = objects.size();
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->Acquire(waiter.threadId) && abandoned == objects.size())
            abandoned = i;
    }
    waiter.result = static_cast<DWORD>(abandoned == objects.size() ? WAIT_OBJECT_0 : WAIT_ABANDONED_0 + abandoned);
    return true;
}

void WaitDispatcher::Unlink(Waiter& waiter)
{
    for (Waitable* object : waiter.objects) {
        auto& list = object->waiters_;
        list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
}

void WaitDispatcher::Complete(Waiter& waiter)
{
    Unlink(waiter);
    waiter.done = true;
    waiter.cv.notify_one();
}

void WaitDispatcher::Wake(Waitable& object)
{
    if (object.waiters_.empty())
        return;
    // Completing a waiter unlinks it from this list.
    std::vector<Waiter*> waiters = object.waiters_;
    for (Waiter* waiter : waiters) {
        // A waiter completed earlier in this loop is still in the copy, and done keeps it from
        // acquiring a second time.
        if (!waiter->done && TrySatisfy(*waiter))
            Complete(*waiter);
    }
}

void WaitDispatcher::NotifyTimedWaiters()
{
    for (Waiter* waiter : Timed().list)
        waiter->cv.notify_one();
}

void WaitDispatcher::ExpireTimedWaiters(const ClockSource* clock, ULONGLONG now, bool clockGone)
{
    for (Waiter* waiter : Timed().list) {
        // With clockGone set, every unfinished wait on that clock ends whatever its deadline.
        if (waiter->done || waiter->clock != clock || (!clockGone && now < waiter->deadline))
            continue;
        waiter->result = WAIT_TIMEOUT;
        Complete(*waiter);
    }
}

size_t WaitDispatcher::CountTimedWaiters(const ClockSource* clock)
{
    const auto& list = Timed().list;
    return std::count_if(list.begin(), list.end(), [clock](Waiter* w) { return w->clock == clock && !w->done; });
}

std::condition_variable& WaitDispatcher::TimedWaitBegan()
{
    return Timed().began;
}

// The zero time-out case returns before linking anything, so a probe never appears in any list.
DWORD WaitDispatcher::Block(Waiter& waiter, DWORD milliseconds)
{
    std::unique_lock<std::mutex> lock(WaitMutex());
    if (TrySatisfy(waiter))
        return waiter.result;
    if (milliseconds == 0)
        return WAIT_TIMEOUT;

    bool polled = false;
    for (Waitable* object : waiter.objects) {
        object->waiters_.push_back(&waiter);
        polled = polled || object->IsPolled();
    }
    const bool timed = milliseconds != INFINITE;
    std::shared_ptr<ClockSource> clock;
    ULONGLONG deadline = 0;
    if (timed) {
        clock = CurrentClock();
        // The deadline is in the current clock's ticks: with Tick 1000 and 250 ms, the wait ends
        // once the clock reads 1250 or more.
        deadline = clock->Tick() + milliseconds;
        waiter.clock = clock.get();
        waiter.deadline = deadline;
        Timed().list.push_back(&waiter);
        Timed().began.notify_all();
    }

    for (;;) {
        if (waiter.done)
            break;
        // A wait whose clock is no longer the current one ends as timed out.
        if (timed && (CurrentClock() != clock || clock->Tick() >= deadline)) {
            waiter.result = WAIT_TIMEOUT;
            Unlink(waiter);
            break;
        }
        std::chrono::microseconds limit = std::chrono::microseconds::max();
        // A virtual clock sets no limit here; only an advance, through ExpireTimedWaiters, or a
        // state change wakes the wait.
        if (timed && !clock->IsVirtual())
            limit = clock->RealTimeUntil(deadline);
        // Caps the sleep so that the retest after it runs at least every kPollInterval.
        if (polled)
            limit = std::min<std::chrono::microseconds>(limit, kPollInterval);
        if (limit == std::chrono::microseconds::max())
            waiter.cv.wait(lock);
        else
            waiter.cv.wait_for(lock, limit);
        if (polled && !waiter.done && TrySatisfy(waiter))
            Complete(waiter);
    }

    // The waiter leaves the timed list however the wait ended, so the list never points to a
    // Waiter whose wait has returned.
    if (timed) {
        auto& list = Timed().list;
        list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
        waiter.clock = nullptr;
    }
    return waiter.result;
}

// INFINITE bypasses the clock and repeats poll only after EINTR.
int PollOnClock(pollfd* fds, size_t count, DWORD milliseconds)
{
    if (milliseconds == INFINITE) {
        for (;;) {
            const int ready = poll(fds, count, -1);
            if (ready >= 0 || errno != EINTR)
                return ready;
        }
    }
    Waiter waiter;
    const std::shared_ptr<ClockSource> clock = CurrentClock();
    const ULONGLONG deadline = clock->Tick() + milliseconds;
    const bool isVirtual = clock->IsVirtual();
    if (isVirtual) {
        // Registered as a timed wait, so that the clock's Advance expires it.
        std::lock_guard<std::mutex> guard(WaitMutex());
        waiter.clock = clock.get();
        waiter.deadline = deadline;
        Timed().list.push_back(&waiter);
        Timed().began.notify_all();
    }
    int ready;
    for (;;) {
        // A virtual clock moves while poll waits; its time is looked at again this often.
        int wait = static_cast<int>(kPollInterval.count());
        if (!isVirtual) {
            // Rounds up so the last poll does not return a millisecond early: 2500 microseconds
            // left gives a 3 ms poll. The cap keeps the value within int.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(clock->RealTimeUntil(deadline)).count();
            wait = static_cast<int>(std::min<long long>(left, 1 << 30));
        }
        ready = poll(fds, count, wait);
        // Ready entries or a real error end the loop; a time-out or EINTR falls through to test
        // the clock.
        if (ready > 0 || (ready < 0 && errno != EINTR))
            break;
        std::lock_guard<std::mutex> guard(WaitMutex());
        // Returns 0 once an advance has expired the waiter, the clock has been replaced, or the
        // deadline is reached.
        if (waiter.done || CurrentClock() != clock || clock->Tick() >= deadline) {
            ready = 0;
            break;
        }
    }
    if (isVirtual) {
        std::lock_guard<std::mutex> guard(WaitMutex());
        auto& list = Timed().list;
        list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
    return ready;
}

}  // namespace detail

Waitable::Waitable() = default;
Waitable::~Waitable() = default;

bool Waitable::Acquire(DWORD)
{
    return false;
}

void Waitable::Unclaim(DWORD)
{
}

bool Waitable::IsPolled() const
{
    return false;
}

// Running the change and the wake under one lock keeps any waiter from testing the object between
// the two.
void Waitable::ChangeState(const std::function<void()>& change)
{
    std::lock_guard<std::mutex> guard(detail::WaitMutex());
    change();
    detail::WaitDispatcher::Wake(*this);
}

}  // namespace tessel::platform

namespace tessel::platform {

// Handles are resolved first and the objects appended after them, so result indexes count the
// handles first: with two handles and one object, that object signaling gives WAIT_OBJECT_0 + 2.
// This is always an any-wait.
DWORD WaitForHandlesAndObjects(DWORD handleCount, const HANDLE* handles, Waitable* const* objects, DWORD objectCount,
                               DWORD milliseconds)
{
    if (handleCount + objectCount == 0 || handleCount + objectCount > MAXIMUM_WAIT_OBJECTS ||
        (handleCount && !handles) || (objectCount && !objects)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // held keeps the handles' objects alive through the wait; the raw objects stay owned by the
    // caller.
    std::vector<std::shared_ptr<Waitable>> held;
    held.reserve(handleCount);
    detail::Waiter waiter;
    waiter.threadId = GetCurrentThreadId();
    for (DWORD i = 0; i < handleCount; ++i) {
        std::shared_ptr<Waitable> object = handles[i] == TESSEL_CURRENT_THREAD_PSEUDO_HANDLE
                                               ? detail::CurrentThreadObject()
                                               : LookupHandleAs<Waitable>(handles[i]);
        if (!object)
            return WAIT_FAILED;  // ERROR_INVALID_HANDLE set by the lookup
        waiter.objects.push_back(object.get());
        held.push_back(std::move(object));
    }
    waiter.objects.insert(waiter.objects.end(), objects, objects + objectCount);
    detail::EnsureThreadState();
    return detail::WaitDispatcher::Block(waiter, milliseconds);
}

}  // namespace tessel::platform

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    using namespace tessel::platform;
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Holds the objects alive through the wait even if their handles are closed meanwhile.
    std::vector<std::shared_ptr<Waitable>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        std::shared_ptr<Waitable> object = handles[i] == TESSEL_CURRENT_THREAD_PSEUDO_HANDLE
                                               ? detail::CurrentThreadObject()
                                               : LookupHandleAs<Waitable>(handles[i]);
        if (!object)
            return WAIT_FAILED;  // ERROR_INVALID_HANDLE set by the lookup
        objects.push_back(std::move(object));
    }
    detail::Waiter waiter;
    waiter.threadId = GetCurrentThreadId();
    waiter.waitAll = waitAll != FALSE;
    for (const auto& object : objects)
        waiter.objects.push_back(object.get());
    // A wait-all that names the same object twice fails with ERROR_INVALID_PARAMETER; duplicates
    // are found by sorting the pointers and looking for equal neighbours.
    if (waiter.waitAll) {
        std::vector<Waitable*> sorted = waiter.objects;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
    }
    detail::EnsureThreadState();
    return detail::WaitDispatcher::Block(waiter, milliseconds);
}

// A one-handle any-wait, so success is WAIT_OBJECT_0 or WAIT_ABANDONED_0.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
