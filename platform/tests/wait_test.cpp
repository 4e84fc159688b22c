/*
 * These tests check the layer's event, semaphore and wait functions against a VirtualClock. Time
 * moves only when a test calls Advance or Sleep. Waiters starts threads that block in timed
 * WaitForMultipleObjects calls and waits until the clock sees them all; the test then signals, and
 * Finish advances past the deadline so the waits that were not released time out. Every WaitTest
 * installs the clock in SetUp and checks in TearDown that the number of open handles is back where
 * it started.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tessel/clock.h"
#include "tessel/handle.h"
#include "tessel/wait.h"
#include "win/clock.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/semaphore.h"
#include "win/wait.h"

using namespace tessel::platform;

namespace {

// This is each Waiters thread's time-out in virtual milliseconds. Finish advances by exactly this
// much.
constexpr DWORD kWaitMs = 1000;

// Waiters that block on the virtual clock: what a signal releases is decided
// inside the signalling call, so once it returns, advancing past the
// deadline times out exactly the waiters it did not release.
class Waiters {
public:
    Waiters(VirtualClock& clock, std::vector<HANDLE> handles, BOOL waitAll, int count) : clock_(clock)
    {
        // results_ is sized before any thread starts, and each thread writes only its own slot.
        results_.assign(count, WAIT_FAILED);
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, handles, waitAll, i] {
                results_[i] =
                    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), waitAll, kWaitMs);
            });
        // Signals sent after this point reach threads that are already blocked, so the released
        // count does not depend on scheduling.
        EXPECT_TRUE(clock_.AwaitTimedWaiters(count));
    }

    // Ends the waits still running (advance false: when none is) and returns every result.
    std::vector<DWORD> Finish(bool advance = true)
    {
        // Skipping the advance is only right when every wait has already ended. Otherwise the
        // threads would wait for a deadline the virtual clock is never moved to.
        if (advance)
            clock_.Advance(kWaitMs);
        for (auto& t : threads_)
            t.join();
        threads_.clear();
        return results_;
    }

    ~Waiters()
    {
        // A std::thread that is destroyed while still joinable ends the program, so any waits left
        // running are finished first.
        if (!threads_.empty())
            Finish();
    }

private:
    VirtualClock& clock_;
    std::vector<std::thread> threads_;
    std::vector<DWORD> results_;
};

int Count(const std::vector<DWORD>& results, DWORD value)
{
    return static_cast<int>(std::count(results.begin(), results.end(), value));
}

class WaitTest : public ::testing::Test {
protected:
    void SetUp() override { clock.Install(); }
    // handlesBefore is read when the fixture is built, before SetUp, so every handle a test opens
    // must be closed before it ends.
    void TearDown() override { EXPECT_EQ(OpenHandleCount(), handlesBefore); }

    // This is initialized before clock, so the clock's own handles, if it has any, are not
    // counted.
    size_t handlesBefore = OpenHandleCount();
    VirtualClock clock;
};

}  // namespace

TEST_F(WaitTest, SignalsReleaseTheWaitersOfEachKindOfEvent)
{
    enum Action { kSet, kSetTwice, kPulse };
    struct Case {
        const char* what;
        BOOL manualReset;
        Action action;
        int released;
        DWORD stateAfter;  // a polling wait afterwards
    } cases[] = {
        {"auto-reset, set", FALSE, kSet, 1, WAIT_TIMEOUT},
        // Two signals before any woken waiter has run still release two.
        {"auto-reset, set twice", FALSE, kSetTwice, 2, WAIT_TIMEOUT},
        {"auto-reset, pulse", FALSE, kPulse, 1, WAIT_TIMEOUT},
        {"manual-reset, set", TRUE, kSet, 3, WAIT_OBJECT_0},
        {"manual-reset, pulse", TRUE, kPulse, 3, WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE event = CreateEventW(nullptr, c.manualReset, FALSE, nullptr);
        ASSERT_NE(event, nullptr);
        Waiters waiters(clock, {event}, FALSE, 3);
        if (c.action == kPulse) {
            EXPECT_TRUE(PulseEvent(event));
        } else {
            EXPECT_TRUE(SetEvent(event));
            if (c.action == kSetTwice) {
                EXPECT_TRUE(SetEvent(event));
            }
        }
        // The waiters the signal did not release time out when Finish advances the clock.
        std::vector<DWORD> results = waiters.Finish();
        EXPECT_EQ(Count(results, WAIT_OBJECT_0), c.released);
        EXPECT_EQ(Count(results, WAIT_TIMEOUT), 3 - c.released);
        // On an auto-reset event this poll would take a signal, which is why stateAfter is
        // WAIT_TIMEOUT there.
        EXPECT_EQ(WaitForSingleObject(event, 0), c.stateAfter);
        CloseHandle(event);
    }
}

TEST_F(WaitTest, InitialStateAndReset)
{
    HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    // The first poll of the signalled auto-reset event takes its signal, so the second one times
    // out.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST_F(WaitTest, WaitAnyTakesTheLowestSignalledIndexOnly)
{
    struct Case {
        std::vector<int> signalled;
        DWORD expected;
    } cases[] = {
        {{0, 1, 2}, WAIT_OBJECT_0 + 0},
        {{2, 1}, WAIT_OBJECT_0 + 1},
        {{2}, WAIT_OBJECT_0 + 2},
        {{}, WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        std::vector<HANDLE> events;
        for (int i = 0; i < 3; ++i)
            events.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        for (int i : c.signalled)
            SetEvent(events[i]);
        // For example, with {2, 1} the wait returns index 1 and takes only that signal.
        EXPECT_EQ(WaitForMultipleObjects(3, events.data(), FALSE, 0), c.expected);
        // The others keep their signal.
        for (int i : c.signalled) {
            if (WAIT_OBJECT_0 + i != c.expected) {
                EXPECT_EQ(WaitForSingleObject(events[i], 0), WAIT_OBJECT_0) << i;
            }
        }
        for (HANDLE e : events)
            CloseHandle(e);
    }
}

TEST_F(WaitTest, WaitAllTakesNothingUntilItCanTakeEverything)
{
    HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    {
        // Both waits are blocked before a is set.
        Waiters all(clock, {a, b}, TRUE, 1);
        Waiters onlyA(clock, {a}, FALSE, 1);
        // The wait-all cannot have both, so it leaves a to the later single wait.
        SetEvent(a);
        // The wait-all cannot have b, so a goes to the single wait instead of being held.
        EXPECT_EQ(onlyA.Finish(false), std::vector<DWORD>{WAIT_OBJECT_0});
        SetEvent(b);
        // This poll takes b's signal, because b is auto-reset, so b is set again below.
        EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0) << "b stays signalled while a is missing";
        SetEvent(b);
        SetEvent(a);
        // With both set, the wait-all ends, and Finish needs no advance.
        EXPECT_EQ(all.Finish(false), std::vector<DWORD>{WAIT_OBJECT_0});
    }
    // The wait-all took both auto-reset signals.
    EXPECT_EQ(WaitForMultipleObjects(2, std::vector<HANDLE>{a, b}.data(), TRUE, 0), WAIT_TIMEOUT)
        << "both taken by the wait-all";
    CloseHandle(a);
    CloseHandle(b);
}

TEST_F(WaitTest, TimeOutsFollowTheVirtualClock)
{
    struct Case {
        DWORD timeout;
        ULONGLONG advance;
        bool signal;
        DWORD expected;
    } cases[] = {
        {5000, 4999, false, WAIT_TIMEOUT},  // ended by the clean-up advance below
        {5000, 4999, true, WAIT_OBJECT_0},
        {5000, 5000, true, WAIT_TIMEOUT},
        {INFINITE, 1ull << 40, true, WAIT_OBJECT_0},
    };
    for (const Case& c : cases) {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD result = WAIT_FAILED;
        ULONGLONG endedAt = 0;
        std::thread waiter([&] {
            result = WaitForSingleObject(event, c.timeout);
            endedAt = GetTickCount64();
        });
        if (c.timeout != INFINITE) {
            ASSERT_TRUE(clock.AwaitTimedWaiters(1));
        }
        ULONGLONG start = clock.Tick();
        clock.Advance(c.advance);
        if (c.signal)
            SetEvent(event);
        clock.Advance(1);
        waiter.join();
        EXPECT_EQ(result, c.expected) << c.timeout << " " << c.advance;
        if (result == WAIT_TIMEOUT) {
            // A wait that times out must have ended on virtual time, at the deadline or later.
            EXPECT_GE(endedAt - start, c.timeout);
        }
        CloseHandle(event);
    }
}

TEST_F(WaitTest, ZeroTimeOutPollsAndSleepMovesVirtualTime)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // A zero time-out only polls and does not move the clock.
    EXPECT_EQ(GetTickCount64(), start);

    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForSingleObject(event, 1000); });
    ASSERT_TRUE(clock.AwaitTimedWaiters(1));
    // Sleep advances the virtual clock, so it brings the waiter's deadline closer: 999 leaves it
    // waiting and 1 more reaches 1000.
    Sleep(999);
    EXPECT_EQ(GetTickCount64(), start + 999);
    Sleep(1);
    waiter.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST_F(WaitTest, BadHandlesAndArgumentsFail)
{
    struct NotWaitable : KernelObject {};
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(closed);
    HANDLE plain = RegisterHandle(std::make_shared<NotWaitable>());
    HANDLE good = CreateEventW(nullptr, TRUE, TRUE, nullptr);

    struct Case {
        const char* what;
        std::vector<HANDLE> handles;
        BOOL waitAll;
        DWORD error;
    } cases[] = {
        {"closed", {closed}, FALSE, ERROR_INVALID_HANDLE},
        {"closed among good ones", {good, closed}, FALSE, ERROR_INVALID_HANDLE},
        {"null", {nullptr}, FALSE, ERROR_INVALID_HANDLE},
        {"not waitable", {plain}, FALSE, ERROR_INVALID_HANDLE},
        {"none", {}, FALSE, ERROR_INVALID_PARAMETER},
        {"65", std::vector<HANDLE>(65, good), FALSE, ERROR_INVALID_PARAMETER},
        {"same object twice in wait-all", {good, good}, TRUE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.waitAll, 0),
                  WAIT_FAILED)
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Repeating a handle is accepted in a wait-any. The manual-reset event is signalled, so the
    // wait returns index 0.
    EXPECT_EQ(WaitForMultipleObjects(64, std::vector<HANDLE>(64, good).data(), FALSE, 0), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(closed, INFINITE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    for (BOOL (*call)(HANDLE) : {SetEvent, ResetEvent, PulseEvent}) {
        SetLastError(0);
        EXPECT_FALSE(call(closed));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        // For the object that cannot be waited on, only the failed return is checked, not the
        // error code.
        EXPECT_FALSE(call(plain));
    }
    CloseHandle(plain);
    CloseHandle(good);
}

TEST_F(WaitTest, NamedEventsAreOneObjectPerName)
{
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, L"wait_test.event");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateEventA(nullptr, FALSE, TRUE, "wait_test.event");
    // The second call opens the existing object under a new handle and reports
    // ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_NE(second, first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT) << "the existing event's state, not the new flags";
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    // The first call's manual reset still applies, so polling does not take the signal.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0) << "still manual reset";

    // A name already used by an event cannot be reused for a semaphore.
    EXPECT_EQ(CreateSemaphoreW(nullptr, 1, 1, L"wait_test.event"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    CloseHandle(first);
    CloseHandle(second);
    HANDLE again = CreateEventW(nullptr, FALSE, FALSE, L"wait_test.event");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the name went with its last handle";
    CloseHandle(again);
}

TEST_F(WaitTest, SemaphoreCounts)
{
    struct Bad {
        LONG initial, maximum;
    } bad[] = {{-1, 1}, {2, 1}, {0, 0}};
    // These are rejected: a negative initial count, an initial count above the maximum, and a
    // maximum of 0.
    for (const Bad& b : bad) {
        SetLastError(0);
        EXPECT_EQ(CreateSemaphoreW(nullptr, b.initial, b.maximum, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }

    HANDLE semaphore = CreateSemaphoreW(nullptr, 2, 3, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The count goes from 0 to 2. A second release of 2 would reach 4, above the maximum of 3, so
    // it fails.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE twice[] = {semaphore, semaphore};
    // Each wait-any takes one unit through index 0, so two calls empty the count of 2.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    {
        Waiters waiters(clock, {semaphore}, FALSE, 4);
        // Three units go to three of the four waiters, and the fourth times out in Finish.
        EXPECT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
        EXPECT_EQ(previous, 0);
        std::vector<DWORD> results = waiters.Finish();
        EXPECT_EQ(Count(results, WAIT_OBJECT_0), 3);
    }
    // Every unit was taken by the waiters.
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);
}

namespace {

// What another area of the layer does to make its objects waitable.
class Completion : public KernelObject, public Waitable {
public:
    void Finish()
    {
        // The state is changed through ChangeState, and the test relies on that call to release
        // the waits blocked on the object.
        ChangeState([this] { finished_ = true; });
    }

protected:
    // The state is never cleared, so once finished the object stays signalled for every waiter,
    // like a manual-reset event.
    bool IsSignaledFor(DWORD) override { return finished_; }

private:
    bool finished_ = false;
};

}  // namespace

TEST_F(WaitTest, OtherObjectsBecomeWaitableThroughTheBase)
{
    auto completion = std::make_shared<Completion>();
    HANDLE handles[] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), RegisterHandle(completion)};
    {
        Waiters waiters(clock, {handles[0], handles[1]}, FALSE, 2);
        completion->Finish();
        // The event is never set, so both threads return index 1, the completion.
        EXPECT_EQ(waiters.Finish(), (std::vector<DWORD>{WAIT_OBJECT_0 + 1, WAIT_OBJECT_0 + 1}));
    }
    // The wait-all fails while the event is unsignalled, even though the completion is still
    // finished.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(handles[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_OBJECT_0);
    CloseHandle(handles[0]);
    CloseHandle(handles[1]);
}
