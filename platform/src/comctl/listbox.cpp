// The list box ("ListBox") and the combo box's own list ("ComboLBox"): a
// column of texts one line high, at most one of them selected, scrolled
// with the window's vertical scroll bar. The combo box's list is a pop-up
// that the combo box drops; it tells the combo box what the mouse picked.
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "control.h"
#include "win/listbox.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl {

namespace {

// Keeps the items and all view state in ListBoxState, and draws and hit-tests rows by arithmetic
// on top and itemHeight, so MeasureItems must run at creation and after font changes. Selection
// changes go through Select, which never notifies, or UserSelect, which clamps and notifies a
// plain list box's parent; both scroll the choice into view through EnsureVisible and ScrollTo,
// which keep top within 0..MaxTop and refresh the scroll bar. For a "ComboLBox", WM_NCCREATE
// records the combo box from the create parameter, and kComboListDrop switches the dropped state.
// While dropped, mouse handling selects without notifying and answers the combo box with
// kComboListDone: TRUE for a pick, FALSE to dismiss.
struct Item {
    std::wstring text;
    ULONG_PTR data = 0;
};

struct ListBoxState : ControlState {
    std::vector<Item> items;
    // Index of the selected item, -1 for none.
    int selection = -1;
    // Index of the item drawn in the first row; kept within 0..MaxTop.
    int top = 0;
    // Row height in pixels, at least 1 so the divisions by it are defined.
    int itemHeight = 1;
    bool focus = false;
    bool tracking = false;   // a mouse press holds the capture
    bool scrollBar = false;  // made with WS_VSCROLL: the bar shows while the items can scroll
    HWND combo = nullptr;    // the combo box of a "ComboLBox"
    bool dropped = false;    // a combo box's list while it shows
    bool entered = false;    // the mouse went over the dropped list since it dropped

    int Count() const { return static_cast<int>(items.size()); }
    // An index sent as -1 arrives as the largest WPARAM and fails the test, as does any index at
    // or past the count.
    bool Valid(WPARAM index) const { return static_cast<size_t>(index) < items.size(); }
};

// Orders texts as a sorted list keeps them: without regard to case.
bool TextBefore(const std::wstring& a, const std::wstring& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        // towlower on both sides puts "apple" before "Banana", which a plain comparison of code
        // units would reverse.
        return std::towlower(static_cast<wint_t>(x)) < std::towlower(static_cast<wint_t>(y));
    });
}

int VisibleRows(const ListBoxState& state)
{
    RECT client;
    GetClientRect(state.window, &client);
    // A partly shown last row does not count: 100 pixels at 16 per row gives 6.
    return std::max(1, static_cast<int>(client.bottom - client.top) / state.itemHeight);
}

int MaxTop(const ListBoxState& state)
{
    // 10 items in 6 rows give 4, the last top that still fills the view.
    return std::max(0, state.Count() - VisibleRows(state));
}

void UpdateScrollBar(ListBoxState& state)
{
    if (!state.scrollBar)
        return;
    // The range runs from 0 to count − 1 and the page is the number of visible rows, so the thumb
    // position is top itself.
    SCROLLINFO info{sizeof(info),
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    std::max(0, state.Count() - 1),
                    static_cast<UINT>(VisibleRows(state)),
                    state.top,
                    0};
    SetScrollInfo(state.window, SB_VERT, &info, TRUE);
}

void ScrollTo(ListBoxState& state, int top)
{
    top = std::clamp(top, 0, MaxTop(state));
    if (top == state.top)
        return;
    state.top = top;
    UpdateScrollBar(state);
    InvalidateRect(state.window, nullptr, TRUE);
}

void EnsureVisible(ListBoxState& state, int index)
{
    if (index < 0)
        return;
    const int rows = VisibleRows(state);
    if (index < state.top)
        ScrollTo(state, index);
    else if (index >= state.top + rows)
        ScrollTo(state, index - rows + 1);
}

void Select(ListBoxState& state, int index)
{
    if (index == state.selection)
        return;
    state.selection = index;
    EnsureVisible(state, index);
    InvalidateRect(state.window, nullptr, TRUE);
}

// A selection the user made: the parent hears of it with LBN_SELCHANGE
// (LBS_NOTIFY); a combo box's list keeps it to itself until it is picked.
void UserSelect(ListBoxState& state, int index)
{
    // Clamping lets key handlers pass out-of-range targets. Down on the last item asks for Count,
    // lands on the last item again and sends no notification; an empty list gives -1.
    index = state.Count() ? std::clamp(index, 0, state.Count() - 1) : -1;
    if (index == state.selection) {
        EnsureVisible(state, index);
        return;
    }
    Select(state, index);
    if (!state.combo && (StyleOf(state.window) & LBS_NOTIFY))
        NotifyParent(state.window, LBN_SELCHANGE);
}

int ItemAt(const ListBoxState& state, POINT point)
{
    RECT client;
    GetClientRect(state.window, &client);
    if (!PtInRect(&client, point))
        return -1;
    // With top 4, y 35 and rows 16 high, the result is item 6; a row past the last item gives -1.
    const int index = state.top + point.y / state.itemHeight;
    return index < state.Count() ? index : -1;
}

void MeasureItems(ListBoxState& state)
{
    state.itemHeight = std::max(1, LineHeight(state.window, state.font));
    // A new height changes how many rows fit, so top is clamped again.
    state.top = std::clamp(state.top, 0, MaxTop(state));
    UpdateScrollBar(state);
}

// A combo box's list asks the combo box for its colours, which asks its
// parent; a list box asks its parent.
HBRUSH Background(const ListBoxState& state, HDC dc)
{
    const UINT message = IsWindowEnabled(state.window) ? WM_CTLCOLORLISTBOX : WM_CTLCOLORSTATIC;
    if (!state.combo)
        return ParentBrush(state.window, dc, message);
    // The combo box gets the list's DC and handle; if it returns no brush, DefWindowProcW supplies
    // one.
    LRESULT brush =
        SendMessageW(state.combo, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(state.window));
    if (!brush)
        brush =
            DefWindowProcW(state.window, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(state.window));
    return reinterpret_cast<HBRUSH>(brush);
}

void Paint(ListBoxState& state, HDC dc)
{
    HWND window = state.window;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, Background(state, dc));
    if (state.font)
        SelectObject(dc, state.font);
    SetBkMode(dc, TRANSPARENT);
    const bool enabled = IsWindowEnabled(window);
    // Read once, before the loop changes the DC's colour for the selected row; reading it later
    // would return the highlight text colour.
    const COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    for (int i = state.top; i < state.Count(); ++i) {
        RECT row{client.left, client.top + (i - state.top) * state.itemHeight, client.right, 0};
        row.bottom = row.top + state.itemHeight;
        // A partly shown last row is still drawn; drawing stops at the first row that starts below
        // the client area.
        if (row.top >= client.bottom)
            break;
        if (i == state.selection && enabled) {
            FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        RECT textRect{row.left + 2, row.top, row.right - 1, row.bottom};
        const std::wstring& label = state.items[static_cast<size_t>(i)].text;
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (i == state.selection && state.focus && !HidesFocus(window))
            DrawFocusRect(dc, &row);
    }
}

void KeyDown(ListBoxState& state, WPARAM key)
{
    // Paging keeps one row of overlap: 6 visible rows move 5.
    const int page = std::max(1, VisibleRows(state) - 1);
    // With no selection, from is top − 1, so Down selects the top row, and Up selects it too.
    const int from = state.selection < 0 ? state.top - 1 : state.selection;
    switch (key) {
    case VK_UP:
        UserSelect(state, state.selection < 0 ? state.top : from - 1);
        break;
    case VK_DOWN:
        UserSelect(state, from + 1);
        break;
    case VK_HOME:
        UserSelect(state, 0);
        break;
    case VK_END:
        UserSelect(state, state.Count() - 1);
        break;
    case VK_PRIOR:
        // With no selection, paging starts from 0. From selection 2 with a page of 5, PgDn asks
        // for 7, which UserSelect clamps.
        UserSelect(state, std::max(from, 0) - page);
        break;
    case VK_NEXT:
        UserSelect(state, std::max(from, 0) + page);
        break;
    default:
        break;
    }
}

void VScroll(ListBoxState& state, WPARAM wParam)
{
    // The scroll bar pages by all visible rows, one more than the keyboard's page.
    const int page = VisibleRows(state);
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        ScrollTo(state, state.top - 1);
        break;
    case SB_LINEDOWN:
        ScrollTo(state, state.top + 1);
        break;
    case SB_PAGEUP:
        ScrollTo(state, state.top - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(state, state.top + page);
        break;
    case SB_TOP:
        ScrollTo(state, 0);
        break;
    case SB_BOTTOM:
        ScrollTo(state, MaxTop(state));
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // SIF_TRACKPOS gives the thumb's position while it is dragged, before nPos is updated.
        SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(state.window, SB_VERT, &info);
        ScrollTo(state, info.nTrackPos);
        break;
    }
    default:
        break;
    }
}

// The dropped list holds the capture: a press on its scroll bar scrolls a
// line at the arrows and a page beside the thumb; a press elsewhere outside
// it closes it.
void DroppedPress(ListBoxState& state, POINT point)
{
    RECT client;
    GetClientRect(state.window, &client);
    POINT screen = point;
    // Under the capture, the press arrives in client coordinates; the frame test needs screen
    // coordinates and covers the scroll bar as well as the rows.
    ClientToScreen(state.window, &screen);
    RECT frame;
    GetWindowRect(state.window, &frame);
    if (!PtInRect(&frame, screen)) {
        SendMessageW(state.combo, kComboListDone, FALSE, 0);
        return;
    }
    // Right of the client area but inside the frame lies the scroll bar.
    if (point.x >= client.right) {
        const int arrow = GetSystemMetrics(SM_CYVSCROLL);
        // With client bottom 120 and arrows 17 high: y 5 scrolls a line up, y 110 a line down, y
        // 40 a page up and y 80 a page down.
        WPARAM code = point.y < arrow                    ? SB_LINEUP
                      : point.y >= client.bottom - arrow ? SB_LINEDOWN
                      : point.y < client.bottom / 2      ? SB_PAGEUP
                                                         : SB_PAGEDOWN;
        VScroll(state, code);
        return;
    }
    // A press on an item only selects it; the pick comes on release.
    int index = ItemAt(state, point);
    if (index >= 0) {
        state.entered = true;
        Select(state, index);
    }
}

LRESULT Handle(ListBoxState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_SETFONT:
        MeasureItems(state);
        return 0;
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A class given as an atom cannot be compared as text, so IS_INTRESOURCE rules it out;
        // only a "ComboLBox" created with a non-null create parameter gets a combo box.
        if (create && create->lpCreateParams && create->lpszClass && !IS_INTRESOURCE(create->lpszClass) &&
            std::wstring(create->lpszClass) == kComboListClass)
            state.combo = static_cast<HWND>(create->lpCreateParams);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CREATE:
        // Read once here; UpdateScrollBar does nothing for a list made without WS_VSCROLL.
        state.scrollBar = StyleOf(window) & WS_VSCROLL;
        MeasureItems(state);
        return 0;
    case WM_SIZE:
        // A new height changes how many rows fit, so top is clamped and the bar's page is
        // refreshed.
        state.top = std::clamp(state.top, 0, MaxTop(state));
        UpdateScrollBar(state);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Claiming arrows and characters keeps a dialog from using those keys to move between
        // controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
        // A press on a combo box's list does not activate it, so the window that holds the combo
        // box stays active.
        return state.combo ? MA_NOACTIVATE : DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
        state.focus = true;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        state.focus = false;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN:
        KeyDown(state, wParam);
        return 0;
    case WM_VSCROLL:
        VScroll(state, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        // Integer division drops partial notches: a delta of 240 gives 2 notches and moves top up
        // 6, while a delta below 120 scrolls nothing.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        ScrollTo(state, state.top - 3 * notches);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (state.dropped) {
            DroppedPress(state, point);
            return 0;
        }
        // Only a plain list box takes the focus; a combo box's list leaves it where it is.
        if (!state.combo && GetFocus() != window)
            SetFocus(window);
        // SetFocus and UserSelect's notification hand control to other windows, which may destroy
        // this one, so nothing more is done after that.
        if (state.destroyed)
            return 0;
        int index = ItemAt(state, point);
        if (index >= 0)
            UserSelect(state, index);
        if (state.destroyed)
            return 0;
        // The capture sends the release here wherever it happens, so tracking always ends.
        SetCapture(window);
        state.tracking = true;
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int index = ItemAt(state, point);
        // Hovering over the dropped list selects without notifying and marks the list as entered.
        if (state.dropped && index >= 0) {
            state.entered = true;
            Select(state, index);
        } else if (state.tracking && index >= 0) {
            UserSelect(state, index);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // ReleaseCapture also sends WM_CAPTURECHANGED, which clears tracking again.
        if (state.tracking) {
            state.tracking = false;
            ReleaseCapture();
            return 0;
        }
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The release of the press that dropped the list leaves it open.
        if (state.dropped && state.entered && ItemAt(state, point) >= 0)
            SendMessageW(state.combo, kComboListDone, TRUE, 0);
        return 0;
    }
    case WM_CAPTURECHANGED:
        state.tracking = false;
        // lParam is the window taking the capture; losing it to another window dismisses the list.
        if (state.dropped && reinterpret_cast<HWND>(lParam) != window)
            SendMessageW(state.combo, kComboListDone, FALSE, 0);
        return 0;
    case kComboListDrop:
        state.dropped = wParam != 0;
        // entered restarts at each drop, so the release of the press that dropped the list cannot
        // pick.
        state.entered = false;
        if (state.dropped) {
            EnsureVisible(state, state.selection);
            UpdateScrollBar(state);
        }
        return 0;
    case LB_ADDSTRING: {
        Item item{lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"", 0};
        auto at = state.items.end();
        if (StyleOf(window) & LBS_SORT)
            at = std::upper_bound(state.items.begin(), state.items.end(), item,
                                  [](const Item& a, const Item& b) { return TextBefore(a.text, b.text); });
        const int index = static_cast<int>(at - state.items.begin());
        state.items.insert(at, std::move(item));
        // Shifting the selection keeps the same item selected: selection 1 ("Cherry") becomes 2.
        if (state.selection >= index)
            ++state.selection;
        UpdateScrollBar(state);
        InvalidateRect(window, nullptr, TRUE);
        return index;
    }
    case LB_GETCOUNT:
        return state.Count();
    case LB_SETCURSEL:
        // An invalid index, -1 included, clears the selection and returns LB_ERR; neither path
        // notifies the parent.
        if (!state.Valid(wParam)) {
            Select(state, -1);
            return LB_ERR;
        }
        Select(state, static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam);
    case LB_GETCURSEL:
        return state.selection;
    case LB_GETTEXT: {
        if (!state.Valid(wParam) || !lParam)
            return LB_ERR;
        const std::wstring& text = state.items[wParam].text;
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        // LB_GETTEXT carries no buffer size; the caller sizes the buffer from LB_GETTEXTLEN plus
        // one for the terminator.
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = L'\0';
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN:
        return state.Valid(wParam) ? static_cast<LRESULT>(state.items[wParam].text.size()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!state.Valid(wParam))
            return LB_ERR;
        state.items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case LB_GETITEMDATA:
        return state.Valid(wParam) ? static_cast<LRESULT>(state.items[wParam].data) : LB_ERR;
    case LB_GETITEMHEIGHT:
        return state.itemHeight;
    case LB_GETTOPINDEX:
        return state.top;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<ListBoxState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
