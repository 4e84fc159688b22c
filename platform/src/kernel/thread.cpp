/*
 * Implements Windows threads on detached pthreads. CreateThread builds a ThreadObject, hands it
 * with the routine to Trampoline, and blocks in AwaitId until the new thread reports its id. A
 * thread created suspended then waits inside Started until ResumeThread brings its suspend count
 * to zero. Each thread's thread_local ThreadState ends the thread at most once, abandoning its
 * mutexes and finishing its ThreadObject, when Trampoline's routine returns or, for other threads,
 * when the thread-local is destroyed. Priority calls check the handle but change no scheduling.
 */
#include "win/thread.h"

#include <cerrno>
#include <condition_variable>
#include <limits.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

#include "kernel/thread_internal.h"
#include "kernel/wait_internal.h"
#include "tessel/handle.h"
#include "tessel/wait.h"
#include "win/error.h"
#include "win/handle.h"

namespace tessel::platform::detail {

namespace {

class ThreadObject final : public KernelObject, public Waitable {
public:
    ThreadObject(DWORD id, DWORD suspendCount) : id_(id), suspendCount_(suspendCount) {}

    void Finish(DWORD exitCode)
    {
        // done_ and exitCode_ change inside ChangeState's callback, and only the first Finish
        // records a code.
        ChangeState([&] {
            if (!done_) {
                done_ = true;
                exitCode_ = exitCode;
            }
        });
    }

    DWORD ExitCode() const
    {
        std::lock_guard<std::mutex> guard(WaitMutex());
        // Reports STILL_ACTIVE until Finish has run.
        return done_ ? exitCode_ : STILL_ACTIVE;
    }

    // Runs on the new thread: tells the creator its id, then waits for ResumeThread when suspended.
    void Started(DWORD id)
    {
        // startLock_ guards id_, started_ and suspendCount_, apart from WaitMutex.
        std::unique_lock<std::mutex> lock(startLock_);
        id_ = id;
        started_ = true;
        // One condition variable serves both the creator waiting for the id and this thread
        // waiting to be resumed, so both sides notify all waiters.
        startChanged_.notify_all();
        // Returns at once for a thread created without CREATE_SUSPENDED, since its suspend count
        // starts at 0.
        startChanged_.wait(lock, [this] { return suspendCount_ == 0; });
    }

    DWORD AwaitId()
    {
        std::unique_lock<std::mutex> lock(startLock_);
        startChanged_.wait(lock, [this] { return started_; });
        return id_;
    }

    // Returns the count before the call. For a suspended thread, the first call returns 1 and
    // releases it, and a second returns 0 and changes nothing.
    DWORD Resume()
    {
        std::lock_guard<std::mutex> guard(startLock_);
        DWORD previous = suspendCount_;
        if (suspendCount_ > 0 && --suspendCount_ == 0)
            startChanged_.notify_all();
        return previous;
    }

protected:
    bool IsSignaledFor(DWORD) override { return done_; }

private:
    bool done_ = false;  // under WaitMutex
    DWORD exitCode_ = STILL_ACTIVE;

    std::mutex startLock_;
    std::condition_variable startChanged_;
    DWORD id_;
    DWORD suspendCount_;
    bool started_ = false;
};

// Per-thread state whose destructor is the thread's end for the threads the
// layer did not start; the layer's own threads end it when their routine returns.
struct ThreadState {
    // Empty for a thread the layer did not start until CurrentThreadObject creates one.
    std::shared_ptr<ThreadObject> self;
    // Writing this touches t_state, which constructs the thread_local in that thread, so its
    // destructor is sure to run when the thread exits.
    bool armed = false;
    // Makes End run once, so the destructor after Trampoline's own End does nothing.
    bool ended = false;

    ~ThreadState() { End(0); }

    void End(DWORD exitCode)
    {
        if (ended)
            return;
        ended = true;
        AbandonMutexesOf(GetCurrentThreadId());
        if (self)
            self->Finish(exitCode);
    }
};

thread_local ThreadState t_state;
// Caches the gettid result, with 0 marking "not yet read".
thread_local DWORD t_threadId = 0;

struct StartBlock {
    std::shared_ptr<ThreadObject> self;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

void* Trampoline(void* argument)
{
    // The block was heap-allocated by CreateThread and handed over, so it is copied out and freed
    // first.
    StartBlock start = *static_cast<StartBlock*>(argument);
    delete static_cast<StartBlock*>(argument);
    t_state.self = start.self;
    // Must run before the routine, because it releases the creator blocked in AwaitId and holds a
    // suspended thread here.
    start.self->Started(GetCurrentThreadId());
    DWORD exitCode = start.routine(start.parameter);
    // Ends the thread with the routine's return value, while the thread is still running and
    // before its thread_locals are destroyed.
    t_state.End(exitCode);
    return nullptr;
}

size_t DefaultStackSize()
{
    pthread_attr_t attr;
    // 8 MiB is kept if the attribute object cannot be initialised.
    size_t size = 8u << 20;
    if (pthread_attr_init(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

}  // namespace

void EnsureThreadState()
{
    t_state.armed = true;
}

std::shared_ptr<Waitable> CurrentThreadObject()
{
    if (!t_state.self)
        t_state.self = std::make_shared<ThreadObject>(GetCurrentThreadId(), 0);
    return t_state.self;
}

}  // namespace tessel::platform::detail

using tessel::platform::detail::ThreadObject;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    using namespace tessel::platform;
    using namespace tessel::platform::detail;
    if (!routine) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto self = std::make_shared<ThreadObject>(0, (creationFlags & CREATE_SUSPENDED) ? 1 : 0);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Nothing joins the thread; its end is observed through the ThreadObject.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // A function-local static, so the default is queried once, on the first CreateThread.
    static const size_t defaultStack = DefaultStackSize();
    // Only requests above the default change the stack size. For example, a 64 KiB request on an 8
    // MiB default keeps 8 MiB, as does a request of 0.
    if (stackSize > defaultStack)
        pthread_attr_setstacksize(&attr, stackSize);
    auto* start = new StartBlock{self, routine, parameter};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, Trampoline, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // pthread_create failed, so Trampoline never ran and the block is still owned here.
        delete start;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Blocks until the new thread has run Started, so the id returned is the thread's real id even
    // when it was created suspended.
    DWORD id = self->AwaitId();
    if (threadId)
        *threadId = id;
    return RegisterHandle(std::move(self));
}

DWORD ResumeThread(HANDLE thread)
{
    // The pseudo handle reports a previous suspend count of 0 and changes nothing.
    if (thread == TESSEL_CURRENT_THREAD_PSEUDO_HANDLE)
        return 0;
    auto object = tessel::platform::LookupHandleAs<ThreadObject>(thread);
    // Returns (DWORD)-1 when the handle does not name a thread.
    return object ? object->Resume() : static_cast<DWORD>(-1);
}

uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(WINAPI* routine)(void*), void* argument,
                         unsigned initFlag, unsigned* threadId)
{
    if (!routine) {
        errno = EINVAL;
        return 0;
    }
    DWORD id = 0;
    HANDLE handle =
        CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize, routine, argument, initFlag, &id);
    if (!handle) {
        // Every CreateThread failure is reported as EAGAIN.
        errno = EAGAIN;
        return 0;
    }
    if (threadId)
        *threadId = id;
    return reinterpret_cast<uintptr_t>(handle);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread == TESSEL_CURRENT_THREAD_PSEUDO_HANDLE) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto object = tessel::platform::LookupHandleAs<ThreadObject>(thread);
    if (!object)
        return FALSE;
    *exitCode = object->ExitCode();
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != TESSEL_CURRENT_THREAD_PSEUDO_HANDLE && !tessel::platform::LookupHandleAs<ThreadObject>(thread))
        return FALSE;
    // Each of the seven named levels is accepted and discarded, and anything else fails.
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

int GetThreadPriority(HANDLE thread)
{
    if (thread != TESSEL_CURRENT_THREAD_PSEUDO_HANDLE && !tessel::platform::LookupHandleAs<ThreadObject>(thread))
        return THREAD_PRIORITY_ERROR_RETURN;
    // The level is not stored, so NORMAL is always reported for a valid handle.
    return THREAD_PRIORITY_NORMAL;
}

DWORD GetCurrentThreadId()
{
    using tessel::platform::detail::t_threadId;
    if (t_threadId == 0)
        t_threadId = static_cast<DWORD>(gettid());
    return t_threadId;
}

HANDLE GetCurrentThread()
{
    return TESSEL_CURRENT_THREAD_PSEUDO_HANDLE;
}
