// Windows whose procedure records every message it gets, for tests of the
// window manager, and a fixture that keeps the screen headless and leaves no
// window behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "win/input.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/winmsg.h"

struct LoggedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The class "TesselLogWindow" (CS_DBLCLKS, COLOR_WINDOW background): its
// procedure records each message, asks answer (when set) and otherwise
// passes the message to DefWindowProcW.
class WindowLog {
public:
    WindowLog();
    ~WindowLog();
    WindowLog(const WindowLog&) = delete;
    WindowLog& operator=(const WindowLog&) = delete;

    static constexpr const wchar_t* kClass = L"TesselLogWindow";
    static WindowLog* Current();

    HWND Create(DWORD style, const RECT& rect, HWND parent = nullptr, DWORD exStyle = 0, const wchar_t* title = L"");
    // The messages a window got, in order; all windows' for null.
    std::vector<UINT> Messages(HWND window = nullptr) const;
    // Those of the messages that are in the list, in order.
    std::vector<UINT> Only(HWND window, const std::vector<UINT>& kinds) const;
    std::vector<LoggedMessage> Entries(HWND window, UINT message) const;
    void Clear() { entries.clear(); }

    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;
    std::vector<LoggedMessage> entries;

private:
    WindowLog* previous_;
};

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A test with a headless screen, the test font for every face and the
// system's settings as the table gives them; at its end the thread's
// windows are destroyed and its queue emptied.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    WindowLog log;
};

// Counts the windows the calling thread makes (its WH_CBT hook sees each
// HCBT_CREATEWND) while the object exists: a call that makes none shows
// nothing that could wait for a person.
class WindowsMade {
public:
    WindowsMade();
    ~WindowsMade();
    WindowsMade(const WindowsMade&) = delete;
    WindowsMade& operator=(const WindowsMade&) = delete;

    // How many so far; -1 when the hook could not be set.
    int Count() const;

private:
    HHOOK hook_;
};

// The colour the screen shows at a client point of a window (0x00RRGGBB).
uint32_t ClientPixel(HWND window, int x, int y);
