// The combo box ("ComboBox") as a drop-down list: a selection field one
// line high with a button, and a "ComboLBox" pop-up that holds the items
// and drops below the field. The combo box keeps the selection; the list's
// own selection follows the mouse and the keys while it is dropped and
// becomes the combo box's when an item is picked.
#include <algorithm>
#include <string>
#include <utility>

#include "control.h"
#include "win/listbox.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace tessel::platform::comctl {

namespace {

struct ComboBoxState : ControlState {
    // The pop-up list is created in WM_CREATE with the box as its owner and destroyed in
    // WM_DESTROY.
    HWND list = nullptr;
    // The chosen item's index, or -1. While the list is dropped, its own selection may differ from
    // this one.
    int selection = -1;
    bool dropped = false;
    bool focus = false;
    // At least 1, so the division in Drop never divides by zero.
    int itemHeight = 1;  // a line of the list
    // For example, a box created 200 high with a 24-pixel window gets 176.
    int listHeight = 0;  // the most the dropped list may take, from the height the box was made with
};

// The selection field is two pixels higher than a line; the window adds a
// sunken edge and a pixel of margin round it.
int FieldHeight(const ComboBoxState& state)
{
    // For example, a 16-pixel line gives an 18-pixel field and, with 2-pixel edges, a window 18 +
    // 4 + 2 = 24 high.
    return state.itemHeight + 2;
}

int WindowHeight(const ComboBoxState& state)
{
    return FieldHeight(state) + 2 * GetSystemMetrics(SM_CYEDGE) + 2;
}

int Count(const ComboBoxState& state)
{
    return static_cast<int>(SendMessageW(state.list, LB_GETCOUNT, 0, 0));
}

std::wstring ItemText(const ComboBoxState& state, int index)
{
    // An index that is not valid, -1 included, gives a negative length here, and so an empty
    // string.
    LRESULT length = SendMessageW(state.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return std::wstring();
    // One extra character makes room for the terminator that LB_GETTEXT writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = SendMessageW(state.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
    return text;
}

// Measures the font's line and makes the window one field high.
void Measure(ComboBoxState& state)
{
    // The resize goes through WM_WINDOWPOSCHANGING. Since it asks for exactly the window height,
    // listHeight stays as it was.
    state.itemHeight = std::max(1, LineHeight(state.window, state.font));
    RECT rect;
    GetWindowRect(state.window, &rect);
    SetWindowPos(state.window, nullptr, 0, 0, rect.right - rect.left, WindowHeight(state),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Drop(ComboBoxState& state)
{
    if (state.dropped || !IsWindowEnabled(state.window))
        return;
    RECT field;
    GetWindowRect(state.window, &field);
    const int border = 2 * GetSystemMetrics(SM_CYBORDER);
    // For example, with listHeight 100, a 2-pixel border and 16-pixel lines, at most 6 rows fit:
    // 10 items show 6 rows in 98 pixels. An empty list still shows one row.
    const int rows = std::clamp(Count(state), 1, std::max(1, (state.listHeight - border) / state.itemHeight));
    const int height = rows * state.itemHeight + border;
    // Below the field, or above it when the screen ends first.
    int top = field.bottom;
    // The list flips above the field only when it also fits there; otherwise it stays below, even
    // past the screen's end.
    if (top + height > GetSystemMetrics(SM_CYSCREEN) && field.top - height >= 0)
        top = field.top - height;
    SendMessageW(state.list, LB_SETCURSEL, static_cast<WPARAM>(state.selection), 0);
    state.dropped = true;
    // The list opens topmost and without activation, so the box keeps the focus and takes the
    // keys.
    SetWindowPos(state.list, HWND_TOPMOST, field.left, top, field.right - field.left, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SendMessageW(state.list, kComboListDrop, TRUE, 0);
    // With the capture on the list, all mouse input goes to it while it is dropped.
    SetCapture(state.list);
    InvalidateRect(state.window, nullptr, TRUE);
}

// Closes the list; with pick the list's selection becomes the box's.
void Close(ComboBoxState& state, bool pick)
{
    if (!state.dropped)
        return;
    state.dropped = false;
    SendMessageW(state.list, kComboListDrop, FALSE, 0);
    // The list's selection is read before it is hidden, since the else branch below may overwrite
    // it.
    const int picked = static_cast<int>(SendMessageW(state.list, LB_GETCURSEL, 0, 0));
    if (GetCapture() == state.list)
        ReleaseCapture();
    ShowWindow(state.list, SW_HIDE);
    InvalidateRect(state.window, nullptr, TRUE);
    // A pick counts only for a real item that differs from the current one. Otherwise the list is
    // put back on the box's selection.
    if (pick && picked >= 0 && picked != state.selection) {
        state.selection = picked;
        NotifyParent(state.window, CBN_SELCHANGE);
    } else {
        SendMessageW(state.list, LB_SETCURSEL, static_cast<WPARAM>(state.selection), 0);
    }
}

// A key on the closed box changes the selection at once.
void Step(ComboBoxState& state, WPARAM key)
{
    const int count = Count(state);
    // An empty list ignores the keys.
    if (count == 0)
        return;
    int index = state.selection;
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        // From -1, Up gives 0, and so does Down (-1 + 1).
        index = std::max(index - 1, 0);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        index = index + 1;
        break;
    case VK_HOME:
    case VK_PRIOR:
        index = 0;
        break;
    case VK_END:
    case VK_NEXT:
        index = count - 1;
        break;
    default:
        return;
    }
    // Down on the last item stays on that item, so no CBN_SELCHANGE is sent.
    index = std::min(index, count - 1);
    if (index == state.selection)
        return;
    state.selection = index;
    SendMessageW(state.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    InvalidateRect(state.window, nullptr, TRUE);
    NotifyParent(state.window, CBN_SELCHANGE);
}

void KeyDown(ComboBoxState& state, WPARAM key)
{
    // F4 toggles the list; closing it with F4 keeps the item picked in the list.
    if (key == VK_F4) {
        if (state.dropped)
            Close(state, true);
        else
            Drop(state);
        return;
    }
    // On a closed box the arrow and paging keys move the selection directly and notify the parent.
    if (!state.dropped) {
        Step(state, key);
        return;
    }
    switch (key) {
    case VK_RETURN:
        Close(state, true);
        break;
    case VK_ESCAPE:
        Close(state, false);
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        // While the list is dropped, navigation keys go to the list. Only Return or F4 make its
        // choice the box's.
        SendMessageW(state.list, WM_KEYDOWN, key, 0);
        break;
    default:
        break;
    }
}

void Paint(ComboBoxState& state, HDC dc)
{
    HWND window = state.window;
    const bool enabled = IsWindowEnabled(window);
    RECT inner;
    GetClientRect(window, &inner);
    HBRUSH brush = ParentBrush(window, dc, enabled ? WM_CTLCOLORLISTBOX : WM_CTLCOLORSTATIC);
    DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &inner, brush);
    RECT button = inner;
    // The drop button is one scroll bar wide and is never wider than the inside of the box.
    button.left = std::max(inner.left, inner.right - GetSystemMetrics(SM_CXVSCROLL));
    DrawFrameControl(dc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (state.dropped ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    RECT field{inner.left, inner.top, button.left, inner.bottom};
    InflateRect(&field, -1, -1);
    if (state.font)
        SelectObject(dc, state.font);
    SetBkMode(dc, TRANSPARENT);
    // The field is highlighted only when the box has the focus, is closed and is enabled.
    const bool highlighted = state.focus && !state.dropped && enabled;
    if (highlighted) {
        FillSolid(dc, field, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!enabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    std::wstring text = ItemText(state, state.selection);
    RECT textRect{field.left + 2, field.top, field.right, field.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (highlighted && !HidesFocus(window))
        DrawFocusRect(dc, &field);
}

LRESULT Handle(ComboBoxState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_SETFONT:
        // The list gets the font first; Measure then sizes the box to the new line height.
        SendMessageW(state.list, WM_SETFONT, wParam, FALSE);
        Measure(state);
        return 0;
    case WM_CREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const DWORD sort = (StyleOf(window) & CBS_SORT) ? LBS_SORT : 0;
        // The list is a pop-up owned by the box. WS_EX_NOACTIVATE keeps the focus on the box when
        // the list is clicked.
        state.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass, L"",
                                     WS_POPUP | WS_BORDER | WS_VSCROLL | sort, 0, 0, create->cx, 0, window, nullptr,
                                     Instance(), window);
        if (!state.list)
            return -1;
        state.itemHeight = std::max(1, LineHeight(window, state.font));
        // The part of the created height that lies beyond the one-field window becomes the room
        // for the dropped list.
        state.listHeight = std::max(0, create->cy - WindowHeight(state));
        Measure(state);
        return 0;
    }
    case WM_DESTROY:
        if (state.list) {
            Close(state, false);
            // state.list is set to null before the destroy, so nothing later reaches the old
            // handle.
            DestroyWindow(std::exchange(state.list, nullptr));
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
        // The window stays one field high; a taller size given to it is the
        // room of the dropped list.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // For example, a request for 200 pixels on a 24-pixel box sets listHeight to 176, and the
        // box stays 24 high.
        if (!(pos->flags & SWP_NOSIZE) && pos->cy != WindowHeight(state)) {
            state.listHeight = std::max(0, pos->cy - WindowHeight(state));
            pos->cy = WindowHeight(state);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        // Return and Escape are asked for only while the list is dropped, so they close the list
        // and not the dialog.
        if (state.dropped && msg && msg->message == WM_KEYDOWN &&
            (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // The list's colours are the box's.
        return reinterpret_cast<LRESULT>(ParentBrush(window, reinterpret_cast<HDC>(wParam), message));
    case WM_SETFOCUS:
        state.focus = true;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        state.focus = false;
        // Losing the focus closes the list without a pick.
        Close(state, false);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        if (!wParam)
            Close(state, false);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != window)
            SetFocus(window);
        if (state.destroyed)
            return 0;
        // A click on the box while the list is dropped closes it without a pick.
        if (state.dropped)
            Close(state, false);
        else
            Drop(state);
        return 0;
    case WM_KEYDOWN:
        KeyDown(state, wParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            if (state.dropped)
                Close(state, true);
            else
                Drop(state);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
        // While dropped, the wheel scrolls the list. Otherwise each wheel message moves the
        // selection by one item.
        if (state.dropped)
            return SendMessageW(state.list, message, wParam, lParam);
        Step(state, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? VK_UP : VK_DOWN);
        return 0;
    case kComboListDone:
        // A nonzero wParam makes the list's selection the box's.
        Close(state, wParam != 0);
        return 0;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(ItemText(state, state.selection).size());
    case WM_GETTEXT:
        return CopyText(ItemText(state, state.selection), reinterpret_cast<LPWSTR>(lParam), TextSize(wParam));
    case CB_ADDSTRING: {
        LRESULT index = SendMessageW(state.list, LB_ADDSTRING, 0, lParam);
        // An item inserted at or before the selection shifts it down. For example, a sorted insert
        // at 0 moves selection 2 to 3; with -1 nothing shifts.
        if (index >= 0 && index <= state.selection)
            ++state.selection;
        return index;
    }
    case CB_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        const bool valid = index >= 0 && index < Count(state);
        // An index out of range clears the selection and returns CB_ERR. CB_SETCURSEL never sends
        // CBN_SELCHANGE.
        state.selection = valid ? index : -1;
        SendMessageW(state.list, LB_SETCURSEL, static_cast<WPARAM>(state.selection), 0);
        InvalidateRect(window, nullptr, TRUE);
        return valid ? index : CB_ERR;
    }
    case CB_GETCURSEL:
        return state.selection;
    case CB_SETITEMDATA:
        return SendMessageW(state.list, LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMDATA:
        return SendMessageW(state.list, LB_GETITEMDATA, wParam, lParam);
    case CB_GETITEMHEIGHT:
        // An index of -1 asks for the height of the selection field; any other index gets a list
        // line's height.
        return static_cast<int>(wParam) == -1 ? FieldHeight(state) : state.itemHeight;
    case CB_GETDROPPEDSTATE:
        return state.dropped;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<ComboBoxState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
