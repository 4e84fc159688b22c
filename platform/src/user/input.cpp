// Input: injection into the threads' queues, turning it into mouse and key
// messages, mouse tracking, cursors, key translation and the recorded
// message beeps; capture, focus and activation are in focus.cpp, the caret
// in caret.cpp.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "icon_internal.h"
#include "tessel/ui.h"
#include "win/clock.h"
#include "win/error.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// Window in milliseconds for a second press to count as a double click; CookInput compares event
// times against it and GetDoubleClickTime reports it.
constexpr UINT kDoubleClickTime = 500;
// Hover delay in milliseconds used when TrackMouseEvent is passed HOVER_DEFAULT.
constexpr UINT kHoverDefault = 400;
// Side of the box the cursor may wander in without restarting hover; StartHover puts kHoverSize /
// 2 on each side plus one, so a cursor at (100, 50) gives the box {98, 48, 103, 53}, whose right
// and bottom edges are exclusive.
constexpr int kHoverSize = 4;

// Beep types recorded by MessageBeep in call order, read by MessageBeeps and emptied by
// ClearMessageBeeps, all under WmLock.
struct InputExtras {
    std::vector<UINT> beeps;
};

InputExtras& Extras()
{
    // Allocated once and never deleted, so it stays valid until the process exits.
    static auto* extras = new InputExtras;
    return *extras;
}

bool IsDown(const std::array<BYTE, 256>& keys, int key)
{
    // Bit 0x80 marks the key as down; bit 1 is the toggle state that InjectKey flips.
    return keys[static_cast<size_t>(key)] & 0x80;
}

// Builds the MK_ flags that mouse messages carry from the three buttons, Shift and Control in a
// key table.
WPARAM KeyFlags(const std::array<BYTE, 256>& keys)
{
    WPARAM flags = 0;
    if (IsDown(keys, VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (IsDown(keys, VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (IsDown(keys, VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (IsDown(keys, VK_SHIFT))
        flags |= MK_SHIFT;
    if (IsDown(keys, VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

// Puts raw input into the queue of the window's thread.
void Queue(InputEvent event)
{
    std::shared_ptr<ThreadQueue> queue;
    // Wake bits: moves wake QS_MOUSEMOVE, key messages QS_KEY, and all other mouse input, wheel
    // included, QS_MOUSEBUTTON.
    DWORD bits = event.message == WM_MOUSEMOVE                                   ? QS_MOUSEMOVE
                 : (event.message >= WM_KEYFIRST && event.message <= WM_KEYLAST) ? QS_KEY
                                                                                 : QS_MOUSEBUTTON;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(event.window);
        if (!window)
            return;
        queue = QueueOfLocked(window->threadId);
        // An event for a missing window, or for a thread whose queue is gone or not alive, is
        // dropped without notice.
        if (!queue || !queue->alive)
            return;
        // Moves that nobody has taken yet give way to the latest one.
        if (event.message == WM_MOUSEMOVE && !queue->input.empty()) {
            InputEvent& last = queue->input.back();
            // A move that has already been cooked, or was aimed at another window, stays, and the
            // new move is appended after it.
            if (last.message == WM_MOUSEMOVE && !last.cooked && last.window == event.window) {
                last = event;
                return;
            }
        }
        queue->input.push_back(event);
    }
    // Woken after the lock is released, with the bits picked above.
    queue->Wake(bits);
}

// Whether the point lies in the window's area that tracking watches.
bool OverTrackedArea(const Window& window, POINT pt, DWORD flags)
{
    // Only the window that WindowAtPoint itself returns counts, so a point over another window
    // lying over it is outside the area.
    std::shared_ptr<Window> under = WindowAtPoint(pt);
    if (!under || under.get() != &window)
        return false;
    RECT client = ClientScreenRect(window);
    bool inClient = pt.x >= client.left && pt.x < client.right && pt.y >= client.top && pt.y < client.bottom;
    // Client edges are right- and bottom-exclusive; TME_NONCLIENT inverts the test so that
    // everything outside the client rectangle is watched.
    return (flags & TME_NONCLIENT) ? !inClient : inClient;
}

void StartHover(InputState& input)
{
    // An absolute tick; CheckHover treats a hoverDue of 0 as no hover pending.
    input.hoverDue = GetTickCount64() + input.hoverTime;
    input.hoverRect = RECT{input.cursor.x - kHoverSize / 2, input.cursor.y - kHoverSize / 2,
                           input.cursor.x + kHoverSize / 2 + 1, input.cursor.y + kHoverSize / 2 + 1};
}

// The cursor moved: the tracked window hears it left, or its hover starts again.
void FollowTracking()
{
    // The leave message is posted only after the lock is released.
    HWND leave = nullptr;
    UINT message = 0;
    {
        WmGuard guard(WmLock());
        InputState& input = Input();
        if (!input.tracked)
            return;
        std::shared_ptr<Window> tracked = FindWindowLocked(input.tracked);
        // If the tracked window has been destroyed, tracking ends with no message.
        if (!tracked) {
            input.tracked = nullptr;
            return;
        }
        // Leaving ends all tracking, hover included; a leave message goes out only when TME_LEAVE
        // was requested.
        if (!OverTrackedArea(*tracked, input.cursor, input.trackFlags)) {
            if (input.trackFlags & TME_LEAVE) {
                leave = input.tracked;
                message = (input.trackFlags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE;
            }
            input.tracked = nullptr;
            input.trackFlags = 0;
            input.hoverDue = 0;
        } else if ((input.trackFlags & TME_HOVER)) {
            const RECT& r = input.hoverRect;
            POINT p = input.cursor;
            if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
                StartHover(input);
        }
    }
    if (leave)
        PostMessageW(leave, message, 0, 0);
}

// A capture window takes all mouse input, wherever the point is.
HWND MouseTarget(POINT pt)
{
    InputState& input = Input();
    if (input.capture)
        return input.capture;
    std::shared_ptr<Window> window = WindowAtPoint(pt);
    return window ? window->handle : nullptr;
}

// The character a key types on a US keyboard; 0 for none.
wchar_t CharacterOf(int key, bool shift, bool capsLock, bool control)
{
    // With Control held, letters give control codes ('C' gives 3). Otherwise Shift and Caps Lock
    // cancel each other, so Shift with Caps Lock on types lowercase.
    if (key >= 'A' && key <= 'Z') {
        if (control)
            return static_cast<wchar_t>(key - 'A' + 1);
        return static_cast<wchar_t>((shift != capsLock) ? key : key - 'A' + 'a');
    }
    if (control)
        return key == VK_RETURN ? L'\n' : key == VK_BACK ? 0x7F : key == VK_ESCAPE ? 0x1B : 0;
    if (key >= '0' && key <= '9')
        return shift ? L")!@#$%^&*("[key - '0'] : static_cast<wchar_t>(key);
    // Numpad digits ignore Shift.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        return static_cast<wchar_t>(L'0' + key - VK_NUMPAD0);
    struct Pair {
        int key;
        wchar_t plain, shifted;
    };
    static const Pair pairs[] = {
        {VK_SPACE, L' ', L' '},     {VK_RETURN, L'\r', L'\r'},   {VK_TAB, L'\t', L'\t'},    {VK_BACK, L'\b', L'\b'},
        {VK_ESCAPE, 0x1B, 0x1B},    {VK_OEM_1, L';', L':'},      {VK_OEM_PLUS, L'=', L'+'}, {VK_OEM_COMMA, L',', L'<'},
        {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PERIOD, L'.', L'>'}, {VK_OEM_2, L'/', L'?'},    {VK_OEM_3, L'`', L'~'},
        {VK_OEM_4, L'[', L'{'},     {VK_OEM_5, L'\\', L'|'},     {VK_OEM_6, L']', L'}'},    {VK_OEM_7, L'\'', L'"'},
        {VK_MULTIPLY, L'*', L'*'},  {VK_ADD, L'+', L'+'},        {VK_SUBTRACT, L'-', L'-'}, {VK_DECIMAL, L'.', L'.'},
        {VK_DIVIDE, L'/', L'/'},
    };
    // Linear search of the table; a key that is not in it gives 0.
    for (const Pair& p : pairs) {
        if (p.key == key)
            return shift ? p.shifted : p.plain;
    }
    return 0;
}

// The key and Shift that type a character; false when none does.
bool KeyOf(wchar_t c, BYTE* key, bool* shift)
{
    // Tries key codes from 0 upward, first without and then with Shift, and the first match wins.
    // 'A' fails at 0x41 without Shift (that types 'a') and matches with Shift. Newline maps to
    // Return, which without Control types '\r'.
    for (int k = 0; k < 256; ++k) {
        if (k == VK_RETURN && c == L'\n') {
            *key = VK_RETURN;
            *shift = false;
            return true;
        }
        for (bool s : {false, true}) {
            // The numpad range up to VK_DIVIDE is skipped, so digits and '*', '+', '-', '.', '/'
            // come from the main keys.
            if (k >= VK_NUMPAD0 && k <= VK_DIVIDE)
                continue;
            if (CharacterOf(k, s, false, false) == c) {
                *key = static_cast<BYTE>(k);
                *shift = s;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Uses the queue's own key table rather than the global one.
WPARAM MouseKeyFlags(const ThreadQueue& queue)
{
    return KeyFlags(queue.keys);
}

// Turns a raw event into event.msg for the calling thread; false means the event is dropped.
// Events for windows on other threads are always dropped here.
bool CookInput(InputEvent& event)
{
    std::shared_ptr<Window> window = FindWindowObject(event.window);
    if (!window || window->threadId != GetCurrentThreadId())
        return false;
    HWND handle = event.window;
    if (event.message >= WM_KEYFIRST && event.message <= WM_KEYLAST) {
        // Key events pass through unchanged.
        event.msg = MSG{handle, event.message, event.wParam, event.lParam, event.time, event.pt};
        return true;
    }
    if (event.message == WM_MOUSEWHEEL) {
        // The wheel's wParam already holds the flags and delta; lParam becomes the screen point.
        event.msg = MSG{handle, event.message, event.wParam, MAKELPARAM(event.pt.x, event.pt.y), event.time, event.pt};
        return true;
    }
    HWND capture;
    {
        WmGuard guard(WmLock());
        // Capture is read under the lock, which is then released, because the SendDirect calls
        // below run window procedures.
        capture = Input().capture;
    }
    const UINT message = event.message;
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    LRESULT hit = HTCLIENT;
    // A captured window skips hit testing, activation and WM_SETCURSOR, and its events are treated
    // as client-area input.
    if (capture != handle) {
        hit = SendDirect(handle, WM_NCHITTEST, 0, MAKELPARAM(event.pt.x, event.pt.y));
        // A window that answers HTTRANSPARENT passes the input to the one beneath.
        for (int tries = 0; hit == HTTRANSPARENT && tries < 16; ++tries) {
            std::shared_ptr<Window> beneath;
            {
                WmGuard guard(WmLock());
                std::shared_ptr<Window> skipped = FindWindowLocked(handle);
                beneath = skipped ? WindowAtPoint(event.pt, skipped.get()) : nullptr;
            }
            if (!beneath || beneath->threadId != GetCurrentThreadId())
                return false;
            handle = beneath->handle;
            hit = SendDirect(handle, WM_NCHITTEST, 0, MAKELPARAM(event.pt.x, event.pt.y));
        }
        if (hit == HTTRANSPARENT)
            return false;
        bool eat = false;
        if (press) {
            std::shared_ptr<Window> top;
            HWND active;
            {
                WmGuard guard(WmLock());
                std::shared_ptr<Window> target = FindWindowLocked(handle);
                top = target ? TopLevelOf(*target) : nullptr;
                active = Input().active;
            }
            // Only a press on a top-level window that is not already active and lacks
            // WS_EX_NOACTIVATE asks WM_MOUSEACTIVATE.
            if (top && top->handle != active && !(top->exStyle & WS_EX_NOACTIVATE)) {
                LRESULT answer = SendDirect(handle, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                                            MAKELPARAM(hit, message));
                if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT)
                    Activate(top->handle, true);
                // The "eat" answers drop the press, after any activation has happened.
                eat = answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
            }
        }
        SendDirect(handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle), MAKELPARAM(hit, message));
        // Sent for every uncaptured mouse event, moves included. If the window was destroyed
        // during these sends, the event is dropped.
        if (eat || !IsWindow(handle))
            return false;
    }
    event.hit = hit;
    UINT result = message;
    // This guard holds the lock until the function returns.
    WmGuard guard(WmLock());
    std::shared_ptr<Window> target = FindWindowLocked(handle);
    if (!target)
        return false;
    InputState& input = Input();
    if (press) {
        // Two presses of a button within the double-click time and rectangle.
        POINT d{std::abs(event.pt.x - input.lastPressPoint.x), std::abs(event.pt.y - input.lastPressPoint.y)};
        // lastWasDouble keeps a third quick press from also being a double click: three presses
        // give down, double click, down. The point must lie within half the system double-click
        // size on each axis.
        bool twice = !input.lastWasDouble && input.lastPressWindow == handle && input.lastPressMessage == message &&
                     event.time - input.lastPressTime <= kDoubleClickTime &&
                     d.x <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 && d.y <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // Client-area double clicks need CS_DBLCLKS; non-client ones are always allowed. A refused
        // double click still records the press.
        bool allowed = hit != HTCLIENT || (target->cls->style & CS_DBLCLKS);
        if (twice && allowed) {
            // Each button's down, up and double-click messages are consecutive, so WM_RBUTTONDOWN
            // maps to WM_RBUTTONDBLCLK.
            result = message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
            input.lastWasDouble = true;
        } else {
            input.lastWasDouble = false;
        }
        input.lastPressWindow = handle;
        input.lastPressMessage = message;
        input.lastPressTime = event.time;
        input.lastPressPoint = event.pt;
    }
    if (hit == HTCLIENT) {
        POINT client = ScreenToClientPoint(*target, event.pt);
        // The injected MK_ flags travel in event.lParam and become wParam here, with the point
        // converted to client coordinates.
        event.msg = MSG{handle,     result,  static_cast<WPARAM>(event.lParam), MAKELPARAM(client.x, client.y),
                        event.time, event.pt};
    } else {
        // Moves into the non-client range by the same offset, so WM_LBUTTONDOWN becomes
        // WM_NCLBUTTONDOWN; wParam is the hit code and lParam stays in screen coordinates.
        event.msg = MSG{handle,
                        result - WM_MOUSEMOVE + WM_NCMOUSEMOVE,
                        static_cast<WPARAM>(hit),
                        MAKELPARAM(event.pt.x, event.pt.y),
                        event.time,
                        event.pt};
    }
    return true;
}

// Fires only for a tracked window on this queue's thread once its due time has passed. It clears
// TME_HOVER so hover fires once, and tracking ends if nothing else was requested.
void CheckHover(ThreadQueue& queue)
{
    HWND window = nullptr;
    UINT message = 0;
    POINT pt{};
    {
        WmGuard guard(WmLock());
        InputState& input = Input();
        if (!input.tracked || !(input.trackFlags & TME_HOVER) || !input.hoverDue || GetTickCount64() < input.hoverDue)
            return;
        std::shared_ptr<Window> tracked = FindWindowLocked(input.tracked);
        if (!tracked || tracked->threadId != queue.threadId)
            return;
        window = input.tracked;
        input.trackFlags &= ~TME_HOVER;
        input.hoverDue = 0;
        if (input.trackFlags & TME_NONCLIENT) {
            message = WM_NCMOUSEHOVER;
            pt = input.cursor;
        } else {
            message = WM_MOUSEHOVER;
            pt = ScreenToClientPoint(*tracked, input.cursor);
        }
        if (!input.trackFlags)
            input.tracked = nullptr;
    }
    // For non-client hover, wParam is the hit code from a fresh WM_NCHITTEST; for client hover, it
    // is the queue's MK_ flags.
    WPARAM wParam = message == WM_NCMOUSEHOVER
                        ? static_cast<WPARAM>(SendDirect(window, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)))
                        : MouseKeyFlags(queue);
    PostMessageW(window, message, wParam, MAKELPARAM(pt.x, pt.y));
}

// Clears every input reference to the given window; the second argument is unused.
void ForgetWindowInInput(HWND window, DWORD)
{
    InputState& input = Input();
    if (input.capture == window)
        input.capture = nullptr;
    if (input.focus == window)
        input.focus = nullptr;
    if (input.active == window)
        input.active = nullptr;
    if (input.tracked == window) {
        input.tracked = nullptr;
        input.trackFlags = 0;
    }
    if (input.lastPressWindow == window)
        input.lastPressWindow = nullptr;
}

}  // namespace tessel::platform::user

namespace tessel::platform {

using namespace user;

void InjectMouseMove(int x, int y)
{
    InputEvent event;
    {
        WmGuard guard(WmLock());
        InputState& input = Input();
        // Clamped onto the screen, so x = -5 becomes 0 and x = ScreenWidth() becomes ScreenWidth()
        // - 1.
        input.cursor = POINT{std::clamp(x, 0, ScreenWidth() - 1), std::clamp(y, 0, ScreenHeight() - 1)};
        event = InputEvent{
            WM_MOUSEMOVE,  MouseTarget(input.cursor), input.cursor, 0, static_cast<LPARAM>(KeyFlags(input.keys)),
            GetTickCount()};
    }
    // Tracking is updated before the move is queued, so a leave is posted ahead of the move.
    FollowTracking();
    if (event.window)
        Queue(event);
}

void InjectMouseButton(MouseButton button, bool down)
{
    static const int keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static const UINT presses[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    // MouseButton values index the tables in the order left, right, middle; the up message is the
    // down message plus one.
    const int index = static_cast<int>(button);
    InputEvent event;
    {
        WmGuard guard(WmLock());
        InputState& input = Input();
        BYTE& state = input.keys[static_cast<size_t>(keys[index])];
        state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
        event = InputEvent{presses[index] + (down ? 0u : 1u),
                           MouseTarget(input.cursor),
                           input.cursor,
                           0,
                           static_cast<LPARAM>(KeyFlags(input.keys)),
                           GetTickCount()};
    }
    if (event.window)
        Queue(event);
}

void InjectMouseWheel(int delta)
{
    InputEvent event;
    {
        WmGuard guard(WmLock());
        InputState& input = Input();
        // Wheel input goes to the focus window, or else the active one, not to the window under
        // the cursor; delta is cut to a short in the high word.
        HWND target = input.focus ? input.focus : input.active;
        event = InputEvent{
            WM_MOUSEWHEEL, target, input.cursor, MAKEWPARAM(KeyFlags(input.keys), static_cast<short>(delta)), 0,
            GetTickCount()};
    }
    if (event.window)
        Queue(event);
}

void InjectKey(BYTE key, bool down)
{
    InputEvent event;
    {
        WmGuard guard(WmLock());
        InputState& input = Input();
        BYTE& state = input.keys[key];
        const bool wasDown = state & 0x80;
        // The toggle bit flips only on a fresh press, not on a repeat, as with Caps Lock.
        if (down && !wasDown)
            state ^= 1;
        state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
        auto side = [&](int general, int left) {
            BYTE& g = input.keys[static_cast<size_t>(general)];
            // Either side's key (left, or left + 1 for right) sets or clears the general Shift,
            // Control or Menu state.
            if (key == left || key == left + 1)
                g = static_cast<BYTE>(down ? (g | 0x80) : (g & ~0x80));
        };
        side(VK_SHIFT, VK_LSHIFT);
        side(VK_CONTROL, VK_LCONTROL);
        side(VK_MENU, VK_LMENU);
        const bool alt = IsDown(input.keys, VK_MENU);
        const bool control = IsDown(input.keys, VK_CONTROL);
        HWND target = input.focus ? input.focus : input.active;
        // Alt combinations, F10 and keys without a focus window are system keys.
        const bool system =
            (alt && !control) || key == VK_F10 || key == VK_MENU || key == VK_LMENU || key == VK_RMENU || !input.focus;
        UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        // lParam: repeat count 1, the key code in bits 16 to 23, bit 29 for Alt, bit 30 when the
        // key was already down, bit 31 on release.
        LPARAM flags = 1 | (static_cast<LPARAM>(key) << 16);
        if (alt)
            flags |= 1L << 29;
        if (wasDown)
            flags |= 1L << 30;
        if (!down)
            flags |= static_cast<LPARAM>(1u << 31);
        event = InputEvent{message, target, input.cursor, key, flags, GetTickCount()};
    }
    // With neither a focus nor an active window the key is dropped.
    if (event.window)
        Queue(event);
}

void InjectClick(int x, int y, MouseButton button)
{
    InjectMouseMove(x, y);
    InjectMouseButton(button, true);
    InjectMouseButton(button, false);
}

void InjectKeyPress(BYTE key)
{
    InjectKey(key, true);
    InjectKey(key, false);
}

void InjectText(const std::wstring& text)
{
    for (wchar_t c : text) {
        BYTE key;
        bool shift;
        // Characters that no key types are skipped; Shift is wrapped around each press that needs
        // it.
        if (!KeyOf(c, &key, &shift))
            continue;
        if (shift)
            InjectKey(VK_SHIFT, true);
        InjectKeyPress(key);
        if (shift)
            InjectKey(VK_SHIFT, false);
    }
}

std::vector<UINT> MessageBeeps()
{
    WmGuard guard(WmLock());
    // Returns a copy, so later beeps do not change it.
    return Extras().beeps;
}

void ClearMessageBeeps()
{
    WmGuard guard(WmLock());
    Extras().beeps.clear();
}

}  // namespace tessel::platform

using namespace tessel::platform;
using namespace tessel::platform::user;

// Reads the calling thread's queue key table, giving 0x8000 when the key is down plus the toggle
// bit; codes outside 0 to 255 give 0.
SHORT GetKeyState(int key)
{
    if (key < 0 || key > 255)
        return 0;
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    BYTE state = queue->keys[static_cast<size_t>(key)];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 1));
}

// Reads the global key table and reports only the down bit.
SHORT GetAsyncKeyState(int key)
{
    if (key < 0 || key > 255)
        return 0;
    WmGuard guard(WmLock());
    return static_cast<SHORT>((Input().keys[static_cast<size_t>(key)] & 0x80) ? 0x8000 : 0);
}

// Query reports the current tracking state. Cancel removes the given kinds, ends tracking when
// neither hover nor leave remains, and returns TRUE even for an untracked window. Otherwise, if
// the cursor is already outside the area, a leave is posted at once and nothing is recorded.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND leave = nullptr;
    UINT leaveMessage = 0;
    {
        WmGuard guard(WmLock());
        InputState& input = Input();
        if (track->dwFlags & TME_QUERY) {
            track->dwFlags = input.tracked ? input.trackFlags : 0;
            track->hwndTrack = input.tracked;
            track->dwHoverTime = input.hoverTime;
            return TRUE;
        }
        std::shared_ptr<Window> window = FindWindowLocked(track->hwndTrack);
        if (!window)
            return FALSE;
        const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
        if (track->dwFlags & TME_CANCEL) {
            if (input.tracked == track->hwndTrack) {
                input.trackFlags &= ~kinds;
                if (!(input.trackFlags & (TME_HOVER | TME_LEAVE))) {
                    input.tracked = nullptr;
                    input.trackFlags = 0;
                }
            }
            return TRUE;
        }
        const DWORD area = track->dwFlags & TME_NONCLIENT;
        if (!OverTrackedArea(*window, input.cursor, area)) {
            // Not over the area now: the leave comes at once.
            if (kinds & TME_LEAVE) {
                leave = track->hwndTrack;
                leaveMessage = area ? WM_NCMOUSELEAVE : WM_MOUSELEAVE;
            }
        } else {
            // A different window or area replaces the old flags; the same window and area add the
            // new kinds.
            if (input.tracked != track->hwndTrack || (input.trackFlags & TME_NONCLIENT) != area)
                input.trackFlags = 0;
            input.tracked = track->hwndTrack;
            input.trackFlags |= kinds | area;
            if (kinds & TME_HOVER) {
                input.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? kHoverDefault : track->dwHoverTime;
                StartHover(input);
            }
        }
    }
    if (leave)
        PostMessageW(leave, leaveMessage, 0, 0);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WmGuard guard(WmLock());
    *point = Input().cursor;
    return TRUE;
}

// Only records the cursor and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor)
{
    WmGuard guard(WmLock());
    return std::exchange(Input().shownCursor, cursor);
}

HCURSOR GetCursor()
{
    WmGuard guard(WmLock());
    return Input().shownCursor;
}

UINT GetDoubleClickTime()
{
    return kDoubleClickTime;
}

BOOL MessageBeep(UINT type)
{
    WmGuard guard(WmLock());
    Extras().beeps.push_back(type);
    return TRUE;
}

// Only key-down messages translate. Control counts only for WM_KEYDOWN, and the key comes from the
// low byte of wParam. For example, Control with 'A' posts WM_CHAR 1, and Shift with '1' posts '!'.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    const bool control = down(VK_CONTROL) && msg->message == WM_KEYDOWN;
    wchar_t c = CharacterOf(static_cast<int>(msg->wParam & 0xFF), down(VK_SHIFT), GetKeyState(VK_CAPITAL) & 1, control);
    if (!c)
        return FALSE;
    // WM_SYSKEYDOWN gives WM_SYSCHAR; the key message's lParam is passed through unchanged.
    PostMessageW(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, msg->lParam);
    return TRUE;
}
