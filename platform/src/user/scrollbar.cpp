// Window scroll bars: their values, classic drawing, hit testing and the
// tracking of a press under capture.
#include <algorithm>
#include <utility>

#include "user/window_manager.h"
#include "win/error.h"
#include "win/muldiv.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace tessel::platform::user {

namespace {

// The window manager's timer of the press's auto-repeat.
constexpr UINT_PTR kRepeatTimer = 0xFFF0;

enum Part { kNowhere = 0, kArrowUp, kPageUp, kThumb, kPageDown, kArrowDown };

struct Geometry {
    bool vertical = false;
    RECT rect{};
    int start = 0, end = 0;         // along the axis
    int upEnd = 0, downStart = 0;   // the arrows' inner edges
    bool thumb = false;
    int thumbStart = 0, thumbEnd = 0;
    int thumbMin = 0, travel = 0;
};

bool CanScroll(const ScrollBarState& s)
{
    int range = s.max - s.min + 1;
    return s.max > s.min && (s.page == 0 || static_cast<int>(s.page) < range);
}

Geometry Measure(const RECT& rect, bool vertical, const ScrollBarState& s)
{
    Geometry g;
    g.vertical = vertical;
    g.rect = rect;
    g.start = vertical ? rect.top : rect.left;
    g.end = vertical ? rect.bottom : rect.right;
    const int arrowFull = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    const int arrow = std::min(arrowFull, (g.end - g.start) / 2);
    g.upEnd = g.start + arrow;
    g.downStart = g.end - arrow;
    if (!CanScroll(s) || s.disabled == ESB_DISABLE_BOTH)
        return g;
    const int range = s.max - s.min + 1;
    const int track = g.downStart - g.upEnd;
    int length = s.page ? std::max(MulDiv(track, static_cast<int>(s.page), range), arrowFull / 2)
                        : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    if (length >= track)
        return g;
    g.thumb = true;
    g.thumbMin = g.upEnd;
    g.travel = track - length;
    const int page = std::max<int>(static_cast<int>(s.page), 1);
    const int pos = s.tracking ? s.trackPos : s.pos;
    g.thumbStart = range - page <= 0 ? g.thumbMin : g.thumbMin + MulDiv(pos - s.min, g.travel, range - page);
    g.thumbEnd = g.thumbStart + length;
    return g;
}

int ScrollPosOf(const Geometry& g, const ScrollBarState& s, int px)
{
    const int last = s.max - (s.page ? static_cast<int>(s.page) - 1 : 0);
    if (px < g.thumbMin)
        return s.min;
    if (px >= g.thumbMin + g.travel)
        return last;
    return s.min + MulDiv(last - s.min, px - g.thumbMin, g.travel);
}

Part PartAt(const Geometry& g, POINT p)
{
    if (!PtInRect(&g.rect, p))
        return kNowhere;
    int a = g.vertical ? p.y : p.x;
    if (a < g.upEnd)
        return kArrowUp;
    if (a >= g.downStart)
        return kArrowDown;
    if (!g.thumb)
        return kNowhere;
    if (a < g.thumbStart)
        return kPageUp;
    if (a < g.thumbEnd)
        return kThumb;
    return kPageDown;
}

// The rectangle of a part, along the whole bar across its axis.
RECT PartRect(const Geometry& g, Part part)
{
    int from = 0, to = 0;
    switch (part) {
    case kArrowUp:
        from = g.start, to = g.upEnd;
        break;
    case kPageUp:
        from = g.upEnd, to = g.thumbStart;
        break;
    case kThumb:
        from = g.thumbStart, to = g.thumbEnd;
        break;
    case kPageDown:
        from = g.thumbEnd, to = g.downStart;
        break;
    case kArrowDown:
        from = g.downStart, to = g.end;
        break;
    default:
        return RECT{};
    }
    return g.vertical ? RECT{g.rect.left, from, g.rect.right, to} : RECT{from, g.rect.top, to, g.rect.bottom};
}

struct BarCopy {
    RECT rect{};
    ScrollBarState state;
    int pressedPart = 0;
    bool pressedInside = false;
};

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

void DrawBar(HDC dc, const BarCopy& bar, bool vertical)
{
    Geometry g = Measure(bar.rect, vertical, bar.state);
    const bool enabled = CanScroll(bar.state) && bar.state.disabled != ESB_DISABLE_BOTH;
    auto pushed = [&](Part part) { return bar.pressedPart == part && bar.pressedInside ? DFCS_PUSHED : 0u; };
    RECT up = PartRect(g, kArrowUp);
    RECT down = PartRect(g, kArrowDown);
    UINT upFlags = (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | pushed(kArrowUp);
    UINT downFlags = (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | pushed(kArrowDown);
    if (!enabled || (bar.state.disabled & ESB_DISABLE_LTUP))
        upFlags |= DFCS_INACTIVE;
    if (!enabled || (bar.state.disabled & ESB_DISABLE_RTDN))
        downFlags |= DFCS_INACTIVE;
    DrawFrameControl(dc, &up, DFC_SCROLL, upFlags);
    DrawFrameControl(dc, &down, DFC_SCROLL, downFlags);
    RECT track = vertical ? RECT{g.rect.left, g.upEnd, g.rect.right, g.downStart}
                          : RECT{g.upEnd, g.rect.top, g.downStart, g.rect.bottom};
    FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    if (!g.thumb)
        return;
    for (Part page : {kPageUp, kPageDown}) {
        if (pushed(page)) {
            RECT area = PartRect(g, page);
            FillRect(dc, &area, GetSysColorBrush(COLOR_3DDKSHADOW));
        }
    }
    RECT thumb = PartRect(g, kThumb);
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void Repaint(HWND window)
{
    HDC dc = GetWindowDC(window);
    if (!dc)
        return;
    DrawScrollBars(window, dc);
    ReleaseDC(window, dc);
}

void Notify(HWND window, int bar, int code, int pos)
{
    SendMessageW(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), 0);
}

POINT WindowPointOf(HWND handle, POINT screen)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return POINT{};
    RECT w = WindowScreenRect(*window);
    return window->Rtl() ? POINT{w.right - 1 - screen.x, screen.y - w.top} : POINT{screen.x - w.left, screen.y - w.top};
}

void SetPressed(HWND handle, int bar, int part, bool inside)
{
    WmGuard guard(WmLock());
    if (std::shared_ptr<Window> window = FindWindowLocked(handle)) {
        window->pressedBar = part ? bar : -1;
        window->pressedPart = part;
        window->pressedInside = inside;
    }
}

void SetTracking(HWND handle, int bar, bool tracking, int pos)
{
    WmGuard guard(WmLock());
    if (std::shared_ptr<Window> window = FindWindowLocked(handle)) {
        window->bars[bar].tracking = tracking;
        window->bars[bar].trackPos = pos;
    }
}

void KeepInBounds(ScrollBarState& s)
{
    s.max = std::max(s.max, s.min);
    s.page = std::min<UINT>(s.page, static_cast<UINT>(s.max - s.min + 1));
    int last = s.max - std::max(static_cast<int>(s.page) - 1, 0);
    s.pos = std::clamp(s.pos, s.min, std::max(last, s.min));
}

}  // namespace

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

LRESULT HitTestScrollBars(const Window& window, POINT p, bool* hit)
{
    *hit = true;
    RECT vertical = ScrollBarRect(window, SB_VERT);
    RECT horizontal = ScrollBarRect(window, SB_HORZ);
    if (PtInRect(&vertical, p))
        return HTVSCROLL;
    if (PtInRect(&horizontal, p))
        return HTHSCROLL;
    RECT corner{vertical.left, horizontal.top, vertical.right, horizontal.bottom};
    if (!IsRectEmpty(&vertical) && !IsRectEmpty(&horizontal) && PtInRect(&corner, p))
        return (window.style & WS_THICKFRAME) ? HTSIZE : HTNOWHERE;
    *hit = false;
    return HTNOWHERE;
}

void DrawScrollBars(HWND window, HDC dc)
{
    BarCopy vertical, horizontal;
    bool hasVertical = CopyBar(window, SB_VERT, &vertical);
    bool hasHorizontal = CopyBar(window, SB_HORZ, &horizontal);
    if (hasVertical)
        DrawBar(dc, vertical, true);
    if (hasHorizontal)
        DrawBar(dc, horizontal, false);
    if (hasVertical && hasHorizontal) {
        RECT corner{vertical.rect.left, horizontal.rect.top, vertical.rect.right, horizontal.rect.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

void TrackScrollBar(HWND window, int bar, POINT screen)
{
    BarCopy copy;
    if (!CopyBar(window, bar, &copy))
        return;
    const bool vertical = bar == SB_VERT;
    Geometry g = Measure(copy.rect, vertical, copy.state);
    POINT start = WindowPointOf(window, screen);
    const Part part = PartAt(g, start);
    if (part == kNowhere || !CanScroll(copy.state))
        return;
    if ((part == kArrowUp && (copy.state.disabled & ESB_DISABLE_LTUP)) ||
        (part == kArrowDown && (copy.state.disabled & ESB_DISABLE_RTDN)))
        return;
    static const int commands[] = {0, SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN};
    const UINT repeatDelay = GetDoubleClickTime() * 4 / 5;
    const UINT repeatRate = GetDoubleClickTime() / 10;
    const int across = vertical ? g.rect.right - g.rect.left : g.rect.bottom - g.rect.top;
    const int dragOffset = g.thumbStart - (vertical ? start.y : start.x);
    int trackPos = copy.state.pos;
    // A thumb drag follows the cursor near the bar; farther away the thumb goes back.
    RECT dragArea = g.rect;
    InflateRect(&dragArea, vertical ? 8 * across : 0, vertical ? 0 : 8 * across);
    if (vertical)
        InflateRect(&dragArea, 0, 2 * GetSystemMetrics(SM_CYVTHUMB));
    else
        InflateRect(&dragArea, 2 * GetSystemMetrics(SM_CXHTHUMB), 0);

    SetCapture(window);
    SetPressed(window, bar, part, true);
    if (part == kThumb) {
        SetTracking(window, bar, true, trackPos);
        Notify(window, bar, SB_THUMBTRACK, trackPos);
    } else {
        Notify(window, bar, commands[part], 0);
        SetSystemTimer(window, kRepeatTimer, repeatDelay);
    }
    Repaint(window);
    bool inside = true;
    MSG msg;
    while (GetCapture() == window) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_SYSTIMER && msg.hwnd == window && msg.wParam == kRepeatTimer) {
            if (part != kThumb && inside) {
                // Page presses stop once the thumb has reached the cursor.
                BarCopy now;
                POINT cursor{};
                GetCursorPos(&cursor);
                if (CopyBar(window, bar, &now) &&
                    PartAt(Measure(now.rect, vertical, now.state), WindowPointOf(window, cursor)) == part)
                    Notify(window, bar, commands[part], 0);
                Repaint(window);
            }
            SetSystemTimer(window, kRepeatTimer, repeatRate);
            continue;
        }
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        POINT p = WindowPointOf(window, msg.pt);
        if (part == kThumb) {
            BarCopy now;
            if (!CopyBar(window, bar, &now))
                break;
            Geometry current = Measure(now.rect, vertical, now.state);
            int pos = copy.state.pos;
            if (PtInRect(&dragArea, p)) {
                int px = std::clamp((vertical ? p.y : p.x) + dragOffset, current.thumbMin,
                                    current.thumbMin + current.travel);
                pos = ScrollPosOf(current, now.state, px);
            }
            if (pos != trackPos) {
                trackPos = pos;
                SetTracking(window, bar, true, trackPos);
                Notify(window, bar, SB_THUMBTRACK, trackPos);
                Repaint(window);
            }
        } else {
            BarCopy now;
            if (!CopyBar(window, bar, &now))
                break;
            bool over = PartAt(Measure(now.rect, vertical, now.state), p) == part;
            if (over != inside) {
                inside = over;
                SetPressed(window, bar, part, inside);
                Repaint(window);
                if (inside) {
                    Notify(window, bar, commands[part], 0);
                    SetSystemTimer(window, kRepeatTimer, repeatRate);
                }
            }
        }
        if (msg.message == WM_LBUTTONUP)
            break;
    }
    if (GetCapture() == window)
        ReleaseCapture();
    KillSystemTimer(window, kRepeatTimer);
    SetPressed(window, bar, 0, false);
    if (part == kThumb) {
        Notify(window, bar, SB_THUMBPOSITION, trackPos);
        SetTracking(window, bar, false, trackPos);
    }
    Notify(window, bar, SB_ENDSCROLL, 0);
    if (IsWindow(window))
        Repaint(window);
}

}  // namespace tessel::platform::user

using namespace tessel::platform::user;

int SetScrollInfo(HWND handle, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || info->cbSize != sizeof(SCROLLINFO) || bar < SB_HORZ || bar > SB_CTL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(handle, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    bool shown, canScroll;
    int pos;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        ScrollBarState& s = window->bars[bar];
        if (info->fMask & SIF_RANGE) {
            s.min = info->nMin;
            s.max = info->nMax;
        }
        if (info->fMask & SIF_PAGE)
            s.page = info->nPage;
        if (info->fMask & SIF_POS)
            s.pos = info->nPos;
        KeepInBounds(s);
        pos = s.pos;
        canScroll = CanScroll(s);
        shown = window->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL);
    }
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
    if (bar == SB_CTL)
        return SendMessageW(handle, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return FALSE;
    const ScrollBarState& s = window->bars[bar];
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s.page;
    if (info->fMask & SIF_POS)
        info->nPos = s.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s.tracking ? s.trackPos : s.pos;
    return TRUE;
}

int SetScrollPos(HWND handle, int bar, int position, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(handle, SBM_SETPOS, static_cast<WPARAM>(position), redraw));
    int previous = GetScrollPos(handle, bar);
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
    return GetScrollInfo(handle, bar, &info) ? info.nPos : 0;
}

BOOL ShowScrollBar(HWND handle, int bar, BOOL show)
{
    if (bar == SB_CTL) {
        ShowWindow(handle, show ? SW_SHOW : SW_HIDE);
        return IsWindow(handle);
    }
    DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL : 0;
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
        if (style == window->style)
            return TRUE;
        window->style = style;
    }
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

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
            changed = changed || window->bars[bar].disabled != (arrows & ESB_DISABLE_BOTH);
            window->bars[bar].disabled = arrows & ESB_DISABLE_BOTH;
        }
    }
    if (changed && IsWindowVisible(handle))
        Repaint(handle);
    return changed;
}
