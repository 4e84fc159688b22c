/*
 * Checks the layer's thread message queue: the order in which posted, input, quit, paint and timer
 * messages are taken, filters and peeking, sends across threads, waits that pump messages, thread
 * messages, what happens when a window or its thread goes, timers on a virtual clock, nested
 * loops, self-removing hooks and registered messages. Each test creates windows through the
 * fixture's log, which records every message they get and lets a test answer chosen messages by
 * setting log.answer. Drain is the shared pump: it takes and dispatches whatever matches a filter
 * and reports the message ids in order. The hook test shares the file's global hook handles and
 * call counters, and resets them first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/error.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/thread.h"
#include "win/wait.h"

using namespace tessel::platform;

namespace {

class Messages : public WindowTest {};

// Takes every message matching the filter, with 0 and 0 meaning all, and records each id in order.
// It dispatches all but WM_QUIT and stops there, so anything behind the quit stays queued for the
// next call. An empty queue gives an empty vector.
std::vector<UINT> Drain(HWND filter = nullptr, UINT from = 0, UINT to = 0)
{
    std::vector<UINT> got;
    MSG msg;
    while (PeekMessageW(&msg, filter, from, to, PM_REMOVE)) {
        got.push_back(msg.message);
        if (msg.message == WM_QUIT)
            break;
        DispatchMessageW(&msg);
    }
    return got;
}

// Counted by CountingTimer; the timer test sets it to 0 before relying on it.
int g_timerCalls = 0;

void CALLBACK CountingTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_timerCalls;
}

}  // namespace

TEST_F(Messages, TheQueueGivesPostedThenInputThenQuitThenPaintThenTimers)
{
    VirtualClock clock;
    clock.Install();
    HWND window = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    // The injected key must reach this window, so the window needs the focus.
    ASSERT_EQ(GetFocus(), window);
    // Clears what creating and showing the window queued, so only the messages made below are
    // counted.
    Drain();
    // Due only once the virtual clock has moved its 10 ms.
    SetTimer(window, 9, 10, nullptr);
    clock.Advance(10);
    InvalidateRect(window, nullptr, FALSE);
    PostQuitMessage(4);
    // Injected before the two posts, yet the posted messages come out first.
    InjectKeyPress('A');
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostMessageW(window, WM_USER + 2, 0, 0);
    // Drain stops at WM_QUIT, so the paint and the timer stay for the next call; they are made
    // only when nothing else is queued, paint before timer.
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_KEYDOWN, WM_KEYUP, WM_QUIT}));
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_PAINT, WM_TIMER}));
    // Dispatching the paint validated the window, and the timer is not due again until the clock
    // moves.
    EXPECT_EQ(Drain(), std::vector<UINT>{});
}

TEST_F(Messages, FiltersAndPeekingWithoutRemoving)
{
    HWND window = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    HWND other = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostMessageW(other, WM_USER + 2, 0, 0);
    PostMessageW(window, WM_USER + 3, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 0, 0);
    PostQuitMessage(0);
    MSG msg;
    // Within the range WM_USER + 3 to WM_USER + 4 the earliest posted message comes first, though
    // WM_USER + 1 and + 2 were posted before it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 4, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 4, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3)) << "PM_NOREMOVE left it";
    // Filtering by other takes only its message and leaves the window's and the thread's.
    EXPECT_EQ(Drain(other), (std::vector<UINT>{WM_USER + 2}));
    EXPECT_EQ(Drain(window, WM_USER + 1, WM_USER + 1), (std::vector<UINT>{WM_USER + 1})) << "WM_QUIT names no window";
    // WM_QUIT comes whatever the range, once the range's messages are gone.
    EXPECT_EQ(Drain(reinterpret_cast<HWND>(-1), WM_USER + 4, WM_USER + 4), (std::vector<UINT>{WM_USER + 4, WM_QUIT}));
}

TEST_F(Messages, AWorkersSendIsHandledInGetMessageNotInSleep)
{
    HWND window = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    std::atomic<bool> handled{false};
    // Answers only WM_USER + 5, with 7, which becomes the worker's SendMessageW result.
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER + 5)
            return std::nullopt;
        handled = true;
        return 7;
    };
    std::atomic<LRESULT> answer{0};
    std::thread worker([&] {
        // Blocks until this thread takes the send; only then does the worker post WM_USER + 6.
        answer = SendMessageW(window, WM_USER + 5, 0, 0);
        PostMessageW(window, WM_USER + 6, 0, 0);
    });
    Sleep(100);
    EXPECT_FALSE(handled) << "a sleeping thread takes no sent message";
    MSG msg;
    // GetMessageW handles the pending send first and then returns what the worker posted after it.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 6));
    EXPECT_TRUE(handled);
    // Joined only after the send is handled; joining earlier would wait on a send that nobody
    // takes.
    worker.join();
    EXPECT_EQ(answer, 7);
}

TEST_F(Messages, MsgWaitJoinsAWorkerThatSendsToTheUiThread)
{
    HWND window = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    struct Work {
        HWND window;
        int sent = 0;
    } work{window};
    // The captureless lambda converts to a thread procedure and gets &work as its parameter; work
    // must outlive the thread, which the wait below ensures.
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* w = static_cast<Work*>(p);
            for (int i = 0; i < 3; ++i)
                w->sent += static_cast<int>(SendMessageW(w->window, WM_USER + 7, 0, 0));
            return 0;
        },
        &work, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Set after the thread starts: its sends wait until this thread pumps, and that happens only
    // in the loop below.
    log.answer = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return message == WM_USER + 7 ? std::optional<LRESULT>(1) : std::nullopt;
    };
    DWORD result;
    // WAIT_OBJECT_0 + 1 means input for this thread, here the worker's sends, which
    // ProcessPendingMessages handles. WAIT_OBJECT_0 means the thread ended. A 10 s timeout also
    // ends the loop and fails the check.
    while ((result = MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_ALLINPUT)) == WAIT_OBJECT_0 + 1)
        ProcessPendingMessages();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    // Three sends, each answered 1.
    EXPECT_EQ(work.sent, 3);
    EXPECT_EQ(log.Entries(window, WM_USER + 7).size(), 3u);
    CloseHandle(thread);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, TRUE, 0, QS_ALLINPUT), WAIT_FAILED);
}

TEST_F(Messages, PostThreadMessageEndsAWorkersLoop)
{
    // Set once the worker has its id and its queue, so the posts below find a queue to land in.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> id{0};
    int got = 0;
    WPARAM code = 0;
    std::thread worker([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
        id = GetCurrentThreadId();
        SetEvent(ready);
        // GetMessageW returns 0 on WM_QUIT, so only the WM_USER message is counted, and msg keeps
        // the quit message with its code.
        while (GetMessageW(&msg, nullptr, 0, 0))
            ++got;
        code = msg.wParam;
    });
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER, 0, 0));
    EXPECT_TRUE(PostThreadMessageW(id, WM_QUIT, 3, 0));
    worker.join();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(code, 3u);
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0)) << "the thread has ended";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    CloseHandle(ready);
}

TEST_F(Messages, SendingToAThreadThatEndsOrDoesNotAnswer)
{
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    // Starts a thread that creates a window it owns, signals made, then waits on release for
    // linger ms and ends. window is written by that thread and read here only after made is set.
    auto owner = [&](DWORD linger) {
        return std::thread([&, linger] {
            window =
                CreateWindowExW(0, WindowLog::kClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            SetEvent(made);
            WaitForSingleObject(release, linger);
            // Ends without taking any message: its window goes with it.
        });
    };

    // The owner ends while the sender waits: the send is answered 0.
    std::thread first = owner(100);
    ASSERT_EQ(WaitForSingleObject(made, 10000), WAIT_OBJECT_0);
    // Blocks until the owner ends after 100 ms; release is never set for the first owner.
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
    first.join();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0) << "after the end";

    // An owner that takes no messages: the time-out ends the wait.
    ResetEvent(made);
    // made is manual-reset and was still set by the first owner, hence the reset; without it the
    // wait below would return before the second window exists.
    std::thread second = owner(INFINITE);
    ASSERT_EQ(WaitForSingleObject(made, 10000), WAIT_OBJECT_0);
    DWORD_PTR result = 99;
    SetLastError(0);
    // The 50 ms limit ends the wait; result keeps the 99 set above because no reply came.
    EXPECT_EQ(SendMessageTimeoutW(window, WM_USER, 0, 0, SMTO_NORMAL, 50, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 99u);
    // Lets the second owner end so the join does not wait forever.
    SetEvent(release);
    second.join();
    CloseHandle(made);
    CloseHandle(release);
}

TEST_F(Messages, AWindowThatGoesTakesItsQueuedMessagesAlong)
{
    HWND window = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    HWND other = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostMessageW(other, WM_USER + 2, 0, 0);
    PostMessageW(window, WM_USER + 3, 0, 0);
    // Destroying window drops its two queued posts; other's stays.
    DestroyWindow(window);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_USER + 2}));

    // Destroyed inside its own handler, in a message sent to itself.
    HWND self = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    // WM_USER + 4 sends WM_USER + 5 to the same window, whose handler destroys it and answers 10,
    // so the outer send returns 11. WM_DESTROY, sent during that destruction, sends WM_USER + 6.
    log.answer = [&](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 4)
            return SendMessageW(w, WM_USER + 5, 0, 0) + 1;
        if (message == WM_USER + 5) {
            DestroyWindow(w);
            return 10;
        }
        if (message == WM_DESTROY)
            SendMessageW(w, WM_USER + 6, 0, 0);  // still reachable while it goes
        return std::nullopt;
    };
    // Posted before the destruction and never delivered, as the log check below shows.
    PostMessageW(self, WM_USER + 7, 0, 0);
    EXPECT_EQ(SendMessageW(self, WM_USER + 4, 0, 0), 11);
    EXPECT_FALSE(IsWindow(self));
    EXPECT_EQ(log.Only(self, {WM_USER + 6, WM_USER + 7, WM_NCDESTROY}), (std::vector<UINT>{WM_USER + 6, WM_NCDESTROY}));
    EXPECT_EQ(Drain(), std::vector<UINT>{});
    EXPECT_FALSE(PostMessageW(self, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Messages, WorkersKeepSendingWhileTheWindowGoes)
{
    HWND window = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    int handled = 0;
    // Runs only on this thread. The 50th WM_USER destroys the window while other workers' sends
    // still wait.
    log.answer = [&](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER)
            return std::nullopt;
        if (++handled == 50)
            DestroyWindow(w);  // inside its own handler, with other sends waiting
        return 1;
    };
    constexpr int kWorkers = 4;
    constexpr int kSends = 100;
    std::atomic<int> done{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> workers;
    // 4 workers of 100 sends make 400 sends; only the first 50 are handled and answered 1, the
    // rest get 0, so answered ends at 50.
    for (int i = 0; i < kWorkers; ++i) {
        workers.emplace_back([&] {
            for (int n = 0; n < kSends; ++n)
                answered += static_cast<int>(SendMessageW(window, WM_USER, 0, 0));
            ++done;
        });
    }
    // Pumps the sends until every worker is done, waiting up to 10 ms for input each round, with a
    // 20 s limit so a hang fails instead of blocking.
    const ULONGLONG limit = GetTickCount64() + 20000;
    while (done < kWorkers && GetTickCount64() < limit) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        ProcessPendingMessages();
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(handled, 50);
    EXPECT_EQ(answered, 50) << "sends after the window went are answered 0";
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Messages, TimersRunOnTheLayersClock)
{
    VirtualClock clock;
    // With the virtual clock installed, time moves only through Advance, so each timer is due
    // exactly when the test says.
    clock.Install();
    HWND window = log.Create(WS_POPUP, RECT{0, 0, 50, 50});
    EXPECT_EQ(SetTimer(window, 1, 100, nullptr), 1u);
    clock.Advance(99);
    EXPECT_EQ(Drain(), std::vector<UINT>{});
    clock.Advance(1);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_TIMER}));
    // Set again: the new period counts from now.
    SetTimer(window, 1, 300, nullptr);
    // Counted from the reset: 100 of the 300 ms pass with nothing.
    clock.Advance(100);
    EXPECT_EQ(Drain(), std::vector<UINT>{});
    clock.Advance(200);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_TIMER}));
    // A late timer gives one message.
    clock.Advance(1000);
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_TIMER}));
    EXPECT_TRUE(KillTimer(window, 1));
    // The first kill removed the timer, so a second one has nothing to kill.
    EXPECT_FALSE(KillTimer(window, 1));
    clock.Advance(1000);
    EXPECT_EQ(Drain(), std::vector<UINT>{});

    // Timer procedures, of a window and of the thread.
    g_timerCalls = 0;
    SetTimer(window, 2, 50, CountingTimer);
    // A null window makes a thread timer; the layer picks its id.
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 50, CountingTimer);
    EXPECT_NE(threadTimer, 0u);
    clock.Advance(50);
    // Both timers post WM_TIMER, and dispatching calls CountingTimer for each instead of a window
    // procedure.
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_TIMER, WM_TIMER}));
    EXPECT_EQ(g_timerCalls, 2);
    // The three are id 1's earlier messages: at 100 ms, after the 300 ms reset, and the late one.
    EXPECT_EQ(log.Entries(window, WM_TIMER).size(), 3u) << "procedure timers do not reach the window";
    KillTimer(nullptr, threadTimer);
    // A forged WM_TIMER naming a procedure that is no timer's runs nothing.
    MSG forged{nullptr, WM_TIMER, 77, reinterpret_cast<LPARAM>(CountingTimer), 0, {}};
    DispatchMessageW(&forged);
    EXPECT_EQ(g_timerCalls, 2);

    // A timer belongs to its window's thread.
    std::thread([&] {
        // Runs on another thread, which does not own window.
        SetLastError(0);
        EXPECT_EQ(SetTimer(window, 3, 10, nullptr), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }).join();
}

TEST_F(Messages, NestedLoops)
{
    HWND window = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    Drain();
    // WM_QUIT inside a nested loop ends it, and it is posted again for the outer one.
    int nested = 0;
    // The WM_USER handler runs its own GetMessageW loop; that loop takes WM_USER + 1, ends at
    // WM_QUIT, and posts the quit again with the same code for the outer loop.
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_USER)
            return std::nullopt;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            ++nested;
            DispatchMessageW(&msg);
        }
        PostQuitMessage(static_cast<int>(msg.wParam));
        return 0;
    };
    PostMessageW(window, WM_USER, 0, 0);
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostQuitMessage(5);
    MSG msg;
    // Takes WM_USER, posted first; dispatching it runs the nested loop.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
    EXPECT_EQ(nested, 1);
    // The reposted quit ends the outer loop with the 5 given to PostQuitMessage.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
    log.answer = nullptr;

    // A button-down peeked without removal stays for the next loop, and is
    // turned into its message once.
    InjectMouseMove(20, 20);
    // Takes the move so the cursor sits at 20,20 before the button events.
    Drain();
    log.Clear();
    InjectMouseButton(MouseButton::Left, true);
    InjectMouseButton(MouseButton::Left, false);
    // Two peeks without removal turn the raw button-down into WM_LBUTTONDOWN once, which the
    // single WM_NCHITTEST shows.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    EXPECT_EQ(log.Only(window, {WM_NCHITTEST}).size(), 1u);
    // The button-down left by the peeks is what GetMessageW returns; the window is at 0,0, so its
    // client point equals the injected one.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(msg.lParam, MAKELPARAM(20, 20));
}

namespace {

// Read by the hooks themselves to pass each call on.
HHOOK g_first = nullptr;
HHOOK g_second = nullptr;
int g_firstCalls = 0;
int g_secondCalls = 0;

LRESULT CALLBACK SecondHook(int code, WPARAM wParam, LPARAM lParam)
{
    ++g_secondCalls;
    return CallNextHookEx(g_second, code, wParam, lParam);
}

// Runs first (it is the latest), unhooks itself and still passes the call on.
LRESULT CALLBACK SelfRemovingHook(int code, WPARAM wParam, LPARAM lParam)
{
    ++g_firstCalls;
    // The first unhook succeeds; a second of the same handle fails because it is gone.
    EXPECT_TRUE(UnhookWindowsHookEx(g_first));
    EXPECT_FALSE(UnhookWindowsHookEx(g_first));
    return CallNextHookEx(g_first, code, wParam, lParam);
}

}  // namespace

TEST_F(Messages, HooksThatUnhookThemselves)
{
    g_firstCalls = 0;
    g_secondCalls = 0;
    // Installed first, so it runs after the later hook.
    g_second = SetWindowsHookExW(WH_CBT, SecondHook, nullptr, GetCurrentThreadId());
    g_first = SetWindowsHookExW(WH_CBT, SelfRemovingHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_first, nullptr);
    EXPECT_EQ(SetWindowsHookExW(WH_CBT, SecondHook, nullptr, 12345), nullptr) << "hooks are per thread";
    EXPECT_EQ(SetWindowsHookExW(99, SecondHook, nullptr, GetCurrentThreadId()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_FILTER));
    log.Create(WS_POPUP, RECT{0, 0, 10, 10});
    log.Create(WS_POPUP, RECT{0, 0, 10, 10});
    // First window: SelfRemovingHook runs, unhooks itself and passes on to SecondHook. Second
    // window: only SecondHook runs. That gives 1 and 2 with one CBT call per creation.
    EXPECT_EQ(g_firstCalls, 1);
    EXPECT_EQ(g_secondCalls, 2);
    // Removes the remaining hook so it sees no later windows.
    EXPECT_TRUE(UnhookWindowsHookEx(g_second));
}

TEST_F(Messages, RegisteredMessagesAndTheLastMessageRecord)
{
    UINT a = RegisterWindowMessageW(L"WM_SKINKIT_UPDATESTATE");
    // Registered ids start at 0xC000, above the fixed message ids.
    EXPECT_GE(a, 0xC000u);
    // Names match without regard to case.
    EXPECT_EQ(RegisterWindowMessageW(L"wm_skinkit_updatestate"), a);
    UINT b = 0;
    // Registered on another thread, the id is still the one every thread gets.
    std::thread([&] { b = RegisterWindowMessageW(L"WM_SKINKIT_QUERYSTATE"); }).join();
    EXPECT_NE(b, a);
    EXPECT_EQ(RegisterWindowMessageW(L"WM_SKINKIT_QUERYSTATE"), b) << "the same in every thread";
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);

    HWND window = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    Drain();
    InjectMouseMove(30, 40);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, window);
    // GetMessagePos packs x in the low word and y in the high word, in screen coordinates.
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(30, 40)));
    EXPECT_EQ(GetMessageTime(), static_cast<LONG>(msg.time));
}
