// The base of the layer's waitable objects (win/wait.h): what an object does
// so that WaitForSingleObject and WaitForMultipleObjects can wait on it.
#pragma once

#include <functional>
#include <vector>

#include "tessel/handle.h"
#include "win/wait.h"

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

// Waits as WaitForMultipleObjects does without waitAll, on the handles and
// then on objects that no handle names (user's message queues); the result
// counts the objects after the handles. The caller keeps the objects alive.
PLATFORM_API DWORD WaitForHandlesAndObjects(DWORD handleCount, const HANDLE* handles, Waitable* const* objects,
                                            DWORD objectCount, DWORD milliseconds);

}  // namespace tessel::platform
