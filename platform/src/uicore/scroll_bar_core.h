// What window scroll bars (user) and scroll-bar controls (comctl) share: a
// bar's values, its geometry, its classic drawing and the tracking of a
// press under capture. Inline, so that each module's copy measures and
// draws with its own calls: comctl's through its import table.
#pragma once

#include <algorithm>

#include "win/input.h"
#include "win/scrollbar.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/winmsg.h"

namespace tessel::platform::scroll {

struct ScrollBarState {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;
    UINT disabled = ESB_ENABLE_BOTH;
};

enum Part { kNowhere = 0, kArrowUp, kPageUp, kThumb, kPageDown, kArrowDown };

struct Geometry {
    bool vertical = false;
    RECT rect{};
    int start = 0, end = 0;        // along the axis
    int upEnd = 0, downStart = 0;  // the arrows' inner edges
    bool thumb = false;
    int thumbStart = 0, thumbEnd = 0;
    int thumbMin = 0, travel = 0;
};

// A bar as it is drawn: its rectangle, values and the part being pressed.
struct BarCopy {
    RECT rect{};
    ScrollBarState state;
    int pressedPart = 0;
    bool pressedInside = false;
};

// The positions from min to max, counted in 64 bits: a range may take in
// every int.
inline long long Positions(const ScrollBarState& s)
{
    return static_cast<long long>(s.max) - s.min + 1;
}

// The last position the thumb can start at: max - (page - 1), not below min.
inline int LastPos(const ScrollBarState& s)
{
    const long long last = static_cast<long long>(s.max) - std::max<long long>(static_cast<long long>(s.page) - 1, 0);
    return static_cast<int>(std::max<long long>(last, s.min));
}

// number × numerator / denominator (above 0), rounded as MulDiv rounds.
inline long long Scale(long long number, long long numerator, long long denominator)
{
    const long long product = number * numerator;
    const long long half = denominator / 2;
    return (product >= 0 ? product + half : product - half) / denominator;
}

inline bool CanScroll(const ScrollBarState& s)
{
    return s.max > s.min && (s.page == 0 || s.page < Positions(s));
}

inline Geometry Measure(const RECT& rect, bool vertical, const ScrollBarState& s)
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
    const long long range = Positions(s);
    const int track = g.downStart - g.upEnd;
    int length = s.page ? std::max(static_cast<int>(Scale(track, s.page, range)), arrowFull / 2)
                        : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    if (length >= track)
        return g;
    g.thumb = true;
    g.thumbMin = g.upEnd;
    g.travel = track - length;
    const long long page = std::max<long long>(s.page, 1);
    const int pos = s.tracking ? s.trackPos : s.pos;
    const long long along = range - page <= 0 ? 0 : Scale(static_cast<long long>(pos) - s.min, g.travel, range - page);
    g.thumbStart = g.thumbMin + static_cast<int>(std::clamp<long long>(along, 0, g.travel));
    g.thumbEnd = g.thumbStart + length;
    return g;
}

inline int ScrollPosOf(const Geometry& g, const ScrollBarState& s, int px)
{
    const int last = LastPos(s);
    if (px < g.thumbMin)
        return s.min;
    if (px >= g.thumbMin + g.travel)
        return last;
    return static_cast<int>(s.min + Scale(static_cast<long long>(last) - s.min, px - g.thumbMin, g.travel));
}

inline Part PartAt(const Geometry& g, POINT p)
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
inline RECT PartRect(const Geometry& g, Part part)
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

// The page within 0 to max - min + 1, the position within min to
// max - max(page - 1, 0).
inline void KeepInBounds(ScrollBarState& s)
{
    s.max = std::max(s.max, s.min);
    s.page = static_cast<UINT>(std::min<long long>(s.page, Positions(s)));
    s.pos = std::clamp(s.pos, s.min, LastPos(s));
}

// What the info's mask names, kept in bounds.
inline void ApplyScrollInfo(ScrollBarState& s, const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        s.min = info.nMin;
        s.max = info.nMax;
    }
    if (info.fMask & SIF_PAGE)
        s.page = info.nPage;
    if (info.fMask & SIF_POS)
        s.pos = info.nPos;
    KeepInBounds(s);
}

inline void ReadScrollInfo(const ScrollBarState& s, SCROLLINFO* info)
{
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
}

// The classic bar: arrows, the track in the given brush, the thumb.
// inactive draws it as a bar that cannot scroll.
inline void DrawBar(HDC dc, const BarCopy& bar, bool vertical, HBRUSH track, bool inactive = false)
{
    Geometry g = Measure(bar.rect, vertical, bar.state);
    const bool enabled = !inactive && CanScroll(bar.state) && bar.state.disabled != ESB_DISABLE_BOTH;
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
    RECT trackRect = vertical ? RECT{g.rect.left, g.upEnd, g.rect.right, g.downStart}
                              : RECT{g.upEnd, g.rect.top, g.downStart, g.rect.bottom};
    FillRect(dc, &trackRect, track);
    if (!g.thumb || !enabled)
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

// What the tracking of a press needs of the bar's owner.
class TrackHost {
public:
    virtual ~TrackHost() = default;
    // The bar as it is now; false when it is gone.
    virtual bool Read(BarCopy* bar) = 0;
    // A screen point in the bar's coordinates.
    virtual POINT BarPoint(POINT screen) = 0;
    virtual void SetPressed(int part, bool inside) = 0;
    virtual void SetTracking(bool tracking, int pos) = 0;
    virtual void Notify(int code, int pos) = 0;
    virtual void Repaint() = 0;
    // The auto-repeat timer, and whether a message is its tick.
    virtual void StartRepeat(UINT period) = 0;
    virtual void StopRepeat() = 0;
    virtual bool IsRepeat(const MSG& msg) = 0;
};

// A press at a screen point, tracked under the window's capture: an arrow
// or page area sends its SB_ code at once, again after 4/5 of the
// double-click time and then every 1/10 of it while the button stays down
// over it (page presses stop once the thumb has reached the cursor); the
// thumb sends SB_THUMBTRACK as it moves and SB_THUMBPOSITION at the
// release; every press ends with SB_ENDSCROLL. A WM_QUIT met ends it and is
// posted again.
inline void Track(TrackHost& host, HWND window, bool vertical, POINT screen)
{
    BarCopy copy;
    if (!host.Read(&copy))
        return;
    Geometry g = Measure(copy.rect, vertical, copy.state);
    POINT start = host.BarPoint(screen);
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
    host.SetPressed(part, true);
    if (part == kThumb) {
        host.SetTracking(true, trackPos);
        host.Notify(SB_THUMBTRACK, trackPos);
    } else {
        host.Notify(commands[part], 0);
        host.StartRepeat(repeatDelay);
    }
    host.Repaint();
    bool inside = true;
    MSG msg;
    while (GetCapture() == window) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (host.IsRepeat(msg)) {
            if (part != kThumb && inside) {
                BarCopy now;
                POINT cursor{};
                GetCursorPos(&cursor);
                if (host.Read(&now) && PartAt(Measure(now.rect, vertical, now.state), host.BarPoint(cursor)) == part)
                    host.Notify(commands[part], 0);
                host.Repaint();
            }
            host.StartRepeat(repeatRate);
            continue;
        }
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        POINT p = host.BarPoint(msg.pt);
        BarCopy now;
        if (!host.Read(&now))
            break;
        if (part == kThumb) {
            Geometry current = Measure(now.rect, vertical, now.state);
            int pos = copy.state.pos;
            if (PtInRect(&dragArea, p)) {
                int px = std::clamp((vertical ? p.y : p.x) + dragOffset, current.thumbMin,
                                    current.thumbMin + current.travel);
                pos = ScrollPosOf(current, now.state, px);
            }
            if (pos != trackPos) {
                trackPos = pos;
                host.SetTracking(true, trackPos);
                host.Notify(SB_THUMBTRACK, trackPos);
                host.Repaint();
            }
        } else {
            bool over = PartAt(Measure(now.rect, vertical, now.state), p) == part;
            if (over != inside) {
                inside = over;
                host.SetPressed(part, inside);
                host.Repaint();
                if (inside) {
                    host.Notify(commands[part], 0);
                    host.StartRepeat(repeatRate);
                }
            }
        }
        if (msg.message == WM_LBUTTONUP)
            break;
    }
    if (GetCapture() == window)
        ReleaseCapture();
    host.StopRepeat();
    host.SetPressed(0, false);
    if (part == kThumb) {
        host.Notify(SB_THUMBPOSITION, trackPos);
        host.SetTracking(false, trackPos);
    }
    host.Notify(SB_ENDSCROLL, 0);
    if (IsWindow(window))
        host.Repaint();
}

}  // namespace tessel::platform::scroll
