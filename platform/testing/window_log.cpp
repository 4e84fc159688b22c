/*
 * Test support for window code: WindowLog registers one window class whose procedure appends every
 * message it gets to the current log and can let the test answer a message before the default
 * handling runs. Logs nest: each constructor makes itself current and each destructor restores the
 * one before it. WindowTest puts the platform into a headless, test-font state and, on tear-down,
 * destroys the thread's leftover windows and resets that state. WindowsMade counts window
 * creations on the calling thread through a CBT hook, and ClientPixel reads the screen colour at a
 * client point.
 */
#include "testing/window_log.h"

#include <algorithm>

#include "tessel/gdi.h"
#include "tessel/screen.h"
#include "tessel/ui.h"
#include "win/sysmetrics.h"
#include "win/thread.h"

namespace {

WindowLog* g_current = nullptr;

}  // namespace

// The message is logged before answer runs, so even messages the test answers itself appear in
// entries. With no log current, the class behaves like DefWindowProcW.
LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowLog* log = WindowLog::Current();
    if (log) {
        log->entries.push_back(LoggedMessage{window, message, wParam, lParam});
        if (log->answer) {
            if (std::optional<LRESULT> result = log->answer(window, message, wParam, lParam))
                return *result;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Saves the log that was current so the destructor can restore it. Logs must therefore be
// destroyed in reverse order of creation.
WindowLog::WindowLog() : previous_(g_current)
{
    // The function-local static registers the class once per process, however many logs are made,
    // and every later log checks the same result.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = LoggingProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = kClass;
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    g_current = this;
}

WindowLog::~WindowLog()
{
    g_current = previous_;
}

WindowLog* WindowLog::Current()
{
    return g_current;
}

HWND WindowLog::Create(DWORD style, const RECT& rect, HWND parent, DWORD exStyle, const wchar_t* title)
{
    // A RECT is given as edges, so width and height are derived: {10,20,110,70} creates a 100×50
    // window at (10,20).
    return CreateWindowExW(exStyle, kClass, title, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
}

std::vector<UINT> WindowLog::Messages(HWND window) const
{
    std::vector<UINT> messages;
    for (const LoggedMessage& m : entries) {
        // A null window selects the messages of every window in the log.
        if (!window || m.window == window)
            messages.push_back(m.message);
    }
    return messages;
}

std::vector<UINT> WindowLog::Only(HWND window, const std::vector<UINT>& kinds) const
{
    std::vector<UINT> messages;
    // Keeps the log's order and its repeats, so a test can compare an exact sequence of chosen
    // kinds.
    for (UINT m : Messages(window)) {
        if (std::find(kinds.begin(), kinds.end(), m) != kinds.end())
            messages.push_back(m);
    }
    return messages;
}

std::vector<LoggedMessage> WindowLog::Entries(HWND window, UINT message) const
{
    std::vector<LoggedMessage> found;
    for (const LoggedMessage& m : entries) {
        if ((!window || m.window == window) && m.message == message)
            found.push_back(m);
    }
    return found;
}

void WindowTest::SetUp()
{
    tessel::platform::UseHeadlessScreen();
    tessel::platform::UseTestFontForAllFaces(true);
    tessel::platform::ResetSystemSettings();
}

void WindowTest::TearDown()
{
    // The answer is dropped first, so the messages sent while windows are destroyed below get
    // default handling instead of calling back into a finished test.
    log.answer = nullptr;
    ReleaseCapture();
    std::vector<HWND> tops;
    EnumWindows(
        [](HWND window, LPARAM list) {
            // Only top-level windows created on this thread are collected. Windows on other
            // threads are left alone.
            if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    for (HWND window : tops)
        DestroyWindow(window);
    MSG msg;
    // Drains messages left queued by the destroyed windows so they do not reach the next test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    tessel::platform::ClearMessageBeeps();
    tessel::platform::ClearMessageBoxes();
    tessel::platform::SetMessageBoxResponder(nullptr);
    tessel::platform::UseTestFontForAllFaces(false);
    tessel::platform::ResetSystemSettings();
}

uint32_t ClientPixel(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    COLORREF color = tessel::platform::ReadScreenPixel(p.x, p.y);
    // A COLORREF stores red in its low byte, so the red and blue bytes are swapped to give
    // 0xRRGGBB; for example, 0x000000FF (pure red) becomes 0xFF0000.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

namespace {

thread_local int windowsMade = 0;

// Counts only HCBT_CREATEWND and passes every hook code on down the chain.
LRESULT CALLBACK CountWindowMade(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND)
        ++windowsMade;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// The counter is per thread and reset here, so a count covers only windows made on this thread
// after construction.
WindowsMade::WindowsMade() : hook_(SetWindowsHookExW(WH_CBT, CountWindowMade, nullptr, GetCurrentThreadId()))
{
    windowsMade = 0;
}

WindowsMade::~WindowsMade()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
}

int WindowsMade::Count() const
{
    // -1 tells a test that the hook could not be installed, so the count means nothing.
    return hook_ ? windowsMade : -1;
}
