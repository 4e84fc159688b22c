// The test interface of the windowing layer (user): the screen and its
// snapshots, injected input, steps run inside a thread's message loop, and
// what the layer records for tests. System colours and metrics change
// through SetSysColors and tessel/screen.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/bitmap.h"
#include "win/window.h"

namespace tessel::platform {

// Keeps the screen headless (no presenter), whatever TESSEL_PRESENTER and
// DISPLAY say, and driven: the test answers the windows, so message boxes
// show and modal loops wait for it (win/winsta.h: the window station is
// visible). Tests call it before they make their first window.
PLATFORM_API void UseHeadlessScreen();

// The screen composed from the visible top-level windows in z-order over
// the desktop colour, as a new 32-bit bitmap the caller deletes.
PLATFORM_API HBITMAP SnapshotScreen();
// A copy of what a window shows of itself (its client area alone when
// withFrame is false), children included; null for a bad window.
PLATFORM_API HBITMAP SnapshotWindow(HWND window, bool withFrame = true);
// The same written as PNG files; false with the last error set.
PLATFORM_API bool SaveScreenPng(const std::wstring& path);
PLATFORM_API bool SaveWindowPng(HWND window, const std::wstring& path, bool withFrame = true);
// The colour the screen shows at a point (CLR_INVALID off the screen).
PLATFORM_API COLORREF ReadScreenPixel(int x, int y);

// Input, as a mouse and keyboard would give it: screen coordinates, virtual
// keys. It goes into the queue of the thread whose window is to get it.
enum class MouseButton { Left, Right, Middle };
PLATFORM_API void InjectMouseMove(int x, int y);
PLATFORM_API void InjectMouseButton(MouseButton button, bool down);
PLATFORM_API void InjectMouseWheel(int delta);
PLATFORM_API void InjectKey(BYTE virtualKey, bool down);
// A move to the point, a press and a release.
PLATFORM_API void InjectClick(int x, int y, MouseButton button = MouseButton::Left);
// A press and a release.
PLATFORM_API void InjectKeyPress(BYTE virtualKey);
// The keys that type the text on a US keyboard, with Shift where needed;
// characters it cannot type are left out.
PLATFORM_API void InjectText(const std::wstring& text);

// Runs the step on the calling thread when its message loop next goes idle
// (GetMessageW, WaitMessage or MsgWaitForMultipleObjects about to wait with
// nothing to do), one step per idle moment, in order: a test queues the
// steps that drive a modal loop, then enters it. A headless screen is
// driven from then on, as with UseHeadlessScreen.
PLATFORM_API void RunWhenIdle(std::function<void()> step);
// Translates and dispatches what waits in the calling thread's queue until
// it is empty (WM_QUIT is left in it).
PLATFORM_API void ProcessPendingMessages();

// The MessageBeep calls so far, their types in order; and forgetting them.
PLATFORM_API std::vector<UINT> MessageBeeps();
PLATFORM_API void ClearMessageBeeps();

// Returns once the presenter (if any) shows everything drawn so far.
PLATFORM_API void FlushPresenter();

// The MessageBoxW calls so far, in order (a null caption is recorded as
// "Error"), and forgetting them.
struct MessageBoxRecord {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};
PLATFORM_API std::vector<MessageBoxRecord> MessageBoxes();
PLATFORM_API void ClearMessageBoxes();
// While a responder is set, MessageBoxW shows nothing and returns what the
// responder answers for the box; an empty function shows real boxes again.
PLATFORM_API void SetMessageBoxResponder(std::function<int(const MessageBoxRecord&)> responder);

}  // namespace tessel::platform
