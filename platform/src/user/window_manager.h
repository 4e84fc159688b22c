// The window manager's state: classes, windows, the threads' queues and the
// input state, all under one lock that is never held while a window
// procedure, hook or timer procedure runs.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "region_set.h"
#include "scroll_bar_core.h"
#include "tessel/shown.h"
#include "tessel/wait.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/scrollbar.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace tessel::platform::user {

using gdi::RegionSet;

// The one lock of the window manager. Lock order: this lock, then gdi's
// locks, then the kernel's wait lock.
std::recursive_mutex& WmLock();
using WmGuard = std::lock_guard<std::recursive_mutex>;

struct WindowClass {
    ATOM atom = 0;
    std::wstring name;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int windowExtra = 0;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LONG_PTR menuName = 0;
    std::vector<BYTE> extra;
};

struct DialogState;

using scroll::ScrollBarState;

class Window {
public:
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    DWORD threadId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    HWND parent = nullptr;  // null for top-level windows
    HWND owner = nullptr;
    std::vector<HWND> children;  // the top one first
    HWND lastActivePopup = nullptr;

    // The window rectangle in the parent's (logical) client coordinates,
    // screen coordinates for a top-level window; the client rectangle as
    // offsets inside it, in the window's own logical coordinates.
    RECT rect{};
    RECT client{};

    std::wstring text;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    HRGN region = nullptr;  // owned, window coordinates
    RegionSet shape;        // its pixels
    ScrollBarState bars[2];
    WORD uiState = 0;
    bool active = false;    // the caption shows active
    RECT restore{};         // the rectangle to go back to from minimised or maximised
    int pressedButton = 0;  // the caption button drawn pushed (its hit code)
    // The part of a window scroll bar being pressed (bar, hit part, cursor over it).
    int pressedBar = -1;
    int pressedPart = 0;
    bool pressedInside = false;

    // What needs painting, in window coordinates.
    RegionSet update;
    bool erase = false;
    bool frame = false;
    bool internalPaint = false;

    HMENU menu = nullptr;                 // a top-level window's menu bar; destroyed with the window
    HMENU systemMenu = nullptr;           // the window's own copy of the system menu, owned
    std::shared_ptr<DialogState> dialog;  // the dialog manager's state of a dialog
    std::vector<ShownRow> shownRows;      // what a control showed of its rows when it last painted

    HBITMAP surface = nullptr;  // top-level windows: what they and their children show
    int surfaceWidth = 0;
    int surfaceHeight = 0;

    bool created = false;     // past WM_NCCREATE
    bool destroying = false;  // DestroyWindow has begun
    bool destroyed = false;   // gone from the table

    bool Child() const { return style & WS_CHILD; }
    bool Rtl() const { return exStyle & WS_EX_LAYOUTRTL; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

// CreateWindowExW with two additions for the layer's own windows: prepare
// runs under the lock once the window is in the table, before any message
// or hook; last puts a child after its siblings (the dialog manager keeps
// template order as z-order and tab order).
HWND CreateWindowWith(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                      int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                      const std::function<void(Window&)>& prepare, bool last);

// The window a handle names; null with ERROR_INVALID_WINDOW_HANDLE. With
// the lock held.
std::shared_ptr<Window> FindWindowLocked(HWND window);
// The same taking the lock.
std::shared_ptr<Window> FindWindowObject(HWND window);
HWND AddWindow(std::shared_ptr<Window> window);
void RemoveWindow(HWND window);
// The desktop window, parent of the top-level windows.
Window& Desktop();
// A window's list of siblings (its parent's children, or the top-level list).
std::vector<HWND>& Siblings(const Window& window);
// Every live window, in no order.
std::vector<std::shared_ptr<Window>> AllWindows();

// Geometry, with the lock held.
RECT WindowScreenRect(const Window& window);
RECT ClientScreenRect(const Window& window);
POINT ClientToScreenPoint(const Window& window, POINT client);
POINT ScreenToClientPoint(const Window& window, POINT screen);
// A region in window coordinates to screen coordinates and back.
RegionSet WindowToScreen(const Window& window, RegionSet region);
RegionSet ScreenToWindow(const Window& window, RegionSet region);
// The window, its top-level window and every ancestor in between are
// visible.
bool IsVisibleLocked(const Window& window);
// The top-level window a window lies in.
std::shared_ptr<Window> TopLevelOf(const Window& window);
// The window region in screen coordinates, or the window rectangle.
RegionSet ShapeOnScreen(const Window& window);
// The deepest visible, enabled window under a screen point; null for none.
std::shared_ptr<Window> WindowAtPoint(POINT screen, const Window* skip = nullptr);

// Window classes.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE instance);
// Names of classes and registered messages share one table of atoms.
ATOM AddAtom(const std::wstring& name);

// Calling window procedures: A procedures get code-page text.
void MarkAnsiProcedure(WNDPROC procedure);
bool IsAnsiProcedure(WNDPROC procedure);
LRESULT CallProcedure(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure on this thread: for its own windows, and for
// the messages the window manager sends inside a call that owns them.
LRESULT SendDirect(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A message sent by one thread to a window of another, and its answer.
class SentMessage : public Waitable {
public:
    MSG msg{};
    LRESULT result = 0;
    void Answer(LRESULT value);
    bool Answered() const { return answered_; }

protected:
    bool IsSignaledFor(DWORD) override { return answered_; }

private:
    std::atomic<bool> answered_{false};
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    ULONGLONG due = 0;  // on the layer's clock
    TIMERPROC procedure = nullptr;
    bool system = false;  // the window manager's own (scroll repeat): WM_SYSTIMER
};

// The window manager's own timer message, which its loops take and
// DispatchMessageW leaves alone.
constexpr UINT WM_SYSTIMER = 0x0118;

struct Hook {
    HHOOK handle = nullptr;
    int kind = 0;
    HOOKPROC procedure = nullptr;
    bool removed = false;
};

// Raw input waiting in a thread's queue, turned into a message when the
// thread takes it.
struct InputEvent {
    UINT message = 0;  // WM_MOUSEMOVE, WM_xBUTTONDOWN/UP, WM_MOUSEWHEEL, WM_KEYDOWN/UP, WM_SYSKEYDOWN/UP
    HWND window = nullptr;
    POINT pt{};
    WPARAM wParam = 0;  // the key, or the wheel delta
    LPARAM lParam = 0;  // a key's flags
    DWORD time = 0;
    LRESULT hit = HTNOWHERE;  // the window's WM_NCHITTEST answer
    bool cooked = false;      // msg is ready (peeked without removal)
    MSG msg{};
};

struct Caret {
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    POINT pos{};
    int hideCount = 1;
    bool drawn = false;  // its pixels are inverted now
    ULONGLONG nextBlink = 0;
};

// One thread's queue. Waits on it end when something the wake mask names
// arrives.
class ThreadQueue : public Waitable {
public:
    explicit ThreadQueue(DWORD id) : threadId(id) {}

    DWORD threadId;
    bool alive = true;
    std::deque<std::shared_ptr<SentMessage>> incoming;
    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 1;
    std::vector<std::shared_ptr<Hook>> hooks;  // the latest first
    std::deque<std::function<void()>> idleSteps;
    std::array<BYTE, 256> keys{};  // as its messages brought them: 0x80 down, 1 toggled
    DWORD lastTime = 0;
    POINT lastPos{};
    Caret caret;
    // The thread waits in its queue's wait (the test channel's idle check).
    std::atomic<bool> waiting{false};

    // Things arrived (QS_ bits); a wait ends when one of the mask's is set.
    void Wake(DWORD bits);
    // Forgets what arrived and sets the mask for the wait that follows.
    void Arm(DWORD mask);

protected:
    bool IsSignaledFor(DWORD) override { return (wake_.load() & mask_.load()) != 0; }

private:
    std::atomic<DWORD> wake_{0};
    std::atomic<DWORD> mask_{0};
};

// The calling thread's queue, made when first needed.
std::shared_ptr<ThreadQueue> CurrentQueue();
// A thread's queue with the lock held; null when it has none.
std::shared_ptr<ThreadQueue> QueueOfLocked(DWORD threadId);

// Runs the calling thread's hooks of the kind; false when it has none.
bool RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The window manager's own timers of a window of the calling thread.
void SetSystemTimer(HWND window, UINT_PTR id, UINT period);
void KillSystemTimer(HWND window, UINT_PTR id);

// Handles the messages other threads sent to the calling thread.
void ReceiveSentMessages(ThreadQueue& queue);
// Waits until one of the handles is signalled, something of the mask comes
// into the queue, a timer is due or a sent message is handled; with
// idleSteps, runs the next test step instead. WAIT_OBJECT_0 + count for the
// queue.
DWORD WaitForQueue(ThreadQueue& queue, DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD mask);
// Drops what the queue holds for a window that goes.
void ForgetWindowInQueues(HWND window);

// Input state, with the lock held.
struct InputState {
    POINT cursor{0, 0};
    std::array<BYTE, 256> keys{};  // at this moment: 0x80 down, 1 toggled
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    HCURSOR shownCursor = nullptr;
    // TrackMouseEvent.
    HWND tracked = nullptr;
    DWORD trackFlags = 0;
    UINT hoverTime = 0;
    ULONGLONG hoverDue = 0;
    RECT hoverRect{};
    // The last press, for double clicks.
    HWND lastPressWindow = nullptr;
    UINT lastPressMessage = 0;
    DWORD lastPressTime = 0;
    POINT lastPressPoint{};
    bool lastWasDouble = false;
};
InputState& Input();
// Turns raw input into its message for the calling thread (hit testing,
// activation, cursor, double clicks); false when it is to be dropped.
bool CookInput(InputEvent& event);
// Due hover tracking of the calling thread's windows posts WM_MOUSEHOVER.
void CheckHover(ThreadQueue& queue);
// What the window manager does when a window goes: capture, focus,
// activation and tracking let go of it.
void ForgetWindowInInput(HWND window, DWORD threadId);
// Activation of a top-level window (null deactivates); clicked gives WA_CLICKACTIVE.
void Activate(HWND window, bool clicked);
// The key bits of MK_ flags as the thread sees them.
WPARAM MouseKeyFlags(const ThreadQueue& queue);

// Regions across the gdi boundary.
HRGN HrgnFromRegion(const RegionSet& region);
bool RegionFromHrgn(HRGN handle, RegionSet* region);

// Painting, with the lock held unless said otherwise.
// Adds to the update region (window coordinates; null for everything) and
// spreads to children as the RDW_ flags say.
void InvalidateLocked(Window& window, const RegionSet* area, UINT flags);
void ValidateLocked(Window& window, const RegionSet* area, UINT flags);
bool NeedsPaint(const Window& window);
// The first window of the thread needing WM_PAINT, parents before children.
HWND FindPaintWindow(DWORD threadId, HWND within);
// Without the lock: sends the pending WM_NCPAINT and WM_ERASEBKGND now.
void EraseNow(HWND window, bool children);
// Without the lock: WM_PAINT now to the window and its children that need it.
void PaintNow(HWND window, bool children);
// Makes a top-level window's surface fit its size.
void FitSurface(Window& window);
// Without the lock: the presenter shows the change.
void NotifyChanged(HWND topLevel);
void NotifyDamaged(HWND topLevel, const RECT& area);
// What of a window's area (client or whole window) shows, in screen
// coordinates, clipped as its styles and the DCX_ flags say.
RegionSet VisibleRegion(const Window& window, bool wholeWindow, DWORD dcxFlags);
// A DC of the window (DCX_ flags), clipped further to clip (screen
// coordinates) when given.
HDC MakeWindowDc(HWND window, DWORD flags, const RegionSet* clip);
// A DC of the screen's pixels, drawing over the windows as the screen
// shows them, clipped to clip (screen coordinates); with the lock held.
HDC MakeScreenDcLocked(DWORD flags, const RegionSet* clip);
// Without the lock: a screen DC was given back; what it drew shows.
void ScreenDcReleased();
// Without the lock: while screen DCs are out, the presenter shows what they
// drew so far.
void ShowScreenDrawing();
// Hides the thread's caret while the window paints, and shows it again.
void HideCaretForPaint(HWND window);
void ShowCaretAfterPaint(HWND window);
// The caret's blinking, when due.
void BlinkCaret(ThreadQueue& queue);

// The default processing of the frame and of window scroll bars.
LRESULT DefaultNonClient(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
// The frame's sizes for the styles (the insets from window to client
// without scroll bars).
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);
// Draws the frame (and window scroll bars) into a DC whose origin is the
// window's top-left corner.
void DrawFrame(HWND window, HDC dc);
// Window scroll bars.
LRESULT HitTestScrollBars(const Window& window, POINT windowPoint, bool* hit);
void DrawScrollBars(HWND window, HDC dc);
void TrackScrollBar(HWND window, int bar, POINT screen);
// The rectangle of a window scroll bar in window coordinates; empty when
// the window does not show it.
RECT ScrollBarRect(const Window& window, int bar);

// The screen.
int ScreenWidth();
int ScreenHeight();
void EnsurePresenter();
// Who sees the windows: a display (the presenter shows them), something
// that drives a headless screen on purpose (TESSEL_PRESENTER=headless, the
// UI channel, a test), or nobody. Chooses the presenter first.
enum class ScreenKind { Display, Driven, Nobody };
ScreenKind TheScreenKind();
// The display that DISPLAY names, as the process found it ("" for none).
std::string DisplayName();
// Whether TESSEL_UI_CHANNEL's socket is served by this process.
bool UiChannelServes();
// Sends WM_SYSCOLORCHANGE to the top-level windows and repaints everything.
void BroadcastSysColorChange();

}  // namespace tessel::platform::user
