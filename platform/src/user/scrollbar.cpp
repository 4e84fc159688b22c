// Window scroll bars: their values, classic drawing, hit testing and the
// tracking of a press under capture.
#include <algorithm>
#include <utility>

#include "win/error.h"
#include "win/muldiv.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// The window manager's timer of the press's auto-repeat.
constexpr UINT_PTR kRepeatTimer = 0xFFF0;

using scroll::BarCopy;

// Takes a snapshot of one bar under the window-manager lock, so that drawing can happen later
// without holding the lock. The pressed part is reported only when the press belongs to this bar;
// otherwise it is 0. Returns false when the window is gone or the bar's rectangle is empty because
// its style bit is clear, and DrawScrollBars relies on that to skip the bar.
bool CopyBar(HWND handle, int bar, BarCopy* copy)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return false;
    copy->rect = ScrollBarRect(*window, bar);
    copy->state = window->bars[bar];
    copy->pressedPart = window->pressedBar == bar ? window->pressedPart : 0;
    copy->pressedInside = window->pressedInside;
    return !IsRectEmpty(&copy->rect);
}

// Draws into the whole-window DC, because the bars lie outside the client area. Returns without
// drawing if no DC can be had.
void Repaint(HWND window)
{
    HDC dc = GetWindowDC(window);
    if (!dc)
        return;
    DrawScrollBars(window, dc);
    ReleaseDC(window, dc);
}

// lParam 0 marks a window's own bar rather than a control. MAKEWPARAM keeps only the low 16 bits
// of code and pos.
void Notify(HWND window, int bar, int code, int pos)
{
    SendMessageW(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
}

// Converts a screen point to the window's own coordinates. For an RTL window, x is mirrored from
// the right edge: with right 500 and screen x 480, the result is 500 - 1 - 480 = 19. If the window
// is gone, the result is (0, 0).
POINT WindowPointOf(HWND handle, POINT screen)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return POINT{};
    RECT w = WindowScreenRect(*window);
    return window->Rtl() ? POINT{w.right - 1 - screen.x, screen.y - w.top} : POINT{screen.x - w.left, screen.y - w.top};
}

// A part of 0 ends the press. It sets pressedBar to -1, so CopyBar then reports no pressed part
// for either bar.
void SetPressed(HWND handle, int bar, int part, bool inside)
{
    WmGuard guard(WmLock());
    if (std::shared_ptr<Window> window = FindWindowLocked(handle)) {
        window->pressedBar = part ? bar : -1;
        window->pressedPart = part;
        window->pressedInside = inside;
    }
}

// The tracking flag and position are stored in the bar state, and CopyBar hands that state to
// drawing.
void SetTracking(HWND handle, int bar, bool tracking, int pos)
{
    WmGuard guard(WmLock());
    if (std::shared_ptr<Window> window = FindWindowLocked(handle)) {
        window->bars[bar].tracking = tracking;
        window->bars[bar].trackPos = pos;
    }
}

}  // namespace

// Returns a rectangle in the same coordinates as window.client, lying just outside it. With client
// {0,0,200,100} and a width of 17, the vertical bar is {200,0,217,100}, or {-17,0,0,100} with
// WS_EX_LEFTSCROLLBAR. The rectangle is empty when the style bit is clear or the bar is neither
// SB_VERT nor SB_HORZ.
RECT ScrollBarRect(const Window& window, int bar)
{
    const RECT& c = window.client;
    if (bar == SB_VERT && (window.style & WS_VSCROLL)) {
        const int width = GetSystemMetrics(SM_CXVSCROLL);
        const int left = (window.exStyle & WS_EX_LEFTSCROLLBAR) ? c.left - width : c.right;
        return RECT{left, c.top, left + width, c.bottom};
    }
    if (bar == SB_HORZ && (window.style & WS_HSCROLL))
        return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return RECT{};
}

// *hit stays true for the corner even when the result is HTNOWHERE, so the caller treats the
// corner as taken by the bars.
LRESULT HitTestScrollBars(const Window& window, POINT p, bool* hit)
{
    *hit = true;
    RECT vertical = ScrollBarRect(window, SB_VERT);
    RECT horizontal = ScrollBarRect(window, SB_HORZ);
    if (PtInRect(&vertical, p))
        return HTVSCROLL;
    if (PtInRect(&horizontal, p))
        return HTHSCROLL;
    // The corner is the square below the vertical bar and to the right of its column, bounded by
    // the horizontal bar's row.
    RECT corner{vertical.left, horizontal.top, vertical.right, horizontal.bottom};
    // The corner counts only when both bars exist; otherwise it would be built from an empty
    // rectangle.
    if (!IsRectEmpty(&vertical) && !IsRectEmpty(&horizontal) && PtInRect(&corner, p))
        return (window.style & WS_THICKFRAME) ? HTSIZE : HTNOWHERE;
    *hit = false;
    return HTNOWHERE;
}

void DrawScrollBars(HWND window, HDC dc)
{
    BarCopy vertical, horizontal;
    // Both snapshots are taken before any drawing, and each takes and releases the lock on its
    // own.
    bool hasVertical = CopyBar(window, SB_VERT, &vertical);
    bool hasHorizontal = CopyBar(window, SB_HORZ, &horizontal);
    if (hasVertical)
        scroll::DrawBar(dc, vertical, true, GetSysColorBrush(COLOR_SCROLLBAR));
    if (hasHorizontal)
        scroll::DrawBar(dc, horizontal, false, GetSysColorBrush(COLOR_SCROLLBAR));
    // The corner between two bars belongs to neither, so it is filled here with the button-face
    // colour.
    if (hasVertical && hasHorizontal) {
        RECT corner{vertical.rect.left, horizontal.rect.top, vertical.rect.right, horizontal.rect.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

// WindowBar adapts scroll::Track to a window's own bar. It lives on this stack frame, so Track may
// use it only until it returns.
void TrackScrollBar(HWND window, int bar, POINT screen)
{
    // A window's own bar: its state in the window, its repeat on a timer of the window manager.
    class WindowBar : public scroll::TrackHost {
    public:
        WindowBar(HWND window, int bar) : window_(window), bar_(bar) {}
        bool Read(BarCopy* copy) override { return CopyBar(window_, bar_, copy); }
        POINT BarPoint(POINT screen) override { return WindowPointOf(window_, screen); }
        void SetPressed(int part, bool inside) override { user::SetPressed(window_, bar_, part, inside); }
        void SetTracking(bool tracking, int pos) override { user::SetTracking(window_, bar_, tracking, pos); }
        void Notify(int code, int pos) override { user::Notify(window_, bar_, code, pos); }
        void Repaint() override { user::Repaint(window_); }
        void StartRepeat(UINT period) override { SetSystemTimer(window_, kRepeatTimer, period); }
        void StopRepeat() override { KillSystemTimer(window_, kRepeatTimer); }
        // Matches only this window's timer with this id, so other WM_SYSTIMER messages are not
        // taken as repeats.
        bool IsRepeat(const MSG& msg) override
        {
            return msg.message == WM_SYSTIMER && msg.hwnd == window_ && msg.wParam == kRepeatTimer;
        }

    private:
        HWND window_;
        int bar_;
    };
    WindowBar host(window, bar);
    scroll::Track(host, window, bar == SB_VERT, screen);
}

}  // namespace tessel::platform::user

using namespace tessel::platform::user;

// Returns the bar's new position, or 0 on bad input or a missing window. SB_CTL is forwarded to
// the control as SBM_SETSCROLLINFO.
int SetScrollInfo(HWND handle, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || info->cbSize != sizeof(SCROLLINFO) || bar < SB_HORZ || bar > SB_CTL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(handle, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    // These values are captured under the lock, because the calls that follow take the lock again.
    bool shown, canScroll;
    int pos;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        ScrollBarState& s = window->bars[bar];
        tessel::platform::scroll::ApplyScrollInfo(s, *info);
        pos = s.pos;
        canScroll = CanScroll(s);
        shown = window->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
    }
    // Visibility is reconsidered only when the range or the page changed. A position-only call,
    // such as the one from SetScrollPos, leaves it alone.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        // The bar shows while its range can scroll; SIF_DISABLENOSCROLL keeps it, disabled.
        if (info->fMask & SIF_DISABLENOSCROLL) {
            if (!shown)
                ShowScrollBar(handle, bar, TRUE);
            EnableScrollBar(handle, static_cast<UINT>(bar), canScroll ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        } else if (canScroll != shown) {
            ShowScrollBar(handle, bar, canScroll);
            shown = canScroll;
        }
    }
    // A hidden bar or an invisible window is not repainted.
    if (redraw && shown && IsWindowVisible(handle))
        Repaint(handle);
    return pos;
}

BOOL GetScrollInfo(HWND handle, int bar, LPSCROLLINFO info)
{
    if (!info || info->cbSize != sizeof(SCROLLINFO) || bar < SB_HORZ || bar > SB_CTL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // SB_CTL is answered by the control itself through SBM_GETSCROLLINFO.
    if (bar == SB_CTL)
        return SendMessageW(handle, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return FALSE;
    tessel::platform::scroll::ReadScrollInfo(window->bars[bar], info);
    return TRUE;
}

// Returns the previous position, read before the change. Returns 0 when the window does not exist.
int SetScrollPos(HWND handle, int bar, int position, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(handle, SBM_SETPOS, static_cast<WPARAM>(position), redraw));
    int previous = GetScrollPos(handle, bar);
    // The braces fill cbSize, fMask, nMin, nMax, nPage, nPos and nTrackPos in that order, so
    // position lands in nPos.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    if (!FindWindowObject(handle))
        return 0;
    SetScrollInfo(handle, bar, &info, redraw);
    return previous;
}

int GetScrollPos(HWND handle, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(handle, SBM_GETPOS, 0, 0));
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // A failed read and a position of 0 both return 0.
    return GetScrollInfo(handle, bar, &info) ? info.nPos : 0;
}

BOOL ShowScrollBar(HWND handle, int bar, BOOL show)
{
    // For SB_CTL the control window itself is shown or hidden.
    if (bar == SB_CTL) {
        ShowWindow(handle, show ? SW_SHOW : SW_HIDE);
        return IsWindow(handle);
    }
    DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                 : bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL
                                  : 0;
    if (!bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        DWORD style = show ? (window->style | bits) : (window->style & ~bits);
        // Nothing changes, so TRUE is returned without a frame change.
        if (style == window->style)
            return TRUE;
        window->style = style;
    }
    // Called after the lock is released. SWP_FRAMECHANGED makes the frame be recomputed with the
    // bars added or removed.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// Stores the ESB_DISABLE_BOTH bits of arrows in each selected bar and returns whether any bar
// changed, so a repeated call returns FALSE. A bars value other than SB_HORZ, SB_VERT, SB_BOTH or
// SB_CTL selects nothing.
BOOL EnableScrollBar(HWND handle, UINT bars, UINT arrows)
{
    if (bars == SB_CTL)
        return SendMessageW(handle, SBM_ENABLE_ARROWS, arrows, 0) != 0;
    bool changed = false;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        for (int bar : {SB_HORZ, SB_VERT}) {
            if (bars != SB_BOTH && static_cast<int>(bars) != bar)
                continue;
            // Short-circuiting stops only the comparison. The assignment below still runs for
            // every selected bar.
            changed = changed || window->bars[bar].disabled != (arrows & ESB_DISABLE_BOTH);
            window->bars[bar].disabled = arrows & ESB_DISABLE_BOTH;
        }
    }
    if (changed && IsWindowVisible(handle))
        Repaint(handle);
    return changed;
}
