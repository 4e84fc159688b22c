// Waiting on kernel objects. Every object a wait can name derives from
// Waitable. One lock guards the wait state of all of them, so a wait on
// several objects sees and takes them at one instant (wait-all is atomic), and
// a signal hands the object to waiters at once, in the order they began to
// wait: a SetEvent on an auto-reset event releases exactly one waiter even
// when the next SetEvent follows before that waiter has run.
// Time-outs run on the layer's clock (win/clock.h), virtual clock included.
#pragma once

#include <functional>
#include <vector>

#include "win/error.h"
#include "win/handle.h"
#include "win/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu
// WAIT_TIMEOUT (258) comes from win/error.h.
#define MAXIMUM_WAIT_OBJECTS 64

#define SYNCHRONIZE 0x00100000u

// WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index, WAIT_TIMEOUT, or WAIT_FAILED
// with the last error set (ERROR_INVALID_HANDLE for a closed, foreign or
// non-waitable handle; ERROR_INVALID_PARAMETER for a count outside 1..64 or,
// in a wait-all, the same object twice). A time-out of 0 only tests the state.
// Wait-any takes the signalled object of lowest index; wait-all takes all of
// them together and reports WAIT_ABANDONED_0 + the lowest abandoned index.
PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

namespace tessel::platform {

namespace detail {
struct Waiter;
struct WaitDispatcher;
}  // namespace detail

// Base of waitable kernel objects: derive from KernelObject and Waitable
// (the handle lookup cross-casts), answer the two state questions below, and
// change the state only inside ChangeState.
class PLATFORM_API Waitable {
public:
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
    virtual ~Waitable();

protected:
    Waitable();

    // The hooks below run under the layer's wait lock: they read and change
    // only the object's own state, never block and never wait.

    // Whether a wait by the thread would be satisfied now.
    virtual bool IsSignaledFor(DWORD threadId) = 0;
    // Takes the signal for the thread once its wait is satisfied (an
    // auto-reset event resets, a mutex gets its owner). Returns true when the
    // wait is to report the object abandoned. The default takes nothing.
    virtual bool Acquire(DWORD threadId);
    // Called when IsSignaledFor said yes but the wait did not take the object
    // after all (another object of a wait-all was not signalled). Only objects
    // that take hold of something outside the process in IsSignaledFor need it.
    virtual void Unclaim(DWORD threadId);
    // True when the state can also change outside this process, unseen by
    // ChangeState; waits then test the object again every few milliseconds.
    virtual bool IsPolled() const;

    // Runs change under the wait lock, then hands the object to the waiters
    // that its new state lets go.
    void ChangeState(const std::function<void()>& change);

private:
    friend struct detail::WaitDispatcher;
    std::vector<detail::Waiter*> waiters_;  // in the order the waits began
};

}  // namespace tessel::platform
