/*
 * Drives the window code with injected mouse and keyboard input and checks the messages that reach
 * the fixture's windows: a visible popup at screen (100,100) and a child covering screen (110,110)
 * to (160,160). Each test injects input, pumps with ProcessPendingMessages, and then reads the
 * window log, so a check only sees what earlier pumps dispatched. Tests that depend on time
 * install a VirtualClock and advance it by exact amounts to reach double-click, hover and
 * caret-blink limits. The tests cover key state, capture, mirrored coordinates, mouse tracking,
 * activation with a caption drag, a mouse hook that drops a press, cursors and the caret.
 */
#include <gtest/gtest.h>

#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/error.h"
#include "win/icon.h"
#include "win/sysmetrics.h"
#include "win/thread.h"

using namespace tessel::platform;

namespace {

class Input : public WindowTest {
protected:
    // The child's rectangle is in the popup's client coordinates. The popup has no border, so
    // child client (0,0) is screen (110,110); every coordinate below is chosen against this.
    void SetUp() override
    {
        WindowTest::SetUp();
        top = log.Create(WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250});
        child = log.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 60}, top);
        // Dispatches the creation and showing messages, then clears the log, so each test sees
        // only the messages its own input causes.
        ProcessPendingMessages();
        log.Clear();
    }

    // Keeps only the input messages in the window's log: mouse, keyboard, non-client mouse, leave,
    // hover and capture change, in logged order. Painting, activation and other traffic therefore
    // cannot break the expected sequences.
    std::vector<UINT> MouseAndKeys(HWND window) const
    {
        std::vector<UINT> got;
        for (UINT m : log.Messages(window)) {
            if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST) ||
                (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) || m == WM_MOUSELEAVE || m == WM_MOUSEHOVER ||
                m == WM_CAPTURECHANGED)
                got.push_back(m);
        }
        return got;
    }

    HWND top = nullptr;
    HWND child = nullptr;
};

// Shared with DropPresses, since a hook procedure gets no context argument. The hook test resets
// the count before installing the hook.
LRESULT g_dropped = 0;
HHOOK g_mouseHook = nullptr;

// For a WH_MOUSE hook, wParam is the mouse message. Each left press seen with HC_ACTION is counted
// and dropped by returning nonzero; everything else goes on down the chain.
LRESULT CALLBACK DropPresses(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == WM_LBUTTONDOWN) {
        ++g_dropped;
        return 1;
    }
    return CallNextHookEx(g_mouseHook, code, wParam, lParam);
}

}  // namespace

TEST_F(Input, InjectedInputAsMessages)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        HWND window;
        std::vector<UINT> expected;
    } steps[] = {
        {"click", [&] { InjectClick(115, 115); }, child, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"move over the parent", [&] { InjectMouseMove(200, 200); }, top, {WM_MOUSEMOVE}},
        {"key to the focus",
         [&] {
             SetFocus(child);
             InjectKeyPress('B');
         },
         child,
         {WM_KEYDOWN, WM_CHAR, WM_KEYUP}},
        {"Alt combination",
         [&] {
             InjectKey(VK_MENU, true);
             InjectKeyPress('X');
             InjectKey(VK_MENU, false);
         },
         child,
         {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP}},
        {"F10", [&] { InjectKeyPress(VK_F10); }, child, {WM_SYSKEYDOWN, WM_SYSKEYUP}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Clearing before each step leaves only that step's messages in the log. The focus set in
        // the key step stays for the Alt and F10 steps, which rely on it to reach the child.
        log.Clear();
        step.act();
        ProcessPendingMessages();
        EXPECT_EQ(MouseAndKeys(step.window), step.expected);
    }
}

TEST_F(Input, ParametersOfMouseAndKeyMessages)
{
    InjectClick(115, 117);
    ProcessPendingMessages();
    auto down = log.Entries(child, WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    // The press at screen (115,117), less the child's origin (110,110), gives client (5,7).
    EXPECT_EQ(down[0].lParam, MAKELPARAM(5, 7));
    EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // By the time of the release the button is up, so no MK_ flag remains in wParam.
    EXPECT_EQ(log.Entries(child, WM_LBUTTONUP)[0].wParam, 0u);

    SetFocus(child);
    log.Clear();
    InjectKey(VK_MENU, true);
    InjectKeyPress('X');
    InjectKey(VK_MENU, false);
    ProcessPendingMessages();
    auto sysKeys = log.Entries(child, WM_SYSKEYDOWN);
    ASSERT_EQ(sysKeys.size(), 2u);
    EXPECT_EQ(sysKeys[1].wParam, static_cast<WPARAM>('X'));
    // Bit 29 of a key message's lParam is the context code, set when Alt is held.
    EXPECT_TRUE(sysKeys[1].lParam & (1L << 29)) << "Alt is down";
    // No Shift is down, so the character is a lower-case x even though the virtual key is 'X'.
    EXPECT_EQ(log.Entries(child, WM_SYSCHAR)[0].wParam, static_cast<WPARAM>('x'));
    EXPECT_EQ(MessageBeeps(), (std::vector<UINT>{0})) << "a mnemonic without a menu beeps";

    // The thread's key state follows the messages it has taken; the async
    // state follows the keyboard.
    InjectKey(VK_SHIFT, true);
    // The async state changes as soon as the key is injected, before any message is taken.
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    ProcessPendingMessages();
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    log.Clear();
    InjectKeyPress('C');
    InjectKey(VK_SHIFT, false);
    ProcessPendingMessages();
    // Shift was down when C's key messages were translated, so the character is upper case.
    EXPECT_EQ(log.Entries(child, WM_CHAR)[0].wParam, static_cast<WPARAM>('C'));
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    InjectKeyPress(VK_CAPITAL);
    ProcessPendingMessages();
    // The low bit of GetKeyState is the key's toggle state.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1) << "toggled";
    // A second press turns Caps Lock off again, so it does not stay on after the test.
    InjectKeyPress(VK_CAPITAL);
    ProcessPendingMessages();
}

TEST_F(Input, DragsUnderCaptureAndMirroredClientCoordinates)
{
    // The answer callback runs as each message reaches a logged window; returning nullopt does not
    // answer the message. The child takes capture on its press and releases it on its release. The
    // move between them then reaches the child even though the cursor is outside it.
    log.answer = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (window == child && message == WM_LBUTTONDOWN)
            SetCapture(child);
        if (window == child && message == WM_LBUTTONUP)
            ReleaseCapture();
        return std::nullopt;
    };
    InjectMouseMove(120, 120);
    InjectMouseButton(MouseButton::Left, true);
    // Input finds its window when it comes in: the press takes the capture first.
    ProcessPendingMessages();
    InjectMouseMove(250, 90);  // over the parent and above it
    InjectMouseButton(MouseButton::Left, false);
    ProcessPendingMessages();
    EXPECT_EQ(MouseAndKeys(child),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}));
    auto moves = log.Entries(child, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    // Screen (250,90) less the child's origin (110,110) gives (140,-20), a negative y above the
    // window.
    EXPECT_EQ(moves[1].lParam, MAKELPARAM(140, -20)) << "client coordinates outside the window";
    EXPECT_EQ(moves[1].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // The parent logs no input at all, since the capture sent the move and the release to the
    // child.
    EXPECT_EQ(MouseAndKeys(top), std::vector<UINT>{});
    EXPECT_EQ(GetCapture(), nullptr);

    // Inside the popup at (100,50)-(180,130), the mirrored child spans screen x 200 to 280 and y
    // 150 to 230.
    HWND mirrored = log.Create(WS_CHILD | WS_VISIBLE, RECT{100, 50, 180, 130}, top, WS_EX_LAYOUTRTL);
    log.Clear();
    InjectClick(275, 155);  // 5 pixels left of its right edge
    ProcessPendingMessages();
    auto press = log.Entries(mirrored, WM_LBUTTONDOWN);
    ASSERT_EQ(press.size(), 1u);
    // In right-to-left layout x counts from the right edge, so 280 - 1 - 275 = 4. The y value, 155
    // - 150, gives 5.
    EXPECT_EQ(press[0].lParam, MAKELPARAM(4, 5));
}

TEST_F(Input, DoubleClicksWithinTheTimeAndPlace)
{
    VirtualClock clock;
    // The thresholds below are hit to the millisecond, so the click times must follow this clock
    // exactly.
    clock.Install();
    // This class is registered without CS_DBLCLKS, so its window gets two presses where the child
    // would get a double-click.
    WNDCLASSW plain{};
    plain.lpfnWndProc = LoggingProc;
    plain.lpszClassName = L"TesselNoDoubleClicks";
    RegisterClassW(&plain);
    // At (100,10) in the popup this window covers screen (200,110) to (250,160), and the last case
    // clicks at (220,120) inside it.
    HWND single = CreateWindowExW(0, L"TesselNoDoubleClicks", L"", WS_CHILD | WS_VISIBLE, 100, 10, 50, 50, top, nullptr,
                                  nullptr, nullptr);
    struct Case {
        HWND window;
        int x, y;
        ULONGLONG gap;
        int dx;
        std::vector<UINT> expected;
    } cases[] = {
        {child, 120, 120, 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {child, 120, 120, GetDoubleClickTime(), 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {child, 120, 120, GetDoubleClickTime() + 1, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {child,
         120,
         120,
         100,
         GetSystemMetrics(SM_CXDOUBLECLK),
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {single, 220, 120, 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " dx " << c.dx);
        // The 10000 ms before each first click keep it from pairing with the second click of the
        // case before.
        clock.Advance(10000);
        InjectClick(c.x, c.y);
        ProcessPendingMessages();
        clock.Advance(c.gap);
        InjectClick(c.x + c.dx, c.y);
        ProcessPendingMessages();
        std::vector<UINT> got;
        // Moves are dropped because each injected click may also move the cursor, and only the
        // button messages are compared.
        for (UINT m : MouseAndKeys(c.window)) {
            if (m != WM_MOUSEMOVE)
                got.push_back(m);
        }
        EXPECT_EQ(got, c.expected);
        log.Clear();
    }
    // A third press within the time is a press again.
    clock.Advance(10000);
    for (int i = 0; i < 3; ++i)
        InjectClick(120, 120);
    ProcessPendingMessages();
    EXPECT_EQ(log.Only(child, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(Input, MouseLeaveAndHover)
{
    VirtualClock clock;
    clock.Install();
    InjectMouseMove(120, 120);
    ProcessPendingMessages();
    // HOVER_DEFAULT applies the system hover time, which the two advances below show to be 400 ms:
    // 399 gives nothing and one more fires.
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_HOVER, child, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    clock.Advance(399);
    ProcessPendingMessages();
    EXPECT_EQ(log.Entries(child, WM_MOUSEHOVER).size(), 0u);
    clock.Advance(1);
    ProcessPendingMessages();
    auto hover = log.Entries(child, WM_MOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    // The hover point is in client coordinates: (120,120) less the child's origin (110,110).
    EXPECT_EQ(hover[0].lParam, MAKELPARAM(10, 10));
    clock.Advance(1000);
    ProcessPendingMessages();
    EXPECT_EQ(log.Entries(child, WM_MOUSEHOVER).size(), 1u) << "once";

    InjectMouseMove(200, 200);
    // Both moves land outside the child, yet only one WM_MOUSELEAVE comes, because tracking ends
    // with the first.
    InjectMouseMove(210, 200);
    ProcessPendingMessages();
    EXPECT_EQ(log.Entries(child, WM_MOUSELEAVE).size(), 1u);
    track.dwFlags = TME_QUERY;
    TrackMouseEvent(&track);
    // TME_QUERY writes back the current tracking. Flags of 0 mean nothing is tracked after the
    // leave.
    EXPECT_EQ(track.dwFlags, 0u);
    // Asked while the cursor is elsewhere: the leave comes at once.
    log.Clear();
    track = TRACKMOUSEEVENT{sizeof(track), TME_LEAVE, child, 0};
    TrackMouseEvent(&track);
    ProcessPendingMessages();
    EXPECT_EQ(log.Entries(child, WM_MOUSELEAVE).size(), 1u);
    // Cancelled tracking gives nothing.
    InjectMouseMove(120, 120);
    ProcessPendingMessages();
    log.Clear();
    track = TRACKMOUSEEVENT{sizeof(track), TME_LEAVE, child, 0};
    TrackMouseEvent(&track);
    // Cancelling with the same flags removes the leave request, so the move away gives no leave.
    track.dwFlags = TME_LEAVE | TME_CANCEL;
    TrackMouseEvent(&track);
    InjectMouseMove(200, 200);
    ProcessPendingMessages();
    EXPECT_EQ(log.Entries(child, WM_MOUSELEAVE).size(), 0u);
}

TEST_F(Input, NonClientLeaveAndHover)
{
    VirtualClock clock;
    clock.Install();
    HWND framed = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{400, 100, 700, 300});
    RECT r;
    GetWindowRect(framed, &r);
    // A point 100 pixels in from the left and 5 pixels below the top frame lies in the caption.
    const POINT caption{r.left + 100, r.top + GetSystemMetrics(SM_CYFRAME) + 5};
    RECT client;
    GetClientRect(framed, &client);
    POINT inside{client.right / 2, client.bottom / 2};
    // The middle of the client area, turned into screen coordinates for injection.
    ClientToScreen(framed, &inside);
    InjectMouseMove(caption.x, caption.y);
    ProcessPendingMessages();
    log.Clear();
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_HOVER | TME_NONCLIENT, framed, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    // Hover: the hit code and the screen point.
    clock.Advance(400);
    ProcessPendingMessages();
    auto hover = log.Entries(framed, WM_NCMOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].wParam, WPARAM(HTCAPTION));
    // Non-client hover reports screen coordinates and the hit-test code, unlike client hover's
    // client point.
    EXPECT_EQ(hover[0].lParam, MAKELPARAM(caption.x, caption.y));
    EXPECT_TRUE(log.Entries(framed, WM_MOUSEHOVER).empty());
    // Along the frame it stays; into the client area it ends, with the
    // non-client leave alone.
    InjectMouseMove(caption.x + 50, caption.y);
    ProcessPendingMessages();
    EXPECT_TRUE(log.Entries(framed, WM_NCMOUSELEAVE).empty());
    InjectMouseMove(inside.x, inside.y);
    ProcessPendingMessages();
    EXPECT_EQ(log.Entries(framed, WM_NCMOUSELEAVE).size(), 1u);
    EXPECT_TRUE(log.Entries(framed, WM_MOUSELEAVE).empty());
    // Asked while the cursor is in the client area: the leave comes at once.
    log.Clear();
    track = TRACKMOUSEEVENT{sizeof(track), TME_LEAVE | TME_NONCLIENT, framed, 0};
    TrackMouseEvent(&track);
    ProcessPendingMessages();
    EXPECT_EQ(log.Entries(framed, WM_NCMOUSELEAVE).size(), 1u);
    // Off the window from the frame: the leave too.
    InjectMouseMove(caption.x, caption.y);
    ProcessPendingMessages();
    // Tracking is asked for again from the caption, so the move above the window below has an
    // active request to end.
    TrackMouseEvent(&track);
    log.Clear();
    // Twenty pixels above the window's top, outside it altogether.
    InjectMouseMove(caption.x, r.top - 20);
    ProcessPendingMessages();
    EXPECT_EQ(log.Entries(framed, WM_NCMOUSELEAVE).size(), 1u);
    DestroyWindow(framed);
}

TEST_F(Input, ActivationFocusAndTheNonClientArea)
{
    HWND other = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{400, 100, 700, 300});
    ProcessPendingMessages();
    // A newly shown overlapped window becomes the active one.
    ASSERT_EQ(GetActiveWindow(), other);
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), top) << "focus activates the top-level window";
    EXPECT_EQ(GetFocus(), child);
    log.Clear();
    // A click on the inactive window's caption: hit test, activation, focus, then the message.
    RECT r;
    GetWindowRect(other, &r);
    POINT caption{r.left + 150, r.top + GetSystemMetrics(SM_CYFRAME) + 5};
    InjectMouseMove(caption.x, caption.y);
    ProcessPendingMessages();
    // Moving over the caption gives a single non-client move, so the press that follows starts on
    // the caption.
    EXPECT_EQ(log.Only(other, {WM_NCMOUSEMOVE}).size(), 1u);
    log.Clear();
    InjectMouseButton(MouseButton::Left, true);
    // The move between press and release drags by (30,20); the window is expected to move by the
    // same amount.
    InjectMouseMove(caption.x + 30, caption.y + 20);
    InjectMouseButton(MouseButton::Left, false);
    ProcessPendingMessages();
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(log.Only(child, {WM_KILLFOCUS}), (std::vector<UINT>{WM_KILLFOCUS}));
    EXPECT_EQ(log.Only(top, {WM_NCACTIVATE, WM_ACTIVATE}), (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE}));
    EXPECT_EQ(log.Only(other, {WM_NCHITTEST, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_NCLBUTTONDOWN}),
              (std::vector<UINT>{WM_NCHITTEST, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_NCLBUTTONDOWN}));
    // The low word of WM_ACTIVATE's wParam says the activation came from a click.
    EXPECT_EQ(LOWORD(log.Entries(other, WM_ACTIVATE)[0].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(log.Entries(other, WM_NCLBUTTONDOWN)[0].wParam, static_cast<WPARAM>(HTCAPTION));
    // The caption drag moved the window with the cursor.
    RECT moved;
    GetWindowRect(other, &moved);
    EXPECT_EQ(moved.left, r.left + 30);
    EXPECT_EQ(moved.top, r.top + 20);
    EXPECT_EQ(log.Only(other, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));

    // The wheel goes to the focus window and on to its parent by default.
    SetFocus(child);
    log.Clear();
    InjectMouseWheel(-WHEEL_DELTA);
    ProcessPendingMessages();
    auto wheel = log.Entries(top, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    // The child logs the wheel first, and its default handling passes it to the parent. Each
    // window sees it once.
    EXPECT_EQ(log.Entries(child, WM_MOUSEWHEEL).size(), 1u);
}

TEST_F(Input, TheMouseHookCanDropAMessage)
{
    g_dropped = 0;
    // A thread-local hook on the test's own thread, so only this thread's mouse messages pass
    // through DropPresses.
    g_mouseHook = SetWindowsHookExW(WH_MOUSE, DropPresses, nullptr, GetCurrentThreadId());
    InjectClick(120, 120);
    ProcessPendingMessages();
    UnhookWindowsHookEx(g_mouseHook);
    EXPECT_EQ(g_dropped, 1);
    // Only the press is dropped: the move and the release still reach the child.
    EXPECT_EQ(MouseAndKeys(child), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONUP}));
}

TEST_F(Input, SharedCursorsAndTheCaret)
{
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // Loading a system cursor again returns the same shared handle.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    for (LPCWSTR id : {IDC_HAND, IDC_WAIT, IDC_IBEAM, IDC_SIZEWE})
        EXPECT_NE(LoadCursorW(nullptr, id), nullptr);
    EXPECT_TRUE(DestroyCursor(arrow));
    ICONINFO info{};
    // DestroyCursor reports success on the shared cursor, but the handle keeps working afterwards.
    ASSERT_TRUE(GetIconInfo(arrow, &info)) << "a shared cursor stays";
    // The caller owns the bitmaps GetIconInfo returns; the mask is deleted here.
    DeleteObject(info.hbmMask);
    HCURSOR previous = SetCursor(arrow);
    // SetCursor returns the cursor it replaces, which gives back the arrow set just before.
    EXPECT_EQ(SetCursor(previous), arrow);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTATOM(1)), nullptr);

    // Over a window the cursor is its class's, set by the default WM_SETCURSOR.
    WNDCLASSW text{};
    text.lpfnWndProc = LoggingProc;
    text.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    text.lpszClassName = L"TesselTextCursor";
    ASSERT_NE(RegisterClassW(&text), 0);
    // At (100,100) in the popup, the field covers screen (200,200) to (250,220), so the move to
    // (210,210) is inside it.
    HWND field = CreateWindowExW(0, L"TesselTextCursor", L"", WS_CHILD | WS_VISIBLE, 100, 100, 50, 20, top, nullptr,
                                 nullptr, nullptr);
    InjectMouseMove(210, 210);
    ProcessPendingMessages();
    EXPECT_EQ(GetCursor(), text.hCursor);
    auto setCursor = log.Entries(field, WM_SETCURSOR);
    ASSERT_FALSE(setCursor.empty());
    // The low word of WM_SETCURSOR's lParam is the hit-test code and the high word is the mouse
    // message that caused it.
    EXPECT_EQ(LOWORD(setCursor.back().lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(setCursor.back().lParam), WM_MOUSEMOVE);

    // The caret blinks on the clock: an inverted rectangle that comes and goes.
    VirtualClock clock;
    clock.Install();
    UpdateWindow(top);
    // Paints the popup and child first, so the caret is drawn over settled pixels.
    const uint32_t background = ClientPixel(child, 3, 3);
    ASSERT_TRUE(CreateCaret(child, nullptr, 2, 10));
    SetCaretPos(2, 2);
    EXPECT_EQ(ClientPixel(child, 3, 3), background) << "a new caret is hidden";
    ShowCaret(child);
    // Showing the caret inverts its rectangle, so the pixel becomes the bitwise complement of the
    // background in its 24 colour bits.
    EXPECT_EQ(ClientPixel(child, 3, 3), ~background & 0xFFFFFF);
    // Each blink period flips the caret, so one period hides it and the next shows it again.
    clock.Advance(GetCaretBlinkTime());
    ProcessPendingMessages();
    EXPECT_EQ(ClientPixel(child, 3, 3), background);
    clock.Advance(GetCaretBlinkTime());
    ProcessPendingMessages();
    EXPECT_EQ(ClientPixel(child, 3, 3), ~background & 0xFFFFFF);
    // At INFINITE it stands still as it is shown, however long it waits.
    const UINT blinkTime = GetCaretBlinkTime();
    ASSERT_TRUE(SetCaretBlinkTime(INFINITE));
    for (int i = 0; i < 4; ++i) {
        // One hour per step, four hours in all, with the caret still shown.
        clock.Advance(3600 * 1000);
        ProcessPendingMessages();
        EXPECT_EQ(ClientPixel(child, 3, 3), ~background & 0xFFFFFF) << "still after " << i + 1 << " h";
    }
    // Restores the saved blink time so it does not stay at INFINITE.
    SetCaretBlinkTime(blinkTime);
    POINT pos;
    GetCaretPos(&pos);
    EXPECT_EQ(pos.x, 2);
    EXPECT_TRUE(DestroyCaret());
    // Destroying the shown caret erases it, leaving the background again.
    EXPECT_EQ(ClientPixel(child, 3, 3), background);
}
