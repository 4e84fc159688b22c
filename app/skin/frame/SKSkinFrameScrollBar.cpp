// The frame's scroll bars: geometry from the system's scroll information,
// hit testing, repainting through the schema, and the modal tracking loop
// with auto-repeat and thumb dragging. The scroll-bar control uses the same
// operations on its own record.
#include <algorithm>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/input.h"
#include "win/message.h"
#include "win/muldiv.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// The coordinate along the bar's length: y for a vertical bar, x for a horizontal one.
int BarAxis(const SkinScrollBarInfo* record, POINT point)
{
    return record->vertical ? point.y : point.x;
}

// The metric of the skin, else the system's.
int BarMetric(CSKSkinManagerMetrics* metrics, int index)
{
    // With no skin metrics, and for any index not listed, the system metric is used.
    if (metrics) {
        switch (index) {
        case SM_CXVSCROLL:
            return metrics->m_cxVScroll;
        case SM_CYHSCROLL:
            return metrics->m_cyHScroll;
        case SM_CYVSCROLL:
            return metrics->m_cyVScroll;
        case SM_CXHSCROLL:
            return metrics->m_cxHScroll;
        default:
            break;
        }
    }
    return GetSystemMetrics(index);
}

}  // namespace

// Returns the bar rectangle in window-DC coordinates for SB_HORZ and SB_VERT; for SB_CTL it is the
// client rectangle, matching the client DC that RepaintBar uses for a control.
RECT CSKSkinObjectFrame::GetBarRect(int bar) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (bar == SB_CTL)
        return client;
    POINT origin{0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // The bars are painted through the window DC, which a right-to-left
    // window mirrors: x counts from the window's right edge, where the
    // client's origin (its rightmost column) lies.
    const LONG exStyle = ::GetWindowLongW(m_hWnd, GWL_EXSTYLE);
    const bool mirrored = exStyle & WS_EX_LAYOUTRTL;
    // Example: window.left 100 and client origin 108 give an x offset of 8; mirrored, window.right
    // 500 and origin.x 491 give 500 - 1 - 491 = 8, counted from the right edge.
    OffsetRect(&client, mirrored ? window.right - 1 - origin.x : origin.x - window.left, origin.y - window.top);
    CSKSkinManagerMetrics* metrics = GetMetrics();
    if (bar == SB_VERT) {
        // Mirrored, the bar on the logical right is on the left where a
        // person sees it, as the client area calculation put it.
        const int width = BarMetric(metrics, SM_CXVSCROLL);
        // The left-scroll-bar style is honoured only when the window is not mirrored, as in
        // OnNcCalcSize; otherwise the bar sits just past client.right.
        if ((exStyle & WS_EX_LEFTSCROLLBAR) && !mirrored)
            return RECT{client.left - width, client.top, client.left, client.bottom};
        return RECT{client.right, client.top, client.right + width, client.bottom};
    }
    const int height = BarMetric(metrics, SM_CYHSCROLL);
    // The horizontal bar spans only the client width below it; the corner box beside a vertical
    // bar is not part of either bar.
    return RECT{client.left, client.bottom, client.right, client.bottom + height};
}

// Fills the record's pixel layout from barRect and the scroll range: the arrow ends, the thumb
// length, its travel and its start and end, all measured along the bar's axis.
void CSKSkinObjectFrame::ComputeBarGeometry(const RECT& barRect, SkinScrollBarInfo* record,
                                            const SCROLLINFO& info) const
{
    CSKSkinManagerMetrics* metrics = GetMetrics();
    const int metric = BarMetric(metrics, record->vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    record->rect = barRect;
    if (record->vertical) {
        record->pxStart = barRect.top;
        record->pxEnd = barRect.bottom;
        record->pxCrossStart = barRect.left;
        record->pxCrossEnd = barRect.right;
    } else {
        record->pxStart = barRect.left;
        record->pxEnd = barRect.right;
        record->pxCrossStart = barRect.top;
        record->pxCrossEnd = barRect.bottom;
    }
    record->posMin = info.nMin;
    record->posMax = info.nMax;
    // nPage is unsigned, so it is capped at INT_MAX before it is stored as an int.
    record->page = int(std::min<UINT>(info.nPage, INT_MAX));
    record->pos = info.nPos;
    // Ranges and positions span the whole of int: their differences are
    // taken in 64 bits, and what comes back into pixels is saturated.
    const int64_t range = int64_t(record->posMax) - record->posMin + 1;
    record->thumbLength = metric;
    int arrow = metric;
    // A bar shorter than two arrows gets arrows of half its length each, so they meet in the
    // middle and leave no track.
    if ((record->pxEnd - record->pxStart) / 2 < arrow)
        arrow = (record->pxEnd - record->pxStart) / 2;
    record->pxUpArrowEnd = record->pxStart + arrow;
    record->pxDownArrowStart = record->pxEnd - arrow;
    // The thumb is track length times page over range, but never shorter than half the metric.
    // Example: a 200 px track, page 10, range 100 gives 20 px; with metric 17 the floor is 8, so
    // 20 stays. A zero page keeps the thumb at the metric.
    if (record->page != 0 && range != 0)
        record->thumbLength = std::max(
            skinbounds::MulDiv64(record->pxDownArrowStart - record->pxUpArrowEnd, record->page, range), metric / 2);
    record->pxThumbMin = record->pxUpArrowEnd;
    // Travel equals the track length minus the thumb length, pxDownArrowStart - pxUpArrowEnd -
    // thumbLength: 200 - 20 = 180 in the example.
    record->thumbTravel =
        skinbounds::Saturate(int64_t(record->pxEnd) - record->pxThumbMin - arrow - record->thumbLength);
    const int64_t p = record->page ? record->page : 1;
    // When the page covers the whole range, or a page of 0 meets a range of 1, nothing can scroll;
    // the thumb start is then put one pixel before the track, which also avoids dividing by zero
    // below.
    if (range - p == 0)
        record->pxThumbStart = record->pxThumbMin - 1;
    else
        record->pxThumbStart = skinbounds::Saturate(
            int64_t(record->pxThumbMin) +
            skinbounds::MulDiv64(int64_t(record->pos) - record->posMin, record->thumbTravel, range - p));
    record->pxThumbEnd = skinbounds::Saturate(int64_t(record->pxThumbStart) + record->thumbLength);
}

void CSKSkinObjectFrame::RefreshBarGeometry(SkinScrollBarInfo* record)
{
    const RECT rect = GetBarRect(record->barKind);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // If the system has no scroll information, an all-zero range is used and the geometry is still
    // filled in.
    if (!::GetScrollInfo(m_hWnd, record->barKind, &info))
        info = SCROLLINFO{sizeof(info), 0, 0, 0, 0, 0, 0};
    ComputeBarGeometry(rect, record, info);
}

// The tests run in order along the axis (up arrow, down arrow, then the page areas around the
// thumb), so the arrows win over an overlapping thumb.
int CSKSkinObjectFrame::HitTestBar(const SkinScrollBarInfo* record, POINT point)
{
    if (!record->visible || !::PtInRect(&record->rect, point))
        return kSKBarHitNone;
    const int a = BarAxis(record, point);
    if (a < record->pxUpArrowEnd)
        return kSKBarHitUpArrow;
    if (a >= record->pxDownArrowStart)
        return kSKBarHitDownArrow;
    if (a < record->pxThumbStart)
        return kSKBarHitPageUp;
    if (a < record->pxThumbEnd)
        return kSKBarHitThumb;
    return kSKBarHitPageDown;
}

void CSKSkinObjectFrame::RepaintBar(SkinScrollBarInfo* record)
{
    // A hidden bar, or a window that no longer exists, is not painted.
    if (!record->visible || !m_hWnd || !::IsWindow(m_hWnd))
        return;
    CSKSkinManagerSchema* schema = GetSchema();
    if (!schema)
        return;
    // A control draws into its client DC and a frame bar into the window DC, matching the
    // coordinates GetBarRect returns for each.
    HDC dc = record->barKind == SB_CTL ? ::GetDC(m_hWnd) : ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    {
        const RECT rect = GetBarRect(record->barKind);
        CSKBufferDCEx buffer(dc, rect);
        // While this bar's thumb is being dragged, its pixels come from ApplyThumbPos; refreshing
        // them from the system would put the thumb back at the last sent position.
        if (!(m_tracking && m_tracking->thumbTracking && m_tracking->bar == record))
            RefreshBarGeometry(record);
        schema->PaintScrollBar(buffer.GetSafeHdc(), GetDrawState(), record);
    }
    ::ReleaseDC(m_hWnd, dc);
}

void CSKSkinObjectFrame::RepaintBar(int bar)
{
    if (bar == SB_HORZ)
        RepaintBar(&m_horzBar);
    else if (bar == SB_VERT)
        RepaintBar(&m_vertBar);
}

// The inverse of the thumb placement in ComputeBarGeometry. Example: thumbMin 20, travel 180, min
// 0, max 99, page 10 and px 110 give 0 + (99 - 0 - 9) * 90 / 180 = 45.
int CSKSkinObjectFrame::ThumbPosToScrollPos(const SkinScrollBarInfo* record, int px)
{
    if (px < record->pxThumbMin)
        return record->posMin;
    if (int64_t(px) < int64_t(record->pxThumbMin) + record->thumbTravel)
        return skinbounds::Saturate(
            int64_t(record->posMin) +
            skinbounds::MulDiv64(int64_t(record->posMax) - record->posMin - (record->page ? record->page - 1 : 0),
                                 int64_t(px) - record->pxThumbMin, record->thumbTravel));
    // At or past the end of travel the result is the last position the page allows: 99 - 10 + 1 =
    // 90 in the example, or posMax when there is no page.
    return record->page ? skinbounds::Saturate(int64_t(record->posMax) - record->page + 1) : record->posMax;
}

void CSKSkinObjectFrame::NotifyScroll(HWND ctlWindow, HWND notifyWindow, int command, int pos, BOOL vertical)
{
    // A cleared notify window, as EndTracking leaves it, makes every later notification a no-op.
    if (!notifyWindow)
        return;
    ::SendMessageW(notifyWindow, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(command, pos),
                   reinterpret_cast<LPARAM>(ctlWindow));
}

void CSKSkinObjectFrame::SendTrackCommand(SkinScrollBarTrack* track)
{
    // Line and page commands carry no position, so 0 is sent.
    NotifyScroll(track->ctlWindow, track->notifyWindow, track->command, 0, track->vertical);
    // The owner has moved the bar: the part handler reads where the thumb is now.
    if (track->notifyWindow && ::IsWindow(m_hWnd))
        RefreshBarGeometry(track->bar);
}

// Clearing notifyWindow is what ends the RunBarTracking loop, whose condition tests it.
void CSKSkinObjectFrame::EndTracking(SkinScrollBarTrack* track)
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (track->thumbTracking) {
        // A thumb drag finishes with SB_THUMBPOSITION at the last tracked position, before
        // SB_ENDSCROLL.
        NotifyScroll(track->ctlWindow, track->notifyWindow, SB_THUMBPOSITION, track->trackPos, track->vertical);
        RepaintBar(track->bar);
    } else if (track->timerId) {
        ::KillTimer(m_hWnd, track->timerId);
        track->timerId = 0;
    }
    NotifyScroll(track->ctlWindow, track->notifyWindow, SB_ENDSCROLL, 0, track->vertical);
    track->notifyWindow = nullptr;
}

void CSKSkinObjectFrame::TrackPart(SkinScrollBarTrack* track, UINT message, POINT point)
{
    SkinScrollBarInfo* bar = track->bar;
    // A page area ends at the thumb, which moves as commands repeat; re-cutting trackRect at the
    // thumb's current pixels stops the repeats once the thumb reaches the cursor.
    if (track->command == SB_PAGEUP) {
        if (bar->vertical)
            track->trackRect.bottom = bar->pxThumbStart;
        else
            track->trackRect.right = bar->pxThumbStart;
    } else if (track->command == SB_PAGEDOWN) {
        if (bar->vertical)
            track->trackRect.top = bar->pxThumbEnd;
        else
            track->trackRect.left = bar->pxThumbEnd;
    }
    const int inside = ::PtInRect(&track->trackRect, point) ? 1 : 0;
    const bool cameInside = inside && !track->inside;
    // Entering or leaving the pressed part repaints it, so it looks pressed only while the cursor
    // is inside.
    if (inside != track->inside) {
        track->inside = inside;
        RepaintBar(bar);
    }
    UINT delay = 0;
    switch (message) {
    case WM_LBUTTONUP:
        EndTracking(track);
        return;
    case WM_LBUTTONDOWN:
        // The first press waits 4/5 of the double-click time before repeating, and re-entering
        // waits 1/10; with 500 ms that is 400 ms and 50 ms.
        track->timerId = 0;
        delay = ::GetDoubleClickTime() * 4 / 5;
        break;
    case WM_MOUSEMOVE:
        delay = ::GetDoubleClickTime() / 10;
        break;
    // Timer calls pass message 0 and only update inside here; RunBarTracking itself sends their
    // repeats.
    default:
        return;
    }
    // A command goes out at once only when the cursor has just come inside, and a new repeat timer
    // starts with it.
    if (cameInside) {
        track->timerId = ::SetTimer(m_hWnd, kSKScrollRepeatTimer, delay, nullptr);
        SendTrackCommand(track);
    }
}

void CSKSkinObjectFrame::ApplyThumbPos(SkinScrollBarTrack* track, int px)
{
    SkinScrollBarInfo* bar = track->bar;
    // An unchanged pixel does nothing, so moves along the cross axis send no notifications.
    if (px == track->lastThumbPx)
        return;
    for (;;) {
        // SB_THUMBTRACK is sent only when the mapped position changes; a pixel past the end of
        // travel is pulled back to the end and mapped again.
        track->trackPosNew = ThumbPosToScrollPos(bar, px);
        if (track->trackPosNew == track->trackPos)
            break;
        NotifyScroll(track->ctlWindow, track->notifyWindow, SB_THUMBTRACK, track->trackPosNew, track->vertical);
        track->trackPos = track->trackPosNew;
        if (px > bar->pxThumbMin + bar->thumbTravel) {
            px = bar->pxThumbMin + bar->thumbTravel;
            continue;
        }
        break;
    }
    // The thumb is moved to the pixel itself; RepaintBar skips the geometry refresh while this bar
    // is dragged, so these values are the ones painted.
    bar->pxThumbStart = px;
    bar->pxThumbEnd = px + bar->thumbLength;
    track->lastThumbPx = px;
    RepaintBar(bar);
}

void CSKSkinObjectFrame::TrackThumb(SkinScrollBarTrack* track, UINT message, POINT point)
{
    SkinScrollBarInfo* bar = track->bar;
    // Outside the tracking rectangle the thumb snaps back to where the drag started.
    int px = bar->dragThumbStart;
    if (::PtInRect(&track->trackRect, point))
        px = std::clamp(BarAxis(bar, point) + track->dragOffset, bar->pxThumbMin,
                        bar->pxThumbMin + std::max(0, bar->thumbTravel));
    ApplyThumbPos(track, px);
    track->inside = 1;
    if (message == WM_LBUTTONUP)
        EndTracking(track);
}

// A modal loop that holds the capture and reads the message queue itself until the button is
// released or the capture is lost; mouse messages are consumed here and not dispatched.
void CSKSkinObjectFrame::RunBarTracking(POINT point, SkinScrollBarInfo* record, BOOL shiftDown)
{
    HWND window = m_hWnd;
    SkinScrollBarTrack track;
    track.vertical = record->vertical;
    track.barKind = record->barKind;
    track.bar = record;
    // A control notifies its parent with its own handle and works in client coordinates; a frame
    // bar notifies the window itself in window coordinates.
    if (record->barKind == SB_CTL) {
        track.ctlWindow = window;
        track.notifyWindow = ::GetParent(window);
        track.windowCoords = 0;
    } else {
        track.notifyWindow = window;
        track.windowCoords = 1;
    }
    const int c = BarAxis(record, point);
    track.trackRect = record->rect;
    RECT& r = track.trackRect;
    // References into trackRect let one branch narrow it along the axis for either orientation.
    LONG& axisStart = record->vertical ? r.top : r.left;
    LONG& axisEnd = record->vertical ? r.bottom : r.right;
    bool thumb = false;
    if (c < record->pxUpArrowEnd) {
        record->highlight = kSKBarHitUpArrow;
        track.command = SB_LINEUP;
        axisEnd = record->pxUpArrowEnd;
    } else if (c >= record->pxDownArrowStart) {
        record->highlight = kSKBarHitDownArrow;
        track.command = SB_LINEDOWN;
        axisStart = record->pxDownArrowStart;
    } else if (c < record->pxThumbStart) {
        record->highlight = kSKBarHitPageUp;
        track.command = SB_PAGEUP;
        axisStart = record->pxUpArrowEnd;
        axisEnd = record->pxThumbStart;
        // Shift on a page area drags the thumb instead, centred on the cursor through the
        // dragOffset set below.
        thumb = shiftDown;
    } else if (c < record->pxThumbEnd) {
        record->highlight = kSKBarHitThumb;
        thumb = true;
    } else {
        record->highlight = kSKBarHitPageDown;
        track.command = SB_PAGEDOWN;
        axisStart = record->pxThumbEnd;
        axisEnd = record->pxDownArrowStart;
        thumb = shiftDown;
    }
    if (thumb) {
        // A thumb that fills the whole track has nothing to drag, so no tracking starts.
        if (record->thumbLength >= record->pxDownArrowStart - record->pxUpArrowEnd) {
            record->highlight = 0;
            return;
        }
        track.command = kSKScrollThumbDrag;
        track.thumbTracking = 1;
        const int thickness = record->pxCrossEnd - record->pxCrossStart;
        // While dragging, the tracking rectangle is the bar grown by eight bar thicknesses across
        // it and by twice the thumb metric along it; leaving it snaps the thumb back.
        const int ends = 2 * ::GetSystemMetrics(record->vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
        r = record->rect;
        if (record->vertical)
            InflateRect4(&r, 8 * thickness, ends, 8 * thickness, ends);
        else
            InflateRect4(&r, ends, 8 * thickness, ends, 8 * thickness);
        record->dragThumbStart = record->pxThumbStart;
        track.lastThumbPx = record->pxThumbStart;
        track.trackPos = track.trackPosNew = record->pos;
        // The offset keeps the grab point: a thumb at 90 pressed at 100 gives -10, so a cursor at
        // 130 puts the thumb at 120.
        track.dragOffset = shiftDown ? -record->thumbLength / 2 : record->pxThumbStart - c;
    }
    // m_tracking points at this stack record; every return after this line clears it first.
    m_tracking = &track;
    ::SetCapture(window);
    if (thumb)
        NotifyScroll(track.ctlWindow, track.notifyWindow, SB_THUMBTRACK, record->pos, track.vertical);
    if (thumb)
        TrackThumb(&track, WM_LBUTTONDOWN, point);
    else
        TrackPart(&track, WM_LBUTTONDOWN, point);
    // Converts a screen point into the record's own coordinates: mirrored window coordinates for a
    // frame bar, client coordinates for a control.
    auto toBar = [&](POINT screen) {
        if (track.windowCoords)
            ScreenToBarFrame(&screen);
        else
            ::ScreenToClient(window, &screen);
        return screen;
    };
    while (::GetCapture() == window && track.notifyWindow) {
        MSG msg{};
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // On WM_QUIT the loop ends and the quit is posted again, so the outer message loop still
        // sees it.
        if (got == 0) {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        // Each repeat re-arms the timer at the 1/10 interval; SetTimer with the same id replaces
        // the running one. Commands go out only while the cursor is inside the part.
        if (msg.message == WM_TIMER && msg.wParam == kSKScrollRepeatTimer && msg.hwnd == window) {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            TrackPart(&track, 0, toBar(cursor));
            if (track.inside && track.notifyWindow) {
                track.timerId = ::SetTimer(window, kSKScrollRepeatTimer, ::GetDoubleClickTime() / 10, nullptr);
                SendTrackCommand(&track);
            }
        } else if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSEWHEEL) {
            const POINT at = toBar(msg.pt);
            if (track.thumbTracking) {
                // A move with the left button up means the release was not seen, so it is treated
                // as the release.
                const bool released = msg.message == WM_MOUSEMOVE && !(msg.wParam & MK_LBUTTON);
                TrackThumb(&track, released ? WM_LBUTTONUP : msg.message, at);
            } else {
                TrackPart(&track, msg.message, at);
            }
        } else {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // A window destroyed inside the loop is not touched again (the
        // caller's reference keeps this object).
        if (!::IsWindow(window) || m_hWnd != window) {
            // The window is gone or the object is no longer attached to it, so nothing is painted
            // and no capture or timer is touched.
            m_tracking = nullptr;
            record->highlight = 0;
            return;
        }
    }
    // A normal end: the repeat timer and the capture are let go, and the bar is repainted without
    // its highlight.
    if (track.timerId)
        ::KillTimer(window, track.timerId);
    if (::GetCapture() == window)
        ::ReleaseCapture();
    record->highlight = 0;
    m_tracking = nullptr;
    RepaintBar(record);
}
