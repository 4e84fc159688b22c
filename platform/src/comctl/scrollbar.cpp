// The scroll-bar control ("ScrollBar"): a stand-alone bar (SBS_HORZ,
// SBS_VERT) that tells its parent what the mouse does with it, as window
// scroll bars tell their window; or a size box (SBS_SIZEBOX, SBS_SIZEGRIP).
#include "control.h"
#include "scroll_bar_core.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl {

namespace {

// The control's own timer of the press's auto-repeat.
constexpr UINT_PTR kRepeatTimer = 1;

// Per-control state: bar holds the values the SBM_ messages set and read, while pressedPart and
// pressedInside record which part a running press is on and whether the mouse is still over it, so
// drawing can show that part pushed.
struct ScrollBarControlState : ControlState {
    scroll::ScrollBarState bar;
    int pressedPart = 0;
    bool pressedInside = false;
};

bool IsVertical(HWND window)
{
    return StyleOf(window) & SBS_VERT;
}

bool IsSizeBox(HWND window)
{
    return StyleOf(window) & (SBS_SIZEBOX | SBS_SIZEGRIP);
}

// Builds the snapshot that scroll::DrawBar and the tracking loop work from: the client rectangle
// as the bar's area, plus the values and press fields as they are at the moment of the call.
scroll::BarCopy CopyOf(const ScrollBarControlState& state)
{
    scroll::BarCopy copy;
    GetClientRect(state.window, &copy.rect);
    copy.state = state.bar;
    copy.pressedPart = state.pressedPart;
    copy.pressedInside = state.pressedInside;
    return copy;
}

void Paint(ScrollBarControlState& state, HDC dc)
{
    HWND window = state.window;
    RECT client;
    GetClientRect(window, &client);
    // A size box draws only a face, and the grip only for SBS_SIZEGRIP; it never draws arrows or a
    // thumb.
    if (IsSizeBox(window)) {
        FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
        if (StyleOf(window) & SBS_SIZEGRIP)
            DrawFrameControl(dc, &client, DFC_SCROLL, DFCS_SCROLLSIZEGRIP | DFCS_TRANSPARENT);
        return;
    }
    // The track brush comes from the parent's answer to WM_CTLCOLORSCROLLBAR, and a disabled
    // window draws the whole bar disabled.
    HBRUSH track = ParentBrush(window, dc, WM_CTLCOLORSCROLLBAR);
    scroll::DrawBar(dc, CopyOf(state), IsVertical(window), track, !IsWindowEnabled(window));
}

// A press tracked as on a window's bar; the parent hears of it, with the
// control in lParam.
class ControlBar : public scroll::TrackHost {
public:
    explicit ControlBar(ScrollBarControlState& state) : state_(state) {}
    bool Read(scroll::BarCopy* copy) override
    {
        // Once the control is destroyed, no copy is given and false is returned, so the tracking
        // loop can see that the bar is gone.
        if (state_.destroyed)
            return false;
        *copy = CopyOf(state_);
        return true;
    }
    POINT BarPoint(POINT screen) override
    {
        ScreenToClient(state_.window, &screen);
        return screen;
    }
    void SetPressed(int part, bool inside) override
    {
        state_.pressedPart = part;
        state_.pressedInside = inside;
    }
    void SetTracking(bool tracking, int pos) override
    {
        state_.bar.tracking = tracking;
        state_.bar.trackPos = pos;
    }
    void Notify(int code, int pos) override
    {
        // The parent is looked up on each call and skipped once the control is destroyed. pos
        // travels in the high word of wParam, so only its low 16 bits reach the parent.
        if (HWND parent = state_.destroyed ? nullptr : GetParent(state_.window))
            SendMessageW(parent, IsVertical(state_.window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                         reinterpret_cast<LPARAM>(state_.window));
    }
    void Repaint() override { RedrawWindow(state_.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
    // The repeat uses the control's own timer id. IsRepeat below recognises exactly that WM_TIMER,
    // so the tracking loop can tell repeats from other messages.
    void StartRepeat(UINT period) override { SetTimer(state_.window, kRepeatTimer, period, nullptr); }
    void StopRepeat() override { KillTimer(state_.window, kRepeatTimer); }
    bool IsRepeat(const MSG& msg) override
    {
        return msg.message == WM_TIMER && msg.hwnd == state_.window && msg.wParam == kRepeatTimer;
    }

private:
    ScrollBarControlState& state_;
};

// Invalidates without erasing, and only when asked, then passes the message's result through
// unchanged.
LRESULT Redrawn(ScrollBarControlState& state, BOOL redraw, LRESULT result)
{
    if (redraw)
        InvalidateRect(state.window, nullptr, FALSE);
    return result;
}

LRESULT Handle(ScrollBarControlState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (IsSizeBox(window))
            return 0;  // there is no sizing by the frame to start
        // Focus is taken first, and only for tab stops. SetFocus sends messages that can reach
        // code which destroys the control, hence the destroyed check before tracking starts.
        if ((StyleOf(window) & WS_TABSTOP) && GetFocus() != window)
            SetFocus(window);
        if (state.destroyed)
            return 0;
        // scroll::Track takes the press in screen coordinates; ControlBar::BarPoint maps later
        // points back to this client area.
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &screen);
        ControlBar host(state);
        scroll::Track(host, window, IsVertical(window), screen);
        return 0;
    }
    case SBM_SETSCROLLINFO: {
        auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        // A missing struct, or a cbSize other than the full SCROLLINFO size, is refused with 0.
        // Otherwise the new position is returned and wParam decides whether to redraw.
        if (!info || info->cbSize != sizeof(SCROLLINFO))
            return 0;
        scroll::ApplyScrollInfo(state.bar, *info);
        return Redrawn(state, static_cast<BOOL>(wParam), state.bar.pos);
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!info || info->cbSize != sizeof(SCROLLINFO))
            return FALSE;
        scroll::ReadScrollInfo(state.bar, info);
        return TRUE;
    }
    case SBM_SETPOS: {
        // Returns the position as it was before the change; lParam decides whether to redraw.
        int previous = state.bar.pos;
        state.bar.pos = static_cast<int>(wParam);
        scroll::KeepInBounds(state.bar);
        return Redrawn(state, static_cast<BOOL>(lParam), previous);
    }
    case SBM_GETPOS:
        return state.bar.pos;
    // Both messages set min from wParam and max from lParam and return the old position; only
    // SBM_SETRANGEREDRAW redraws.
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int previous = state.bar.pos;
        state.bar.min = static_cast<int>(wParam);
        state.bar.max = static_cast<int>(lParam);
        scroll::KeepInBounds(state.bar);
        return Redrawn(state, message == SBM_SETRANGEREDRAW, previous);
    }
    case SBM_GETRANGE:
        // Either pointer may be null, which skips that bound.
        if (wParam)
            *reinterpret_cast<int*>(wParam) = state.bar.min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = state.bar.max;
        return 0;
    case SBM_ENABLE_ARROWS: {
        // Only the ESB_DISABLE_BOTH bits are kept. The result is 1, with a redraw, only when they
        // differ from before: sending ESB_DISABLE_LTUP twice returns 1, then 0.
        UINT arrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        bool changed = arrows != state.bar.disabled;
        state.bar.disabled = arrows;
        return Redrawn(state, changed, changed);
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<ScrollBarControlState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
