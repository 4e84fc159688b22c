// The progress bar ("msctls_progress32"): a position within a range shown
// as chunks or a smooth bar filling its inside in proportion, or with
// PBS_MARQUEE a block that moves along it on the layer's clock.
#include <algorithm>

#include "control.h"
#include "win/commctrl.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl {

namespace {

constexpr UINT_PTR kMarqueeTimer = 1;
// The marquee's timer period in milliseconds, used when PBM_SETMARQUEE gives none.
constexpr UINT kDefaultMarqueePeriod = 30;
constexpr int kChunkGap = 2;
constexpr int kMarqueeChunks = 5;

// pos stays within low..max(low, high), so an inverted range pins it at low.
struct ProgressState : ControlState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    int marqueeOffset = 0;  // pixels from the inside's start to the block's
};

bool IsVertical(HWND window)
{
    return StyleOf(window) & PBS_VERTICAL;
}

// The inside of the bar, one pixel in from the client edges.
RECT Inside(HWND window)
{
    RECT inside;
    GetClientRect(window, &inside);
    InflateRect(&inside, -1, -1);
    return inside;
}

int ChunkSize(const RECT& inside, bool vertical)
{
    // Two thirds of the bar's thickness, at least 1. An inside 18 pixels high gives 12-pixel
    // chunks.
    const int across = vertical ? inside.right - inside.left : inside.bottom - inside.top;
    return std::max(1, across * 2 / 3);
}

// A stretch [from, to) along the bar, from its start (the bottom of a
// vertical bar).
void FillStretch(HDC dc, const RECT& inside, bool vertical, int from, int to, COLORREF color)
{
    const int length = vertical ? inside.bottom - inside.top : inside.right - inside.left;
    // Parts outside the inside's length are clipped, so callers may pass negative or overlong
    // stretches.
    from = std::clamp(from, 0, length);
    to = std::clamp(to, 0, length);
    if (to <= from)
        return;
    RECT part = vertical ? RECT{inside.left, inside.bottom - to, inside.right, inside.bottom - from}
                         : RECT{inside.left + from, inside.top, inside.left + to, inside.bottom};
    FillSolid(dc, part, color);
}

void Paint(ProgressState& state, HDC dc)
{
    HWND window = state.window;
    RECT client;
    GetClientRect(window, &client);
    // The background comes from the parent's WM_CTLCOLORSTATIC brush before the bar is drawn.
    FillRect(dc, &client, ParentBrush(window, dc, WM_CTLCOLORSTATIC));
    const DWORD style = StyleOf(window);
    const bool vertical = IsVertical(window);
    const RECT inside = Inside(window);
    const int length = vertical ? inside.bottom - inside.top : inside.right - inside.left;
    const COLORREF color = GetSysColor(IsWindowEnabled(window) ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW);
    const bool smooth = style & PBS_SMOOTH;
    const int chunk = ChunkSize(inside, vertical);
    if (style & PBS_MARQUEE) {
        // The block wraps round from the end to the start.
        const int block = smooth ? length / 5 : kMarqueeChunks * (chunk + kChunkGap) - kChunkGap;
        auto draw = [&](int from, int to) {
            // Drawing again one length earlier brings back the part past the end. With length 200,
            // offset 180 and block 68, the passes fill 180..200 and 0..48.
            for (int start : {from, from - length}) {
                if (smooth) {
                    FillStretch(dc, inside, vertical, start, start + (to - from), color);
                    continue;
                }
                for (int c = start; c < start + (to - from); c += chunk + kChunkGap)
                    FillStretch(dc, inside, vertical, c, c + chunk, color);
            }
        };
        draw(state.marqueeOffset, state.marqueeOffset + block);
        return;
    }
    // In 64 bits: the range may take in every int.
    const long long span = static_cast<long long>(state.high) - state.low;
    const long long done = static_cast<long long>(state.pos) - state.low;
    // Rounded to the nearest pixel: length 300, range 0..100 and pos 33 give (9900 + 50) / 100 =
    // 99. An empty or inverted range fills nothing.
    const int filled = span > 0 ? static_cast<int>((length * done + span / 2) / span) : 0;
    if (smooth) {
        FillStretch(dc, inside, vertical, 0, filled, color);
        return;
    }
    // The last chunk is drawn whole, so it may run past filled, up to the inside's end.
    for (int c = 0; c < filled; c += chunk + kChunkGap)
        FillStretch(dc, inside, vertical, c, c + chunk, color);
}

// Returns the previous position, and repaints only on a change. The 64-bit argument lets
// PBM_DELTAPOS add without overflow before clamping.
LRESULT SetPos(ProgressState& state, long long pos)
{
    int previous = state.pos;
    state.pos = static_cast<int>(std::clamp<long long>(pos, state.low, std::max(state.low, state.high)));
    if (state.pos != previous)
        InvalidateRect(state.window, nullptr, FALSE);
    return previous;
}

LRESULT SetRange(ProgressState& state, int low, int high)
{
    // The old range is packed into 16 bits each, so larger bounds do not survive in the return
    // value.
    LRESULT previous = MAKELONG(state.low, state.high);
    state.low = low;
    state.high = high;
    state.pos = std::clamp(state.pos, state.low, std::max(state.low, state.high));
    InvalidateRect(state.window, nullptr, FALSE);
    return previous;
}

LRESULT Handle(ProgressState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case PBM_SETRANGE:
        // LOWORD and HIWORD are unsigned, so PBM_SETRANGE cannot set negative bounds.
        return SetRange(state, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return SetRange(state, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (lParam)
            *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{state.low, state.high};
        // A nonzero wParam asks for the low bound, zero for the high one.
        return wParam ? state.low : state.high;
    case PBM_SETPOS:
        return SetPos(state, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return SetPos(state, static_cast<long long>(state.pos) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return state.pos;
    case PBM_SETSTEP: {
        int previous = state.step;
        state.step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT: {
        // Past the end the bar starts again from the beginning.
        long long pos = static_cast<long long>(state.pos) + state.step;
        const long long span = static_cast<long long>(state.high) - state.low;
        if (span <= 0)
            pos = state.low;
        else if (pos > state.high)
            pos = state.low + (pos - state.low) % span;
        else if (pos < state.low)
            pos = state.high - (state.low - pos) % span;
        return SetPos(state, pos);
    }
    case PBM_SETMARQUEE:
        // Refused without PBS_MARQUEE. lParam is the period in milliseconds, and zero or below
        // takes the default.
        if (!(StyleOf(window) & PBS_MARQUEE))
            return FALSE;
        if (wParam)
            SetTimer(window, kMarqueeTimer, lParam > 0 ? static_cast<UINT>(lParam) : kDefaultMarqueePeriod, nullptr);
        else
            KillTimer(window, kMarqueeTimer);
        return TRUE;
    case WM_TIMER: {
        if (wParam != kMarqueeTimer)
            return DefWindowProcW(window, message, wParam, lParam);
        RECT inside = Inside(window);
        const bool vertical = IsVertical(window);
        const int length = std::max(1, vertical ? inside.bottom - inside.top : inside.right - inside.left);
        // Each tick moves the block one chunk and gap, wrapping at the length. The length is kept
        // at least 1, so the modulo never divides by zero.
        state.marqueeOffset = (state.marqueeOffset + ChunkSize(inside, vertical) + kChunkGap) % length;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<ProgressState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
