// The tab control ("SysTabControl32"): one row of tabs over a pane. Each tab
// is as wide as its caption and image with padding; the selected one is
// drawn two pixels larger on every side, over its neighbours and the pane's
// top edge.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "control.h"
#include "win/sysmetrics.h"
#include "win/tabctrl.h"

namespace tessel::platform::comctl {

namespace {

constexpr int kRowTop = 2;     // the row starts two pixels down, room for the selected tab
constexpr int kFirstLeft = 2;  // and two pixels in
constexpr int kPadX = 6;       // between a tab's edge and its content
constexpr int kPadY = 3;
constexpr int kImageGap = 3;   // between the image and the caption
constexpr int kPaneInset = 4;  // the pane's edge and margin round the display area

// One tab: its caption, an index into the image list (-1 for none), and the caller's value kept
// for TCIF_PARAM.
struct Tab {
    std::wstring text;
    int image = -1;
    LPARAM param = 0;
};

// selection is -1 when no tab is selected. focus follows WM_SETFOCUS and WM_KILLFOCUS, so only a
// focused control draws the focus rectangle.
struct TabState : ControlState {
    std::vector<Tab> tabs;
    int selection = -1;
    HIMAGELIST images = nullptr;
    bool focus = false;

    int Count() const { return static_cast<int>(tabs.size()); }
    // WPARAM is unsigned, so any index past the end fails this one comparison.
    bool Valid(WPARAM index) const { return static_cast<size_t>(index) < tabs.size(); }
};

// The tabs' row: its height and each tab's rectangle as it lies unselected.
struct Layout {
    int height = 0;
    std::vector<RECT> rects;
};

// A caption as it shows: a tab character is a blank.
std::wstring Shown(const Tab& tab)
{
    std::wstring shown = tab.text;
    std::replace(shown.begin(), shown.end(), L'\t', L' ');
    return shown;
}

bool HasImage(const TabState& state, const Tab& tab)
{
    // An index outside the image list counts as no image, so the layout leaves no room for it and
    // nothing is drawn.
    return state.images && tab.image >= 0 && tab.image < ImageList_GetImageCount(state.images);
}

Layout Lay(const TabState& state)
{
    // Measures anew on every call, with the window's DC and the control's font. The row height is
    // the taller of text and image, plus padding and one pixel. Tabs line up left to right from
    // kFirstLeft; for example, a 30-pixel caption with a 16-pixel image is 6+30+3+16+6 = 61 pixels
    // wide.
    Layout layout;
    int imageWidth = 0, imageHeight = 0;
    if (state.images)
        ImageList_GetIconSize(state.images, &imageWidth, &imageHeight);
    HDC dc = GetDC(state.window);
    HGDIOBJ previous = state.font ? SelectObject(dc, state.font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // For example, a 13-pixel font and no images give 13+6+1 = 20.
    layout.height = std::max<int>(metrics.tmHeight, imageHeight) + 2 * kPadY + 1;
    int x = kFirstLeft;
    for (const Tab& tab : state.tabs) {
        RECT measured{0, 0, 0, 0};
        const std::wstring shown = Shown(tab);
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
        int width = 2 * kPadX + (measured.right - measured.left);
        if (HasImage(state, tab))
            width += imageWidth + (tab.text.empty() ? 0 : kImageGap);
        layout.rects.push_back(RECT{x, kRowTop, x + width, kRowTop + layout.height});
        x += width;
    }
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(state.window, dc);
    return layout;
}

// The pane below the row, from the window's (or a client) rectangle.
RECT Pane(const RECT& rect, const Layout& layout)
{
    // For example, with a row 20 high, a rectangle whose top is 0 gives a pane that starts at y
    // 22.
    return RECT{rect.left, rect.top + kRowTop + layout.height, rect.right, rect.bottom};
}

int TabAt(const TabState& state, POINT point)
{
    Layout layout = Lay(state);
    // The selected tab is tested first, grown by 2 on each side as it is drawn. It covers its
    // neighbours' edges, so a point there belongs to it and not to the tab beside it. The result
    // is -1 when no tab is hit.
    if (state.selection >= 0) {
        RECT selected = layout.rects[static_cast<size_t>(state.selection)];
        InflateRect(&selected, 2, 2);
        if (PtInRect(&selected, point))
            return state.selection;
    }
    for (size_t i = 0; i < layout.rects.size(); ++i) {
        if (PtInRect(&layout.rects[i], point))
            return static_cast<int>(i);
    }
    return -1;
}

// Sends the parent a WM_NOTIFY with the code; its answer.
LRESULT Notify(TabState& state, UINT code)
{
    HWND parent = GetParent(state.window);
    if (!parent)
        return 0;
    // The notification names the control and its id. The parent's return is passed back; a nonzero
    // answer to TCN_SELCHANGING means refuse.
    NMHDR header{state.window, ControlId(state.window), code};
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// The user selects a tab: the parent may refuse it.
void UserSelect(TabState& state, int index)
{
    // Indexes out of range (including -1 and Count() from the arrow keys at either end) and the
    // current selection do nothing.
    if (index < 0 || index >= state.Count() || index == state.selection)
        return;
    // The parent's code may destroy the control or delete tabs while it answers, so both are
    // checked again before the selection moves. TCN_SELCHANGE follows only an actual change.
    if (Notify(state, TCN_SELCHANGING) || state.destroyed || index >= state.Count())
        return;
    state.selection = index;
    InvalidateRect(state.window, nullptr, TRUE);
    Notify(state, TCN_SELCHANGE);
}

void PaintTab(TabState& state, HDC dc, int index, RECT rect, bool selected, const RECT& pane)
{
    const Tab& tab = state.tabs[static_cast<size_t>(index)];
    // The selected tab grows 2 pixels and reaches 2 pixels below the pane's top, so its face
    // covers the pane's edge and it joins the pane. An unselected face stops at the pane's top.
    if (selected) {
        InflateRect(&rect, 2, 2);
        rect.bottom = pane.top + 2;  // over the pane's top edge
    }
    RECT face = rect;
    face.bottom = selected ? rect.bottom : pane.top;
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = face;
    // The edge leaves out the bottom, so no line separates a tab from the pane.
    DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    RECT content{rect.left + kPadX, rect.top, rect.right - kPadX, pane.top};
    if (HasImage(state, tab)) {
        int imageWidth = 0, imageHeight = 0;
        ImageList_GetIconSize(state.images, &imageWidth, &imageHeight);
        // The image is centred vertically in the space above the pane. The caption is centred in
        // what remains to its right and cut with an ellipsis when too narrow.
        const int top = content.top + (content.bottom - content.top - imageHeight) / 2;
        ImageList_Draw(state.images, tab.image, dc, content.left, top, ILD_TRANSPARENT);
        content.left += imageWidth + kImageGap;
    }
    SetTextColor(dc, GetSysColor(IsWindowEnabled(state.window) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;
    if (HidesAccelerators(state.window))
        format |= DT_HIDEPREFIX;
    const std::wstring shown = Shown(tab);
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &content, format);
    // The focus rectangle goes only on the selected tab, only while the control has focus, and
    // only when the UI state shows focus cues.
    if (selected && state.focus && !HidesFocus(state.window)) {
        RECT focus{rect.left + 1, rect.top + 1, rect.right - 1, pane.top};
        DrawFocusRect(dc, &focus);
    }
}

void Paint(TabState& state, HDC dc)
{
    HWND window = state.window;
    RECT client;
    GetClientRect(window, &client);
    // The order matters: background, then the pane with its frame, then the unselected tabs, and
    // the selected tab last, so it lies over its neighbours and the pane's edge.
    FillRect(dc, &client, ParentBrush(window, dc, WM_CTLCOLORSTATIC));
    Layout layout = Lay(state);
    RECT pane = Pane(client, layout);
    FillRect(dc, &pane, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = pane;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_SOFT);
    if (state.font)
        SelectObject(dc, state.font);
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    for (int i = 0; i < state.Count(); ++i) {
        // Tabs that start past the right edge are skipped; the clip keeps tabs that are partly
        // inside from drawing outside the client area.
        if (i != state.selection && layout.rects[static_cast<size_t>(i)].left < client.right)
            PaintTab(state, dc, i, layout.rects[static_cast<size_t>(i)], false, pane);
    }
    if (state.selection >= 0)
        PaintTab(state, dc, state.selection, layout.rects[static_cast<size_t>(state.selection)], true, pane);
}

// Shared by the W and A forms of TCM_GETITEM, whose item structs differ in the text pointer type.
template <class Item> void GetImageAndParam(const Tab& tab, Item& item)
{
    if (item.mask & TCIF_IMAGE)
        item.iImage = tab.image;
    if (item.mask & TCIF_PARAM)
        item.lParam = tab.param;
}

LRESULT Handle(TabState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_SETFONT:
        return 0;
    case WM_GETDLGCODE:
        // Dialogs pass the arrow keys to the control, and WM_KEYDOWN uses them to move the
        // selection.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state.focus = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
    case WM_SIZE:
    // A change of enabled state, size or UI cues repaints the control; DefWindowProcW still gets
    // the message.
    case WM_UPDATEUISTATE:
        InvalidateRect(window, nullptr, TRUE);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        int index = TabAt(state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // A press off every tab is ignored. Otherwise focus is taken unless TCS_FOCUSNEVER is set;
        // since SetFocus can run code that destroys the control, the selection is tried only if
        // the control still lives.
        if (index < 0)
            return 0;
        if (!(StyleOf(window) & TCS_FOCUSNEVER) && GetFocus() != window)
            SetFocus(window);
        if (!state.destroyed)
            UserSelect(state, index);
        return 0;
    }
    case WM_KEYDOWN:
        // Left from the first tab asks for -1, and Right from the last asks for Count();
        // UserSelect ignores both. With no selection, Right picks tab 0.
        if (wParam == VK_LEFT)
            UserSelect(state, state.selection - 1);
        else if (wParam == VK_RIGHT)
            UserSelect(state, state.selection + 1);
        return 0;
    case TCM_GETITEMCOUNT:
        return state.Count();
    case TCM_INSERTITEMW: {
        auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        // A negative index is refused with -1; an index past the end is clamped, which appends the
        // tab.
        if (!item || static_cast<int>(wParam) < 0)
            return -1;
        Tab tab;
        if (item->mask & TCIF_TEXT)
            tab.text = TextArgument(item->pszText);
        if (item->mask & TCIF_IMAGE)
            tab.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            tab.param = item->lParam;
        const int index = std::min(static_cast<int>(wParam), state.Count());
        state.tabs.insert(state.tabs.begin() + index, std::move(tab));
        // With no selection, index 0 becomes selected, whichever tab lies there after the insert.
        // A tab inserted at or before the selected one pushes it right: with selection 1, an
        // insert at 1 makes it 2.
        if (state.selection < 0)
            state.selection = 0;  // the first tab comes selected
        else if (state.selection >= index && state.Count() > 1)
            ++state.selection;
        InvalidateRect(window, nullptr, TRUE);
        return index;
    }
    case TCM_SETITEMW: {
        auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (!item || !state.Valid(wParam))
            return FALSE;
        // Only the fields named in mask change; the others keep their values.
        Tab& tab = state.tabs[wParam];
        if (item->mask & TCIF_TEXT)
            tab.text = TextArgument(item->pszText);
        if (item->mask & TCIF_IMAGE)
            tab.image = item->iImage;
        if (item->mask & TCIF_PARAM)
            tab.param = item->lParam;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lParam);
        if (!item || !state.Valid(wParam))
            return FALSE;
        const Tab& tab = state.tabs[wParam];
        // The text goes into the caller's pszText buffer, which holds cchTextMax characters.
        if (item->mask & TCIF_TEXT)
            CopyText(tab.text, item->pszText, item->cchTextMax);
        GetImageAndParam(tab, *item);
        return TRUE;
    }
    case TCM_GETITEMA: {
        auto* item = reinterpret_cast<TCITEMA*>(lParam);
        if (!item || !state.Valid(wParam))
            return FALSE;
        const Tab& tab = state.tabs[wParam];
        if (item->mask & TCIF_TEXT)
            CopyTextA(tab.text, item->pszText, item->cchTextMax);
        GetImageAndParam(tab, *item);
        return TRUE;
    }
    case TCM_DELETEITEM:
        if (!state.Valid(wParam))
            return FALSE;
        // Deleting the selected tab leaves no selection. Deleting one before it moves the index
        // down by one, so the same tab stays selected.
        state.tabs.erase(state.tabs.begin() + static_cast<ptrdiff_t>(wParam));
        if (state.selection == static_cast<int>(wParam))
            state.selection = -1;
        else if (state.selection > static_cast<int>(wParam))
            --state.selection;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL:
        return state.selection;
    case TCM_SETCURSEL: {
        if (!state.Valid(wParam))
            return -1;
        // Unlike a click, this sends the parent no notification. It returns the old selection, or
        // -1 if there was none.
        int previous = std::exchange(state.selection, static_cast<int>(wParam));
        InvalidateRect(window, nullptr, TRUE);
        return previous;
    }
    case TCM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !state.Valid(wParam))
            return FALSE;
        *rect = Lay(state).rects[wParam];
        return TRUE;
    }
    case TCM_GETROWCOUNT:
        // The tabs always lie in one row, however many there are.
        return 1;
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(state.images);
    case TCM_SETIMAGELIST: {
        // The image list is not taken over: the old one is handed back, and nothing is destroyed
        // here.
        HIMAGELIST previous = std::exchange(state.images, reinterpret_cast<HIMAGELIST>(lParam));
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case TCM_ADJUSTRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return 0;
        // A nonzero wParam grows a display rectangle to the window rectangle it needs; zero
        // shrinks a window rectangle to its display area. With a row 20 high, top is 2+20+4 = 26,
        // so zero turns {0,0,200,100} into {4,26,196,96}.
        const int top = kRowTop + Lay(state).height + kPaneInset;
        const int sign = wParam ? -1 : 1;
        rect->left += sign * kPaneInset;
        rect->top += sign * top;
        rect->right -= sign * kPaneInset;
        rect->bottom -= sign * kPaneInset;
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<TabState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
