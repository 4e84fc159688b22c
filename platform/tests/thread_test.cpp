/*
 * Tests thread handles from CreateThread and _beginthreadex: a handle is signalled when the
 * routine returns and carries its exit code, a suspended thread starts only on resume, and ids are
 * stable per thread and distinct. It also covers the current-thread pseudo handle, priorities and
 * bad arguments. Job is shared between a test and RunJob. The routine records its id, blocks on
 * the go event, records its id again and counts the run, so the test decides when the routine may
 * finish.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "win/event.h"
#include "win/handle.h"
#include "win/thread.h"

namespace {

struct Job {
    // A manual-reset event that starts unsignalled: once set, it stays open for any RunJob that
    // waits on it.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD seenId = 0;
    DWORD seenAgain = 0;
    std::atomic<int> runs{0};
    // The tests let the thread finish before Job goes out of scope, so the routine never waits on
    // a closed event.
    ~Job() { CloseHandle(go); }
};

DWORD WINAPI RunJob(LPVOID parameter)
{
    Job& job = *static_cast<Job*>(parameter);
    // The id is read before and after the blocking wait, to show that it stays the same across a
    // block.
    job.seenId = GetCurrentThreadId();
    WaitForSingleObject(job.go, INFINITE);
    job.seenAgain = GetCurrentThreadId();
    ++job.runs;
    // The tests read 42 back as the exit code.
    return 42;
}

}  // namespace

TEST(Thread, HandleIsSignalledWithTheExitCodeWhenTheRoutineReturns)
{
    Job job;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunJob, &job, 0, &id);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // The routine is still blocked on go, so the handle is not yet signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(job.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(job.seenId, id);
    EXPECT_EQ(job.seenAgain, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(thread));

    // Clearing the error first means the check sees only what GetExitCodeThread sets on the closed
    // handle.
    SetLastError(0);
    EXPECT_FALSE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetExitCodeThread(job.go, &code)) << "an event is not a thread";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Thread, HandleMayBeClosedWhileTheThreadRuns)
{
    Job job;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A lambda without captures converts to the function pointer CreateThread takes, so the event
    // reaches the routine through this static.
    static HANDLE s_done;
    s_done = done;
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            RunJob(p);
            SetEvent(s_done);
            return 0;
        },
        &job, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(job.go);
    // The handle is already closed, so this event is the only way to see that the routine ran to
    // its end.
    EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(job.runs, 1);
    CloseHandle(done);
}

TEST(Thread, SuspendedThreadStartsOnResume)
{
    Job job;
    // Go is set before the thread exists, so the timeout at the next wait can come only from the
    // suspension.
    SetEvent(job.go);
    unsigned id = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunJob, &job, CREATE_SUSPENDED, &id));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u) << "the id is known before the routine runs";
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
    EXPECT_EQ(job.runs, 0);
    // ResumeThread returns the previous suspend count: 1 from CREATE_SUSPENDED. The call at the
    // end returns 0 because the thread is no longer suspended.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(job.runs, 1);
    EXPECT_EQ(job.seenId, id);
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
}

TEST(Thread, IdsAreStablePerThreadAndDistinct)
{
    std::set<DWORD> ids;
    std::mutex lock;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            DWORD id = GetCurrentThreadId();
            EXPECT_EQ(GetCurrentThreadId(), id);
            std::lock_guard<std::mutex> guard(lock);
            ids.insert(id);
        });
    for (auto& t : threads)
        t.join();
    ids.insert(GetCurrentThreadId());
    // Eight workers plus this thread: the set collapses duplicates, so any reused id would make it
    // smaller than 9.
    EXPECT_EQ(ids.size(), 9u);
    EXPECT_EQ(ids.count(0), 0u);
}

TEST(Thread, CurrentThreadPseudoHandle)
{
    HANDLE self = GetCurrentThread();
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(self, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT) << "a running thread is not signalled";
    // Resuming a thread that is not suspended returns a previous count of 0.
    EXPECT_EQ(ResumeThread(self), 0u);
}

TEST(Thread, BadArguments)
{
    SetLastError(0);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // ResumeThread signals failure with (DWORD)-1.
    EXPECT_EQ(ResumeThread(event), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

// Priorities are accepted and change nothing: every thread stays normal.
// Values outside the priority levels, and handles that are no threads, fail.
TEST(Thread, PrioritiesAreAcceptedAndChangeNothing)
{
    Job job;
    // Created suspended, so the priority calls work on a thread that has not yet run.
    HANDLE thread = CreateThread(nullptr, 0, RunJob, &job, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    for (int priority :
         {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
          THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL}) {
        EXPECT_TRUE(SetThreadPriority(thread, priority)) << priority;
        EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    }
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    SetLastError(0);
    // 3 is none of the priority levels in the loop above, so the call fails.
    EXPECT_FALSE(SetThreadPriority(thread, 3));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(event, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN);
    CloseHandle(event);

    // The thread is resumed and let through so that it ends before Job closes its event.
    ResumeThread(thread);
    SetEvent(job.go);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
}
