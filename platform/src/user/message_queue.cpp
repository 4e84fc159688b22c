// Sending and posting, the threads' queues and the message loop, and
// calling window procedures; hooks are in hooks.cpp, timers in timers.cpp.
#include <algorithm>
#include <utility>

#include "win/clock.h"
#include "win/error.h"
#include "win/thread.h"
#include "window_manager.h"

namespace tessel::platform::user {

// CallProcedure routes procedures that IsAnsiProcedure marks through this function.
LRESULT CallAnsiProcedure(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

// Posted messages a queue holds at most; more fail as the original's do.
constexpr size_t kMaxPosted = 10000;

// A 0,0 pair means no range filter. Otherwise the range is inclusive, so 0x100 to 0x108 lets
// WM_KEYDOWN through, and a min above its max lets nothing through.
bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

// A null filter accepts everything. Minus one accepts only thread messages with no window. Any
// other filter accepts that window and its children.
bool ForWindow(HWND target, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return target == nullptr;
    return target == filter || IsChild(filter, target);
}

// A 64-bit tick, so deadlines do not wrap the way the 32-bit count does after about 49.7 days.
ULONGLONG Now()
{
    return GetTickCount64();
}

// The earliest time the queue must be looked at again for its timers, caret
// and hover; ~0 for none.
ULONGLONG NextDue(const ThreadQueue& queue)
{
    WmGuard guard(WmLock());
    ULONGLONG due = ~0ull;
    for (const Timer& timer : queue.timers)
        due = std::min(due, timer.due);
    if (queue.caret.window && queue.caret.hideCount == 0)
        due = std::min(due, queue.caret.nextBlink);
    const InputState& input = Input();
    // A hover deadline counts only when the tracked window belongs to this queue's thread; a
    // hoverDue of zero means no hover is pending.
    if (input.tracked && input.hoverDue) {
        std::shared_ptr<Window> tracked = FindWindowLocked(input.tracked);
        if (tracked && tracked->threadId == queue.threadId)
            due = std::min(due, input.hoverDue);
    }
    return due;
}

// True when any timer for the filter's windows is due; the message range is not checked here.
bool TimerDue(const ThreadQueue& queue, HWND filter)
{
    WmGuard guard(WmLock());
    ULONGLONG now = Now();
    return std::any_of(queue.timers.begin(), queue.timers.end(),
                       [&](const Timer& t) { return t.due <= now && ForWindow(t.window, filter); });
}

// What the queue holds now, as QS_ bits.
DWORD Holds(const ThreadQueue& queue)
{
    DWORD bits = 0;
    {
        WmGuard guard(WmLock());
        // A pending quit counts as posted, so waits wake for it.
        if (!queue.posted.empty() || queue.quit)
            bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        if (!queue.input.empty())
            bits |= QS_INPUT;
        if (!queue.incoming.empty())
            bits |= QS_SENDMESSAGE;
    }
    // The paint and timer checks run after the lock is released, and TimerDue takes the lock again
    // itself.
    if (FindPaintWindow(queue.threadId, nullptr))
        bits |= QS_PAINT;
    if (TimerDue(queue, nullptr))
        bits |= QS_TIMER;
    return bits;
}

// Saves the time and cursor position of the message just taken, for GetMessageTime and
// GetMessagePos.
void Remember(ThreadQueue& queue, const MSG& msg)
{
    WmGuard guard(WmLock());
    queue.lastTime = msg.time;
    queue.lastPos = msg.pt;
}

// Keeps the thread's key state in step with the input messages it takes.
void TrackKeys(ThreadQueue& queue, const MSG& msg)
{
    WmGuard guard(WmLock());
    // Bit 0x80 means down, and bit 1 flips only on an up-to-down change, so autorepeat leaves it
    // alone. For example, 0x00 goes to 0x81 when pressed, 0x01 when released, and 0x80 when
    // pressed again.
    auto set = [&](int key, bool down) {
        BYTE& state = queue.keys[static_cast<size_t>(key)];
        if (down && !(state & 0x80))
            state ^= 1;
        state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
    };
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        // The low byte of wParam is the virtual key.
        int key = static_cast<int>(msg.wParam & 0xFF);
        set(key, down);
        // A left or right modifier also updates its generic key, VK_SHIFT, VK_CONTROL or VK_MENU.
        if (key == VK_LSHIFT || key == VK_RSHIFT)
            set(VK_SHIFT, down);
        if (key == VK_LCONTROL || key == VK_RCONTROL)
            set(VK_CONTROL, down);
        if (key == VK_LMENU || key == VK_RMENU)
            set(VK_MENU, down);
        break;
    }
    default:
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            // The buttons as the mouse message says, the shift keys as the keyboard state.
            set(VK_LBUTTON, (msg.wParam & MK_LBUTTON) != 0);
            set(VK_RBUTTON, (msg.wParam & MK_RBUTTON) != 0);
            set(VK_MBUTTON, (msg.wParam & MK_MBUTTON) != 0);
        }
        break;
    }
}

// Covers both client and non-client mouse messages; only these go through WH_MOUSE hooks.
bool MouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// Takes the next message the filter lets through; false when none waits.
bool TakeMessage(ThreadQueue& queue, MSG* msg, HWND filter, UINT filterMin, UINT filterMax, UINT flags)
{
    const bool remove = flags & PM_REMOVE;
    // Sent messages are answered first, so cross-thread senders are served even when nothing is
    // taken. After them come posted messages, input, quit, paint and finally timers.
    ReceiveSentMessages(queue);
    BlinkCaret(queue);
    CheckHover(queue);
    {
        WmGuard guard(WmLock());
        for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
            // A posted WM_QUIT passes any range filter. Posted messages are taken first-come,
            // first-served.
            if ((it->message == WM_QUIT || InRange(it->message, filterMin, filterMax)) && ForWindow(it->hwnd, filter)) {
                *msg = *it;
                if (remove)
                    queue.posted.erase(it);
                return true;
            }
        }
    }
    // Input, in order; each event is turned into its message once.
    for (size_t i = 0;; ++i) {
        // Each event is copied out under the lock, and the lock is released while CookInput and
        // the hooks run. That is why the size is checked again before each write.
        InputEvent event;
        {
            WmGuard guard(WmLock());
            if (i >= queue.input.size())
                break;
            event = queue.input[i];
        }
        if (!event.cooked) {
            bool keep = CookInput(event);
            WmGuard guard(WmLock());
            if (i >= queue.input.size())
                break;
            if (!keep) {
                queue.input.erase(queue.input.begin() + static_cast<ptrdiff_t>(i));
                // When i is 0 this wraps the unsigned index, and ++i brings it back to 0, which is
                // well defined.
                --i;
                continue;
            }
            // Marking the event cooked means a peek without PM_REMOVE does not cook it a second
            // time.
            event.cooked = true;
            queue.input[i] = event;
        }
        // Events the filter skips stay in place, in order, for a later call.
        if (!InRange(event.msg.message, filterMin, filterMax) || !ForWindow(event.msg.hwnd, filter))
            continue;
        if (MouseMessage(event.msg.message)) {
            MOUSEHOOKSTRUCT hook{event.pt, event.msg.hwnd, static_cast<UINT>(event.hit), 0};
            LRESULT drop = 0;
            // Hooks see HC_NOREMOVE for a peek that leaves the message. A hook that asks to drop
            // the event removes it from the queue.
            if (RunHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, event.msg.message, reinterpret_cast<LPARAM>(&hook),
                         &drop) &&
                drop) {
                WmGuard guard(WmLock());
                if (i < queue.input.size())
                    queue.input.erase(queue.input.begin() + static_cast<ptrdiff_t>(i));
                --i;
                continue;
            }
        }
        *msg = event.msg;
        if (remove) {
            {
                WmGuard guard(WmLock());
                if (i < queue.input.size())
                    queue.input.erase(queue.input.begin() + static_cast<ptrdiff_t>(i));
            }
            // Key state changes only when the message is removed, so peeking never moves it.
            TrackKeys(queue, *msg);
        }
        return true;
    }
    {
        WmGuard guard(WmLock());
        // The quit flag ignores the range but is given only when the window filter allows thread
        // messages, that is, a null filter or minus one. It is cleared only when removed.
        if (queue.quit && ForWindow(nullptr, filter)) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), Input().cursor};
            if (remove)
                queue.quit = false;
            return true;
        }
    }
    // Nothing is removed for WM_PAINT; the message is made again on each call until
    // FindPaintWindow finds no window left to paint.
    if (InRange(WM_PAINT, filterMin, filterMax)) {
        if (HWND paint = FindPaintWindow(queue.threadId, filter)) {
            WmGuard guard(WmLock());
            *msg = MSG{paint, WM_PAINT, 0, 0, GetTickCount(), Input().cursor};
            return true;
        }
    }
    {
        WmGuard guard(WmLock());
        ULONGLONG now = Now();
        Timer* due = nullptr;
        // The earliest due timer among those the filters allow wins. lParam carries its procedure,
        // which DispatchMessageW checks.
        for (Timer& timer : queue.timers) {
            UINT message = timer.system ? WM_SYSTIMER : WM_TIMER;
            if (timer.due <= now && InRange(message, filterMin, filterMax) && ForWindow(timer.window, filter) &&
                (!due || timer.due < due->due))
                due = &timer;
        }
        if (due) {
            *msg = MSG{due->window,    due->system ? WM_SYSTIMER : WM_TIMER,
                       due->id,        reinterpret_cast<LPARAM>(due->procedure),
                       GetTickCount(), Input().cursor};
            if (remove)
                due->due = now + due->period;  // a late timer gives one message
            return true;
        }
    }
    return false;
}

// Runs the next test step when there is one.
bool RunIdleStep(ThreadQueue& queue)
{
    // The step is moved out and run after the lock is released, so it can post, send or add more
    // steps.
    std::function<void()> step;
    {
        WmGuard guard(WmLock());
        if (queue.idleSteps.empty())
            return false;
        step = std::move(queue.idleSteps.front());
        queue.idleSteps.pop_front();
    }
    step();
    return true;
}

// SendMessage to a window of another thread; false when it timed out.
bool SendToThread(const Window& window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout, LRESULT* result)
{
    *result = 0;
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    sent->msg = MSG{window.handle, message, wParam, lParam, GetTickCount(), POINT{}};
    std::shared_ptr<ThreadQueue> target;
    {
        WmGuard guard(WmLock());
        target = QueueOfLocked(window.threadId);
        // A target thread that is gone answers 0 at once and counts as success.
        if (!target || !target->alive)
            return true;  // the thread has ended: answered 0
        target->incoming.push_back(sent);
    }
    target->Wake(QS_SENDMESSAGE);
    const ULONGLONG deadline = timeout == INFINITE ? ~0ull : Now() + timeout;
    for (;;) {
        // While waiting, this thread answers sends made to it, so two threads sending to each
        // other do not block forever.
        queue->Arm(QS_SENDMESSAGE);
        ReceiveSentMessages(*queue);
        if (sent->Answered())
            break;
        ULONGLONG now = Now();
        if (now >= deadline) {
            WmGuard guard(WmLock());
            auto& pending = target->incoming;
            // On timeout the message is withdrawn so it is never delivered late. If the target has
            // already taken it, nothing is removed and its answer is ignored.
            pending.erase(std::remove(pending.begin(), pending.end(), sent), pending.end());
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        // The wait is clamped to 0x7FFFFFFF milliseconds; 5000 milliseconds left waits 5000.
        DWORD wait = deadline == ~0ull ? INFINITE : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 0x7FFFFFFF));
        Waitable* objects[] = {sent.get(), queue.get()};
        WaitForHandlesAndObjects(0, nullptr, objects, 2, wait);
    }
    *result = sent->result;
    return true;
}

}  // namespace

// A null procedure answers 0. ANSI procedures go through the converting call.
LRESULT CallProcedure(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure)
        return 0;
    if (IsAnsiProcedure(procedure))
        return CallAnsiProcedure(procedure, window, message, wParam, lParam);
    return procedure(window, message, wParam, lParam);
}

// The procedure is read under the lock and called after it is released, so it may send, post or
// destroy windows. An unknown handle answers 0.
LRESULT SendDirect(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        procedure = window->proc;
    }
    return CallProcedure(procedure, handle, message, wParam, lParam);
}

// Sends are handled one at a time in arrival order, and each answer wakes its sender. Any sends
// that arrive meanwhile are handled in the same call.
void ReceiveSentMessages(ThreadQueue& queue)
{
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            WmGuard guard(WmLock());
            if (queue.incoming.empty())
                return;
            sent = queue.incoming.front();
            queue.incoming.pop_front();
        }
        const MSG& m = sent->msg;
        sent->Answer(SendDirect(m.hwnd, m.message, m.wParam, m.lParam));
    }
}

DWORD WaitForQueue(ThreadQueue& queue, DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD mask)
{
    // A test step run here counts as queue activity, so the caller rechecks the queue.
    if (RunIdleStep(queue))
        return WAIT_OBJECT_0 + count;
    ShowScreenDrawing();
    DWORD wait = milliseconds;
    bool timerLimited = false;
    // When timers are wanted, the wait is cut to the next due time. For example, a timer due in 30
    // ms under an INFINITE timeout waits 30 ms, and that timeout is reported as the queue being
    // ready.
    if (mask & QS_TIMER) {
        ULONGLONG due = NextDue(queue);
        if (due != ~0ull) {
            ULONGLONG now = Now();
            DWORD untilDue = due <= now ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(due - now, 0x7FFFFFFF));
            if (milliseconds == INFINITE || untilDue < milliseconds) {
                wait = untilDue;
                timerLimited = true;
            }
        }
    }
    Waitable* objects[] = {&queue};
    queue.waiting = true;
    DWORD result = WaitForHandlesAndObjects(count, handles, objects, 1, wait);
    queue.waiting = false;
    if (result == WAIT_TIMEOUT && timerLimited)
        return WAIT_OBJECT_0 + count;
    return result;
}

void ForgetWindowInQueues(HWND window)
{
    // This uses the Locked lookups, so the caller must already hold WmLock. It drops the window's
    // posted messages, input, timers and caret.
    std::shared_ptr<Window> w = FindWindowLocked(window);
    if (!w)
        return;
    std::shared_ptr<ThreadQueue> queue = QueueOfLocked(w->threadId);
    if (!queue)
        return;
    auto& posted = queue->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == window; }),
                 posted.end());
    auto& input = queue->input;
    input.erase(std::remove_if(input.begin(), input.end(),
                               [&](const InputEvent& e) { return e.window == window || e.msg.hwnd == window; }),
                input.end());
    auto& timers = queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window; }),
                 timers.end());
    if (queue->caret.window == window)
        queue->caret = Caret{};
}

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

// A window on this thread is called directly. Any other window waits for its thread without a
// limit. An unknown handle answers 0.
LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Window> window = FindWindowObject(handle);
    if (!window)
        return 0;
    if (window->threadId == GetCurrentThreadId())
        return SendDirect(handle, message, wParam, lParam);
    LRESULT result = 0;
    SendToThread(*window, message, wParam, lParam, INFINITE, &result);
    return result;
}

// The flags are ignored. The result is 0 for an unknown window or a timeout, which sets
// ERROR_TIMEOUT. A window on this thread is called directly, so the timeout does not apply to it.
LRESULT SendMessageTimeoutW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            PDWORD_PTR result)
{
    std::shared_ptr<Window> window = FindWindowObject(handle);
    if (!window)
        return 0;
    LRESULT answer = 0;
    if (window->threadId == GetCurrentThreadId())
        answer = SendDirect(handle, message, wParam, lParam);
    else if (!SendToThread(*window, message, wParam, lParam, timeout, &answer))
        return 0;
    if (result)
        *result = static_cast<DWORD_PTR>(answer);
    return 1;
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null handle posts a thread message to the caller's own thread.
    if (!handle)
        return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    std::shared_ptr<ThreadQueue> queue;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        queue = QueueOfLocked(window->threadId);
        if (!queue || !queue->alive) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A queue already holding kMaxPosted messages refuses more with ERROR_NOT_ENOUGH_MEMORY.
        if (queue->posted.size() >= kMaxPosted) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        queue->posted.push_back(MSG{handle, message, wParam, lParam, GetTickCount(), Input().cursor});
    }
    queue->Wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (threadId == GetCurrentThreadId())
        CurrentQueue();
    std::shared_ptr<ThreadQueue> queue;
    {
        WmGuard guard(WmLock());
        queue = QueueOfLocked(threadId);
        if (!queue || !queue->alive) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        if (queue->posted.size() >= kMaxPosted) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        queue->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), Input().cursor});
    }
    queue->Wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    return TRUE;
}

// Quit is a flag, not a posted message, so TakeMessage gives it only after posted and input
// messages. A second call replaces the exit code.
void PostQuitMessage(int exitCode)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    {
        WmGuard guard(WmLock());
        queue->quit = true;
        queue->quitCode = exitCode;
    }
    queue->Wake(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Returns -1 for a window filter that names no window. It returns FALSE only for WM_QUIT, and
    // otherwise waits until a message passes the filter.
    if (window && window != reinterpret_cast<HWND>(-1) && !FindWindowObject(window))
        return -1;
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    for (;;) {
        queue->Arm(QS_ALLINPUT);
        if (TakeMessage(*queue, msg, window, filterMin, filterMax, PM_REMOVE)) {
            Remember(*queue, *msg);
            return msg->message != WM_QUIT;
        }
        WaitForQueue(*queue, 0, nullptr, INFINITE, QS_ALLINPUT);
    }
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    // Does not wait. The last time and position are recorded even when the message is left in the
    // queue.
    if (!TakeMessage(*queue, msg, window, filterMin, filterMax, removeFlags))
        return FALSE;
    Remember(*queue, *msg);
    return TRUE;
}

BOOL WaitMessage()
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    for (;;) {
        queue->Arm(QS_ALLINPUT);
        ReceiveSentMessages(*queue);
        BlinkCaret(*queue);
        CheckHover(*queue);
        // Returns once the queue holds anything other than sends, because sends were already
        // answered above, or once a test step has run.
        if (Holds(*queue) & ~QS_SENDMESSAGE)
            return TRUE;
        if (RunIdleStep(*queue))
            return TRUE;
        WaitForQueue(*queue, 0, nullptr, INFINITE, QS_ALLINPUT);
    }
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if ((msg->message == WM_TIMER || msg->message == WM_SYSTIMER) && msg->lParam) {
        // Only a procedure of one of the thread's timers is called.
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        std::shared_ptr<ThreadQueue> queue = CurrentQueue();
        bool known;
        {
            WmGuard guard(WmLock());
            known = std::any_of(queue->timers.begin(), queue->timers.end(), [&](const Timer& t) {
                return t.window == msg->hwnd && t.id == msg->wParam && t.procedure == procedure;
            });
        }
        if (known)
            procedure(msg->hwnd, msg->message, msg->wParam, GetTickCount());
        return 0;
    }
    // Thread messages and WM_SYSTIMER messages without a procedure never reach a window procedure.
    if (!msg->hwnd || msg->message == WM_SYSTIMER)
        return 0;
    std::shared_ptr<Window> window = FindWindowObject(msg->hwnd);
    if (!window)
        return 0;
    // Dispatching to another thread's window is refused with ERROR_ACCESS_DENIED.
    if (window->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return SendDirect(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime()
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    return static_cast<LONG>(queue->lastTime);
}

DWORD GetMessagePos()
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    // x is packed into the low word and y into the high word, each cut to 16 bits.
    return static_cast<DWORD>(MAKELONG(queue->lastPos.x, queue->lastPos.y));
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WmGuard guard(WmLock());
    // The number comes from the atom table, so the same name always gets the same value.
    return AddAtom(name);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    // waitAll is not supported, and a non-zero count needs a handle array.
    if (waitAll || count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    const ULONGLONG deadline = milliseconds == INFINITE ? ~0ull : Now() + milliseconds;
    for (;;) {
        // Sends are always armed and answered while waiting, but they alone never end the wait,
        // because they are masked out below.
        queue->Arm(wakeMask | QS_SENDMESSAGE);
        ReceiveSentMessages(*queue);
        if (count) {
            // The handles are polled before the queue, so a signalled handle wins and its index is
            // returned.
            DWORD ready = WaitForMultipleObjects(count, handles, FALSE, 0);
            if (ready != WAIT_TIMEOUT)
                return ready;
        }
        if (Holds(*queue) & wakeMask & ~QS_SENDMESSAGE)
            return WAIT_OBJECT_0 + count;
        ULONGLONG now = Now();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        DWORD wait = deadline == ~0ull ? INFINITE : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 0x7FFFFFFF));
        DWORD result = WaitForQueue(*queue, count, handles, wait, wakeMask);
        // A handle index, WAIT_FAILED or an abandoned index is returned at once. A queue wake or
        // timeout loops back to recheck the queue and the deadline.
        if (result < WAIT_OBJECT_0 + count || result == WAIT_FAILED)
            return result;
        if ((result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + count))
            return result;
    }
}

// Goes through CallProcedure, so a null procedure answers 0 and ANSI procedures are converted.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallProcedure(procedure, window, message, wParam, lParam);
}
