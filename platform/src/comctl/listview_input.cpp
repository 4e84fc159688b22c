// The list view's input: the mouse and the keyboard, and the info tip that
// follows the mouse.
#include <algorithm>
#include <vector>

#include "listview_internal.h"

namespace tessel::platform::comctl::listview {

// ---------------------------------------------------------------------------
// Input

void ButtonDown(State& s, WPARAM keys, POINT point)
{
    HWND window = s.window;
    // SetFocus sends focus messages to other code, which may destroy the list; in that case the
    // press goes no further.
    if (GetFocus() != window) {
        SetFocus(window);
        if (s.destroyed)
            return;
    }
    LVHITTESTINFO hit = HitTest(s, point);
    const bool ctrl = keys & MK_CONTROL;
    const bool shift = keys & MK_SHIFT;
    const bool single = StyleOf(window) & LVS_SINGLESEL;
    // A press selects only on an item, and only in column 0 unless LVS_EX_FULLROWSELECT is set.
    const bool selects = hit.iItem >= 0 && ((s.exStyle & LVS_EX_FULLROWSELECT) || hit.iSubItem == 0);
    // A press on the state image with check boxes toggles the check and leaves the selection
    // alone.
    if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && (s.exStyle & LVS_EX_CHECKBOXES)) {
        ToggleCheck(s, hit.iItem);
    } else if (selects) {
        const int i = hit.iItem;
        // A plain click, or any click in a single-selection list, selects just this item and makes
        // it the mark. Shift selects from the mark to it, using the item as the mark if there is
        // none. Control toggles this item and moves the focus there.
        if (single || (!ctrl && !shift)) {
            SelectRange(s, i, i, i);
            s.mark = i;
        } else if (shift) {
            if (s.mark < 0)
                s.mark = i;
            SelectRange(s, s.mark, i, i);
        } else {
            MoveFocus(s, i);
            if (ValidItem(s, i))
                ChangeState(s, i, s.items[static_cast<size_t>(i)].state ^ LVIS_SELECTED);
            s.mark = i;
        }
    } else if (!ctrl) {
        // A press outside the items clears the selection, unless Control is held.
        ClearOthers(s, -1, LVIS_SELECTED);
    }
    if (s.destroyed)
        return;
    // The press is kept even outside the items, so NM_CLICK then reports that spot; capture lets
    // the release arrive even outside the window.
    s.pressed = true;
    s.press = hit;
    s.pressKeys = (ctrl ? LVKF_CONTROL : 0u) | (shift ? LVKF_SHIFT : 0u);
    SetCapture(window);
}

// Reports NM_CLICK with the item, sub-item and point of the press, not of the release.
void ButtonUp(State& s)
{
    if (!s.pressed)
        return;
    s.pressed = false;
    if (GetCapture() == s.window)
        ReleaseCapture();
    NMITEMACTIVATE nm{};
    nm.iItem = s.press.iItem;
    nm.iSubItem = s.press.iSubItem;
    nm.ptAction = s.press.pt;
    nm.uKeyFlags = s.pressKeys;
    if (ValidItem(s, nm.iItem))
        nm.lParam = s.items[static_cast<size_t>(nm.iItem)].lParam;
    SendNotify(s.window, NM_CLICK, &nm.hdr);
}

bool KeyDown(State& s, WPARAM key)
{
    const int count = Count(s);
    const int focused = FocusedItem(s);
    // GetKeyState is negative while the key is held down.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int perPage = std::max(1, PerPage(s));
    int target;
    switch (key) {
    case VK_UP:
        // With no focused item, Up and Down both go to item 0.
        target = focused < 0 ? 0 : focused - 1;
        break;
    case VK_DOWN:
        target = focused < 0 ? 0 : focused + 1;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR: {
        // To the first row shown, or a page further up when it is there already.
        target = focused > s.top ? s.top : focused - (perPage - 1);
        break;
    }
    case VK_NEXT: {
        // bottom is the last full row, but never past the last item: with top 20 and 10 rows per
        // page, focus 29 goes to 38 before clamping.
        const int bottom = std::min(count - 1, s.top + perPage - 1);
        target = focused < bottom ? bottom : focused + (perPage - 1);
        break;
    }
    case VK_SPACE:
        // Space with no focused item is consumed and does nothing.
        if (focused < 0)
            return true;
        if (s.exStyle & LVS_EX_CHECKBOXES)
            ToggleCheck(s, focused);
        else if (ctrl && !(StyleOf(s.window) & LVS_SINGLESEL))
            ChangeState(s, focused, s.items[static_cast<size_t>(focused)].state ^ LVIS_SELECTED);
        else
            SelectRange(s, focused, focused, focused);
        return true;
    default:
        return false;
    }
    // Navigation keys in an empty list are consumed.
    if (count == 0)
        return true;
    // Clamping makes Up on item 0 and Page Down near the end land on real items.
    target = std::clamp(target, 0, count - 1);
    // Control moves only the focus; Shift selects from the mark, which defaults to the focused
    // item or to 0; a plain key selects just the target and makes it the mark.
    if (ctrl && !(StyleOf(s.window) & LVS_SINGLESEL)) {
        MoveFocus(s, target);
    } else if (shift && !(StyleOf(s.window) & LVS_SINGLESEL)) {
        if (s.mark < 0)
            s.mark = std::max(focused, 0);
        SelectRange(s, s.mark, target, target);
    } else {
        SelectRange(s, target, target, target);
        s.mark = target;
    }
    // The parent's notifications during selection may have destroyed the list.
    if (!s.destroyed)
        EnsureVisible(s, target, false);
    return true;
}

// ---------------------------------------------------------------------------
// Info tips

// The tool tip follows the item under the mouse: its tool is that item's
// row, and a new item starts the tip's wait again.
void TrackInfoTip(State& s, const MSG& msg)
{
    // Does nothing without LVS_EX_INFOTIP. The tip is made at the first message that gets here and
    // has one tool, uId 0, whose text is asked for through TTN_NEEDTEXTW.
    if (!(s.exStyle & LVS_EX_INFOTIP))
        return;
    HWND window = s.window;
    if (!s.tip) {
        s.tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                window, nullptr, Instance(), nullptr);
        if (!s.tip)
            return;
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = window;
        tool.uId = 0;
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(s.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    if (msg.message == WM_MOUSEMOVE) {
        LVHITTESTINFO hit = HitTest(s, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        // Only a change of item or sub-item hides the tip and moves the tool to that item's
        // bounds; outside the items the tool's rectangle is empty.
        if (hit.iItem != s.tipItem || hit.iSubItem != s.tipSubItem) {
            s.tipItem = hit.iItem;
            s.tipSubItem = hit.iSubItem;
            SendMessageW(s.tip, TTM_POP, 0, 0);
            TOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.hwnd = window;
            tool.uId = 0;
            if (hit.iItem >= 0)
                tool.rect = ItemBounds(s, hit.iItem);
            SendMessageW(s.tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    MSG relayed = msg;
    // Every message that gets here is relayed, so the tip sees the moves and presses it times
    // itself by.
    SendMessageW(s.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// TTN_NEEDTEXTW of the info tip: the parent's LVN_GETINFOTIPW, which starts
// with the item's text when it does not show whole.
void InfoTipText(State& s, NMTTDISPINFOW* info)
{
    // The tip gets empty text unless the remembered item and sub-item are valid; a sub-item of -1
    // is read as column 0.
    s.tipText.clear();
    const int i = s.tipItem;
    const int sub = std::max(0, s.tipSubItem);
    if (ValidItem(s, i) && ValidSubItem(s, sub)) {
        std::vector<wchar_t> buffer(INFOTIPSIZE, L'\0');
        const Item& item = s.items[static_cast<size_t>(i)];
        const std::wstring text =
            static_cast<size_t>(sub) < item.texts.size() ? item.texts[static_cast<size_t>(sub)] : std::wstring();
        NMLVGETINFOTIPW tip{};
        tip.dwFlag = LVGIT_UNFOLDED;
        RECT cell{};
        SubItemRect(s, i, sub, sub == 0 ? LVIR_LABEL : LVIR_BOUNDS, &cell);
        SIZE extent{0, 0};
        if (!text.empty()) {
            HDC dc = GetDC(s.window);
            HGDIOBJ previous = s.font ? SelectObject(dc, s.font) : nullptr;
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            if (previous)
                SelectObject(dc, previous);
            ReleaseDC(s.window, dc);
        }
        // The item's text goes into the buffer, and LVGIT_UNFOLDED is dropped, only when the text
        // is wider than the cell minus the inset on both sides. For a cell 100 wide, that means
        // wider than 88 pixels.
        if (extent.cx > cell.right - cell.left - 2 * kTextInset) {
            tip.dwFlag = 0;
            CopyText(text, buffer.data(), INFOTIPSIZE);
        }
        tip.pszText = buffer.data();
        tip.cchTextMax = INFOTIPSIZE;
        tip.iItem = i;
        tip.iSubItem = sub;
        tip.lParam = item.lParam;
        SendNotify(s.window, LVN_GETINFOTIPW, &tip.hdr);
        if (s.destroyed) {
            // The text would go with the list: the tip shows nothing.
            info->lpszText = nullptr;
            return;
        }
        // The last character is set to null whatever the parent wrote into the buffer.
        buffer.back() = L'\0';
        // The text is kept in s.tipText, because the tip reads the pointer after this call has
        // returned.
        s.tipText = buffer.data();
    }
    info->lpszText = s.tipText.data();
}
}  // namespace tessel::platform::comctl::listview
