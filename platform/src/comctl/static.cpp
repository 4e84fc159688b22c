// The static control ("Static"): one text in the parent's colours, laid out
// as its style says.
#include <string>

#include "control.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace tessel::platform::comctl {

namespace {

struct StaticState : ControlState {};

// Maps the SS_ type to a DrawText alignment; any type not listed draws as left-aligned, wrapped
// text. SS_CENTERIMAGE trades wrapping for one vertically centred line, so SS_CENTER with
// SS_CENTERIMAGE gives DT_CENTER, DT_SINGLELINE and DT_VCENTER.
UINT TextFormat(HWND window, DWORD style)
{
    UINT format = 0;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format = DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format = DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format = DT_LEFT;
        break;
    default:
        format = DT_LEFT | DT_WORDBREAK;
        break;
    }
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (style & SS_ENDELLIPSIS)
        format |= DT_END_ELLIPSIS;
    // Hides the & underlines while the window's UI state says accelerators are hidden.
    if (HidesAccelerators(window))
        format |= DT_HIDEPREFIX;
    return format;
}

void Paint(StaticState& state, HDC dc)
{
    HWND window = state.window;
    RECT client;
    GetClientRect(window, &client);
    // The background is the brush the parent gives for WM_CTLCOLORSTATIC; the transparent mode set
    // below keeps it showing behind the glyphs.
    HBRUSH brush = ParentBrush(window, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    if (state.font)
        SelectObject(dc, state.font);
    // Disabled text is grey; enabled text keeps the DC's current colour.
    if (!IsWindowEnabled(window))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    std::wstring text = WindowText(window);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, TextFormat(window, StyleOf(window)));
}

LRESULT Handle(StaticState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    LRESULT result = 0;
    switch (message) {
    case WM_NCHITTEST:
        // Without SS_NOTIFY the mouse goes through to what lies below.
        return (StyleOf(window) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        if (StyleOf(window) & SS_NOTIFY)
            NotifyParent(window, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (StyleOf(window) & SS_NOTIFY)
            NotifyParent(window, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        // The parent hears of the change first. It may destroy the control in answer, so the
        // redraw follows only if the control still lives.
        if (StyleOf(window) & SS_NOTIFY)
            NotifyParent(window, wParam ? STN_ENABLE : STN_DISABLE);
        if (!state.destroyed)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_SETTEXT:
        // DefWindowProcW stores the new text, and the whole control is then erased and redrawn.
        result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    case WM_UPDATEUISTATE:
        // A change of UI state can show or hide the & underlines, so the text is redrawn.
        result = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return result;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<StaticState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
