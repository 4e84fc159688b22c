// The list view ("SysListView32") in report view: its items and columns,
// states and their notifications, layout under the header, scrolling,
// mouse and keyboard, check boxes and info tips.
#include <algorithm>
#include <cmath>

#include "listview_internal.h"
#include "win/bitmap.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl::listview {

namespace {

// Rows a wheel notch scrolls.
constexpr int kWheelRows = 3;
// Pixels a line of the horizontal scroll bar scrolls.
constexpr int kLinePixels = 8;

// ---------------------------------------------------------------------------
// Notifications and states

LRESULT NotifyItem(State& s, UINT code, int i, UINT newState, UINT oldState, UINT changed)
{
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.iSubItem = 0;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = ValidItem(s, i) ? s.items[static_cast<size_t>(i)].lParam : 0;
    return SendNotify(s.window, code, &nm.hdr);
}

// A row drawn again after a change; not while the control paints, as a
// parent that changes states in its custom draw (and back) would otherwise
// keep it painting.
void InvalidateItem(State& s, int i)
{
    if (s.painting)
        return;
    RECT row = ItemBounds(s, i);
    RECT client;
    GetClientRect(s.window, &client);
    row.left = client.left;
    row.right = client.right;
    InvalidateRect(s.window, &row, FALSE);
}

// One item's state becomes newState: asked, changed, reported. False when
// the parent refused or took the item away.
bool ChangeState(State& s, int i, UINT newState)
{
    if (!ValidItem(s, i))
        return false;
    const UINT oldState = s.items[static_cast<size_t>(i)].state;
    if (oldState == newState)
        return true;
    if (NotifyItem(s, LVN_ITEMCHANGING, i, newState, oldState, LVIF_STATE) || s.destroyed || !ValidItem(s, i))
        return false;
    s.items[static_cast<size_t>(i)].state = newState;
    InvalidateItem(s, i);
    NotifyItem(s, LVN_ITEMCHANGED, i, newState, oldState, LVIF_STATE);
    return !s.destroyed;
}

// The bits of mask in every item but keep: cleared.
void ClearOthers(State& s, int keep, UINT mask)
{
    for (int j = 0; j < Count(s) && !s.destroyed; ++j) {
        const UINT state = s.items[static_cast<size_t>(j)].state;
        if (j != keep && (state & mask))
            ChangeState(s, j, state & ~mask);
    }
}

// LVM_SETITEMSTATE for one item: one focused item, and one selected item
// under LVS_SINGLESEL; the items that lose them are told first.
bool SetItemState(State& s, int i, UINT value, UINT mask)
{
    if (!ValidItem(s, i))
        return false;
    const UINT wanted = (s.items[static_cast<size_t>(i)].state & ~mask) | (value & mask);
    UINT others = 0;
    if ((wanted & LVIS_FOCUSED) && (mask & LVIS_FOCUSED))
        others |= LVIS_FOCUSED;
    if ((StyleOf(s.window) & LVS_SINGLESEL) && (wanted & LVIS_SELECTED) && (mask & LVIS_SELECTED))
        others |= LVIS_SELECTED;
    if (others)
        ClearOthers(s, i, others);
    if (s.destroyed || !ValidItem(s, i))
        return false;
    return ChangeState(s, i, (s.items[static_cast<size_t>(i)].state & ~mask) | (value & mask));
}

int FocusedItem(const State& s)
{
    for (int i = 0; i < Count(s); ++i) {
        if (s.items[static_cast<size_t>(i)].state & LVIS_FOCUSED)
            return i;
    }
    return -1;
}

// The selection becomes the rows from first to last with the focus on
// focused: the items that lose selection or focus are told first, in
// order, then those that gain them.
void SelectRange(State& s, int first, int last, int focused)
{
    if (first > last)
        std::swap(first, last);
    auto wanted = [&](int j, UINT state) {
        UINT w = state & ~(LVIS_SELECTED | LVIS_FOCUSED);
        if (j >= first && j <= last)
            w |= LVIS_SELECTED;
        if (j == focused)
            w |= LVIS_FOCUSED;
        return w;
    };
    for (int j = 0; j < Count(s) && !s.destroyed; ++j) {
        const UINT state = s.items[static_cast<size_t>(j)].state;
        const UINT w = wanted(j, state);
        if ((state & ~w) & (LVIS_SELECTED | LVIS_FOCUSED))
            ChangeState(s, j, state & w);
    }
    for (int j = 0; j < Count(s) && !s.destroyed; ++j) {
        const UINT state = s.items[static_cast<size_t>(j)].state;
        const UINT w = wanted(j, state);
        if (w != state)
            ChangeState(s, j, w);
    }
}

void MoveFocus(State& s, int i)
{
    ClearOthers(s, i, LVIS_FOCUSED);
    if (ValidItem(s, i))
        ChangeState(s, i, s.items[static_cast<size_t>(i)].state | LVIS_FOCUSED);
}

void ToggleCheck(State& s, int i)
{
    if (!ValidItem(s, i))
        return;
    const UINT image = (s.items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) >> 12;
    SetItemState(s, i, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// ---------------------------------------------------------------------------
// Layout and scrolling

void UpdateScrollBars(State& s)
{
    if (StyleOf(s.window) & LVS_NOSCROLL)
        return;
    RECT client;
    GetClientRect(s.window, &client);
    const int perPage = PerPage(s);
    s.top = std::clamp(s.top, 0, std::max(0, Count(s) - perPage));
    SCROLLINFO vertical{sizeof(SCROLLINFO),
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        std::max(0, Count(s) - 1),
                        static_cast<UINT>(perPage),
                        s.top,
                        0};
    SetScrollInfo(s.window, SB_VERT, &vertical, TRUE);
    const int total = TotalWidth(s);
    const int width = std::max<int>(0, client.right);
    s.scrollX = std::clamp(s.scrollX, 0, std::max(0, total - width));
    SCROLLINFO horizontal{sizeof(SCROLLINFO),
                          SIF_RANGE | SIF_PAGE | SIF_POS,
                          0,
                          std::max(0, total - 1),
                          static_cast<UINT>(width),
                          s.scrollX,
                          0};
    SetScrollInfo(s.window, SB_HORZ, &horizontal, TRUE);
}

void PlaceHeader(State& s)
{
    RECT area;
    GetClientRect(s.window, &area);
    area.left -= s.scrollX;
    WINDOWPOS pos{};
    HDLAYOUT layout{&area, &pos};
    if (StyleOf(s.window) & LVS_NOCOLUMNHEADER) {
        ShowWindow(s.header, SW_HIDE);
        s.origin = 0;
        return;
    }
    if (!SendMessageW(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)))
        return;
    SetWindowPos(s.header, pos.hwndInsertAfter, pos.x, pos.y, pos.cx, pos.cy, pos.flags | SWP_SHOWWINDOW);
    s.origin = std::max<int>(0, area.top);
}

// The header placed, the rows measured and the scroll bars set; a bar that
// shows or hides changes the client area, which lays out once more.
void Relayout(State& s)
{
    if (s.layingOut) {
        s.sizedAgain = true;
        return;
    }
    s.layingOut = true;
    for (int pass = 0; pass < 3; ++pass) {
        s.sizedAgain = false;
        s.rowHeight = RowHeight(s);
        PlaceHeader(s);
        UpdateScrollBars(s);
        if (!s.sizedAgain || s.destroyed)
            break;
    }
    s.layingOut = false;
}

void ScrollTo(State& s, int top, int x)
{
    RECT client;
    GetClientRect(s.window, &client);
    top = std::clamp(top, 0, std::max(0, Count(s) - PerPage(s)));
    x = std::clamp(x, 0, std::max(0, TotalWidth(s) - static_cast<int>(client.right)));
    if (top == s.top && x == s.scrollX)
        return;
    const bool sideways = x != s.scrollX;
    s.top = top;
    s.scrollX = x;
    if (sideways)
        PlaceHeader(s);
    UpdateScrollBars(s);
    InvalidateRect(s.window, nullptr, TRUE);
}

bool EnsureVisible(State& s, int i, bool partialOk)
{
    if (!ValidItem(s, i))
        return false;
    RECT client;
    GetClientRect(s.window, &client);
    const int perPage = std::max(1, PerPage(s));
    if (i < s.top) {
        ScrollTo(s, i, s.scrollX);
    } else if (i >= s.top + perPage) {
        const bool partlyShown = RowTop(s, i) < client.bottom;
        if (!(partialOk && partlyShown))
            ScrollTo(s, i - perPage + 1, s.scrollX);
    }
    return true;
}

void Scroll(State& s, int bar, WPARAM wParam)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(s.window, bar, &info);
    const int page = bar == SB_VERT ? std::max(1, PerPage(s)) : std::max(1, static_cast<int>(info.nPage));
    const int line = bar == SB_VERT ? 1 : kLinePixels;
    int pos = bar == SB_VERT ? s.top : s.scrollX;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        pos -= line;
        break;
    case SB_LINEDOWN:
        pos += line;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = info.nTrackPos;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = bar == SB_VERT ? Count(s) : TotalWidth(s);
        break;
    default:
        return;
    }
    if (bar == SB_VERT)
        ScrollTo(s, pos, s.scrollX);
    else
        ScrollTo(s, s.top, pos);
}

// ---------------------------------------------------------------------------
// Image lists and check boxes

// Two 16-pixel images, an unchecked and a checked box, transparent around them.
HIMAGELIST MakeCheckImages()
{
    const int size = GetSystemMetrics(SM_CXSMICON);
    const int box = GetSystemMetrics(SM_CXMENUCHECK);
    const COLORREF key = RGB(255, 0, 255);
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 2, 1);
    if (!list)
        return nullptr;
    BITMAPINFO info = TopDown32(2 * size, size);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    FillSolid(dc, RECT{0, 0, 2 * size, size}, key);
    for (int checked = 0; checked < 2; ++checked) {
        const int left = checked * size + (size - box) / 2;
        RECT mark{left, (size - box) / 2, left + box, (size - box) / 2 + box};
        DrawFrameControl(dc, &mark, DFC_BUTTON, DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0));
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    ImageList_AddMasked(list, bitmap, key);
    DeleteObject(bitmap);
    return list;
}

HIMAGELIST* ListSlot(State& s, WPARAM which)
{
    switch (which) {
    case LVSIL_NORMAL:
        return &s.normalImages;
    case LVSIL_SMALL:
        return &s.smallImages;
    case LVSIL_STATE:
        return &s.stateImages;
    default:
        return nullptr;
    }
}

LRESULT SetImageList(State& s, WPARAM which, HIMAGELIST list)
{
    HIMAGELIST* slot = ListSlot(s, which);
    if (!slot)
        return 0;
    HIMAGELIST previous = *slot;
    *slot = list;
    if (previous && previous == s.checkImages)
        s.checkImages = nullptr;  // handed to the caller with the answer
    Relayout(s);
    InvalidateRect(s.window, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

DWORD SetExtendedStyle(State& s, DWORD mask, DWORD style)
{
    const DWORD previous = s.exStyle;
    s.exStyle = mask ? (previous & ~mask) | (style & mask) : style;
    const bool checks = s.exStyle & LVS_EX_CHECKBOXES;
    if (checks && !(previous & LVS_EX_CHECKBOXES)) {
        if (!s.checkImages)
            s.checkImages = MakeCheckImages();
        s.stateImages = s.checkImages;
        for (Item& item : s.items) {
            if (!(item.state & LVIS_STATEIMAGEMASK))
                item.state |= INDEXTOSTATEIMAGEMASK(1);
        }
    } else if (!checks && (previous & LVS_EX_CHECKBOXES)) {
        if (s.stateImages == s.checkImages)
            s.stateImages = nullptr;
        ImageList_Destroy(s.checkImages);
        s.checkImages = nullptr;
    }
    Relayout(s);
    InvalidateRect(s.window, nullptr, TRUE);
    return previous;
}

// ---------------------------------------------------------------------------
// Items and columns

// The item's own fields the record names, besides its text and state.
void ApplyFields(Item& item, const LVITEMW& source)
{
    if (source.mask & LVIF_IMAGE)
        item.image = source.iImage;
    if (source.mask & LVIF_PARAM)
        item.lParam = source.lParam;
    if (source.mask & LVIF_INDENT)
        item.indent = source.iIndent;
}

int InsertItem(State& s, const LVITEMW* source)
{
    if (!source || source->iSubItem != 0 || source->iItem < 0)
        return -1;
    const int i = std::min(source->iItem, Count(s));
    Item item;
    item.texts.push_back(source->mask & LVIF_TEXT ? TextArgument(source->pszText) : std::wstring());
    ApplyFields(item, *source);
    if (source->mask & LVIF_STATE)
        item.state = source->state & source->stateMask;
    if ((s.exStyle & LVS_EX_CHECKBOXES) && !(item.state & LVIS_STATEIMAGEMASK))
        item.state |= INDEXTOSTATEIMAGEMASK(1);
    // An item that comes focused or, under LVS_SINGLESEL, selected takes
    // that from the others.
    UINT taken = item.state & LVIS_FOCUSED;
    if (StyleOf(s.window) & LVS_SINGLESEL)
        taken |= item.state & LVIS_SELECTED;
    for (Item& other : s.items)
        other.state &= ~taken;
    s.items.insert(s.items.begin() + i, std::move(item));
    if (s.mark >= i)
        ++s.mark;
    UpdateScrollBars(s);
    InvalidateRect(s.window, nullptr, TRUE);
    return i;
}

bool DeleteItem(State& s, int i)
{
    if (!ValidItem(s, i))
        return false;
    s.items.erase(s.items.begin() + i);
    if (s.mark == i)
        s.mark = -1;
    else if (s.mark > i)
        --s.mark;
    if (s.tipItem == i)
        s.tipItem = -1;
    UpdateScrollBars(s);
    InvalidateRect(s.window, nullptr, TRUE);
    return true;
}

void DeleteAllItems(State& s)
{
    s.items.clear();
    s.mark = -1;
    s.top = 0;
    s.tipItem = -1;
    UpdateScrollBars(s);
    InvalidateRect(s.window, nullptr, TRUE);
}

// A sub-item's text; the label's change is asked and reported with
// LVIF_TEXT, as the item's own fields are.
bool SetText(State& s, int i, int sub, LPCWSTR text)
{
    if (!ValidItem(s, i) || !ValidSubItem(s, sub))
        return false;
    if (sub == 0 && (NotifyItem(s, LVN_ITEMCHANGING, i, 0, 0, LVIF_TEXT) || s.destroyed || !ValidItem(s, i)))
        return false;
    std::vector<std::wstring>& texts = s.items[static_cast<size_t>(i)].texts;
    if (texts.size() <= static_cast<size_t>(sub))
        texts.resize(static_cast<size_t>(sub) + 1);
    texts[static_cast<size_t>(sub)] = TextArgument(text);
    InvalidateItem(s, i);
    if (sub == 0)
        NotifyItem(s, LVN_ITEMCHANGED, i, 0, 0, LVIF_TEXT);
    return true;
}

bool SetItem(State& s, const LVITEMW* source)
{
    if (!source || !ValidItem(s, source->iItem) || !ValidSubItem(s, source->iSubItem))
        return false;
    const int i = source->iItem;
    if ((source->mask & LVIF_TEXT) && !SetText(s, i, source->iSubItem, source->pszText))
        return false;
    if (source->iSubItem != 0)
        return true;
    const UINT fields = source->mask & (LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    if (fields && ValidItem(s, i)) {
        if (NotifyItem(s, LVN_ITEMCHANGING, i, 0, 0, fields) || s.destroyed || !ValidItem(s, i))
            return false;
        ApplyFields(s.items[static_cast<size_t>(i)], *source);
        InvalidateItem(s, i);
        NotifyItem(s, LVN_ITEMCHANGED, i, 0, 0, fields);
    }
    if ((source->mask & LVIF_STATE) && !s.destroyed)
        return SetItemState(s, i, source->state, source->stateMask);
    return !s.destroyed;
}

bool GetItem(const State& s, LVITEMW* target)
{
    if (!target || !ValidItem(s, target->iItem) || !ValidSubItem(s, target->iSubItem)) {
        if (target && (target->mask & LVIF_TEXT))
            CopyText(std::wstring(), target->pszText, target->cchTextMax);
        return false;
    }
    const Item& item = s.items[static_cast<size_t>(target->iItem)];
    const size_t sub = static_cast<size_t>(target->iSubItem);
    if (target->mask & LVIF_TEXT)
        CopyText(sub < item.texts.size() ? item.texts[sub] : std::wstring(), target->pszText, target->cchTextMax);
    if (target->mask & LVIF_IMAGE)
        target->iImage = sub == 0 ? item.image : I_IMAGENONE;
    if (target->mask & LVIF_PARAM)
        target->lParam = item.lParam;
    if (target->mask & LVIF_STATE)
        target->state = item.state & target->stateMask;
    if (target->mask & LVIF_INDENT)
        target->iIndent = item.indent;
    return true;
}

int GetItemText(const State& s, int i, LVITEMW* target)
{
    if (!target)
        return 0;
    if (!ValidItem(s, i) || !ValidSubItem(s, target->iSubItem))
        return CopyText(std::wstring(), target->pszText, target->cchTextMax);
    const Item& item = s.items[static_cast<size_t>(i)];
    const size_t sub = static_cast<size_t>(target->iSubItem);
    return CopyText(sub < item.texts.size() ? item.texts[sub] : std::wstring(), target->pszText, target->cchTextMax);
}

int InsertColumn(State& s, int position, const LVCOLUMNW* source)
{
    if (!source || position < 0)
        return -1;
    position = std::min(position, static_cast<int>(s.columns.size()));
    Column column;
    if (source->mask & LVCF_FMT)
        column.fmt = source->fmt;
    column.subItem = (source->mask & LVCF_SUBITEM) ? source->iSubItem : position;
    if (source->mask & LVCF_IMAGE)
        column.image = source->iImage;
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_WIDTH;
    item.fmt = HDF_STRING | (column.fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT));
    item.cxy = (source->mask & LVCF_WIDTH) ? std::max(0, source->cx) : 0;
    if (source->mask & LVCF_TEXT) {
        item.mask |= HDI_TEXT;
        item.pszText = source->pszText;
    }
    if (source->mask & LVCF_IMAGE) {
        item.mask |= HDI_IMAGE;
        item.iImage = source->iImage;
    }
    if (source->mask & LVCF_ORDER) {
        item.mask |= HDI_ORDER;
        item.iOrder = source->iOrder;
    }
    const int index = static_cast<int>(
        SendMessageW(s.header, HDM_INSERTITEMW, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&item)));
    if (index != position)
        return -1;
    s.columns.insert(s.columns.begin() + position, column);
    // Texts stay with their columns.
    for (Item& row : s.items) {
        if (row.texts.size() > static_cast<size_t>(position))
            row.texts.insert(row.texts.begin() + position, std::wstring());
    }
    UpdateScrollBars(s);
    InvalidateRect(s.window, nullptr, TRUE);
    return position;
}

bool GetColumn(const State& s, int i, LVCOLUMNW* target)
{
    if (!target || i < 0 || i >= static_cast<int>(s.columns.size()))
        return false;
    const Column& column = s.columns[static_cast<size_t>(i)];
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_ORDER;
    if (target->mask & LVCF_TEXT) {
        item.mask |= HDI_TEXT;
        item.pszText = target->pszText;
        item.cchTextMax = target->cchTextMax;
    }
    if (!SendMessageW(s.header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
        return false;
    if (target->mask & LVCF_FMT)
        target->fmt = column.fmt;
    if (target->mask & LVCF_WIDTH)
        target->cx = item.cxy;
    if (target->mask & LVCF_SUBITEM)
        target->iSubItem = column.subItem;
    if (target->mask & LVCF_IMAGE)
        target->iImage = column.image;
    if (target->mask & LVCF_ORDER)
        target->iOrder = item.iOrder;
    return true;
}

int ColumnWidth(const State& s, int i)
{
    if (i < 0 || i >= static_cast<int>(s.columns.size()))
        return 0;
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    return SendMessageW(s.header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) ? item.cxy : 0;
}

bool SetColumnWidth(State& s, int i, int width)
{
    if (i < 0 || i >= static_cast<int>(s.columns.size()) || width < 0)
        return false;
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    return SendMessageW(s.header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) != 0;
}

int NextItem(const State& s, int start, UINT flags)
{
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    const UINT stateWanted = ((flags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0u) |
                             ((flags & LVNI_SELECTED) ? LVIS_SELECTED : 0u) | ((flags & LVNI_CUT) ? LVIS_CUT : 0u) |
                             ((flags & LVNI_DROPHILITED) ? LVIS_DROPHILITED : 0u);
    const bool up = flags & LVNI_ABOVE;
    if (start < -1 || start >= Count(s))
        start = -1;
    for (int i = up ? start - 1 : start + 1; i >= 0 && i < Count(s); i += up ? -1 : 1) {
        if (!wanted || (s.items[static_cast<size_t>(i)].state & stateWanted) == stateWanted)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Input

void ButtonDown(State& s, WPARAM keys, POINT point)
{
    HWND window = s.window;
    if (GetFocus() != window) {
        SetFocus(window);
        if (s.destroyed)
            return;
    }
    LVHITTESTINFO hit = HitTest(s, point);
    const bool ctrl = keys & MK_CONTROL;
    const bool shift = keys & MK_SHIFT;
    const bool single = StyleOf(window) & LVS_SINGLESEL;
    const bool selects = hit.iItem >= 0 && ((s.exStyle & LVS_EX_FULLROWSELECT) || hit.iSubItem == 0);
    if (hit.iItem >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && (s.exStyle & LVS_EX_CHECKBOXES)) {
        ToggleCheck(s, hit.iItem);
    } else if (selects) {
        const int i = hit.iItem;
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
        ClearOthers(s, -1, LVIS_SELECTED);
    }
    if (s.destroyed)
        return;
    s.pressed = true;
    s.press = hit;
    s.pressKeys = (ctrl ? LVKF_CONTROL : 0u) | (shift ? LVKF_SHIFT : 0u);
    SetCapture(window);
}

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
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int perPage = std::max(1, PerPage(s));
    int target;
    switch (key) {
    case VK_UP:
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
        const int bottom = std::min(count - 1, s.top + perPage - 1);
        target = focused < bottom ? bottom : focused + (perPage - 1);
        break;
    }
    case VK_SPACE:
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
    if (count == 0)
        return true;
    target = std::clamp(target, 0, count - 1);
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
    SendMessageW(s.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// TTN_NEEDTEXTW of the info tip: the parent's LVN_GETINFOTIPW, which starts
// with the item's text when it does not show whole.
void InfoTipText(State& s, NMTTDISPINFOW* info)
{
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
        buffer.back() = L'\0';
        s.tipText = buffer.data();
    }
    info->lpszText = s.tipText.data();
}

// ---------------------------------------------------------------------------
// Notifications of the header and the tool tip

LRESULT ChildNotify(State& s, NMHDR* header)
{
    HWND parent = GetParent(s.window);
    if (s.tip && header->hwndFrom == s.tip) {
        if (header->code == TTN_NEEDTEXTW)
            InfoTipText(s, reinterpret_cast<NMTTDISPINFOW*>(header));
        return 0;
    }
    if (header->hwndFrom != s.header)
        return 0;
    // The parent hears of everything the header says.
    const LRESULT answer =
        parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
    if (s.destroyed)
        return answer;
    switch (header->code) {
    case HDN_ITEMCHANGEDW:
    case HDN_ENDTRACKW:
        UpdateScrollBars(s);
        InvalidateRect(s.window, nullptr, TRUE);
        break;
    case HDN_ITEMCLICKW: {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        nm.iSubItem = reinterpret_cast<NMHEADERW*>(header)->iItem;
        SendNotify(s.window, LVN_COLUMNCLICK, &nm.hdr);
        break;
    }
    default:
        break;
    }
    return answer;
}

// ---------------------------------------------------------------------------
// Creation and destruction

bool Create(State& s)
{
    HWND window = s.window;
    s.bk = GetSysColor(COLOR_WINDOW);
    s.text = GetSysColor(COLOR_WINDOWTEXT);
    s.textBk = GetSysColor(COLOR_WINDOW);
    const DWORD style = StyleOf(window);
    DWORD headerStyle = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    if (!(style & LVS_NOSORTHEADER))
        headerStyle |= HDS_BUTTONS;
    if (!(style & LVS_NOCOLUMNHEADER))
        headerStyle |= WS_VISIBLE;
    s.header = CreateWindowExW(0, WC_HEADERW, nullptr, headerStyle, 0, 0, 0, 0, window, nullptr, Instance(), nullptr);
    if (!s.header)
        return false;
    Relayout(s);
    return true;
}

void Destroy(State& s)
{
    if (s.tip) {
        DestroyWindow(s.tip);
        s.tip = nullptr;
    }
    if (!(StyleOf(s.window) & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST* slot : {&s.normalImages, &s.smallImages, &s.stateImages}) {
            if (*slot && *slot != s.checkImages)
                ImageList_Destroy(*slot);
            *slot = nullptr;
        }
    }
    if (s.checkImages) {
        ImageList_Destroy(s.checkImages);
        s.checkImages = nullptr;
    }
}

bool IsMouseMessage(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
           message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_MBUTTONDOWN ||
           message == WM_MBUTTONUP || message == WM_LBUTTONDBLCLK;
}

LRESULT Handle(State& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = s.window;
    if (IsMouseMessage(message) && (s.tip || message == WM_MOUSEMOVE))
        TrackInfoTip(s, MSG{window, message, wParam, lParam, 0, POINT{}});
    switch (message) {
    case WM_CREATE:
        return Create(s) ? 0 : -1;
    case WM_DESTROY:
        Destroy(s);
        return 0;
    case WM_SETFONT:  // kept already, and the redraw asked for
        SendMessageW(s.header, WM_SETFONT, wParam, lParam);
        Relayout(s);
        return 0;
    case WM_SIZE:
        Relayout(s);
        return 0;
    case WM_STYLECHANGED:
        if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
            const DWORD style = StyleOf(window);
            DWORD headerStyle = StyleOf(s.header);
            headerStyle = (style & LVS_NOSORTHEADER) ? headerStyle & ~HDS_BUTTONS : headerStyle | HDS_BUTTONS;
            SetWindowLongW(s.header, GWL_STYLE, static_cast<LONG>(headerStyle));
            if (!(style & LVS_NOCOLUMNHEADER))
                ShowWindow(s.header, SW_SHOWNA);
            Relayout(s);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focus = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NOTIFYFORMAT:
        return NFR_UNICODE;
    case WM_NOTIFY:
        return lParam ? ChildNotify(s, reinterpret_cast<NMHDR*>(lParam)) : 0;
    case WM_DRAWITEM: {
        // The header's owner-drawn items are drawn by the list's parent.
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        HWND parent = GetParent(window);
        if (draw && draw->CtlType == ODT_HEADER && parent)
            return SendMessageW(parent, WM_DRAWITEM, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ButtonDown(s, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(s);
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != window)
            s.pressed = false;
        return 0;
    case WM_KEYDOWN:
        return KeyDown(s, wParam) ? 0 : DefWindowProcW(window, message, wParam, lParam);
    case WM_VSCROLL:
        Scroll(s, SB_VERT, wParam);
        return 0;
    case WM_HSCROLL:
        Scroll(s, SB_HORZ, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        s.wheel += GET_WHEEL_DELTA_WPARAM(wParam);
        const int rows = s.wheel / WHEEL_DELTA * kWheelRows;
        s.wheel %= WHEEL_DELTA;
        if (rows)
            ScrollTo(s, s.top - rows, s.scrollX);
        return 0;
    }
    case LVM_GETBKCOLOR:
        return s.bk;
    // The colours show at the next painting: parents set them while the
    // control paints.
    case LVM_SETBKCOLOR:
        s.bk = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return s.text;
    case LVM_SETTEXTCOLOR:
        s.text = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return s.textBk;
    case LVM_SETTEXTBKCOLOR:
        s.textBk = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETIMAGELIST: {
        HIMAGELIST* slot = ListSlot(s, wParam);
        return slot ? reinterpret_cast<LRESULT>(*slot) : 0;
    }
    case LVM_SETIMAGELIST:
        return SetImageList(s, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return SetExtendedStyle(s, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s.exStyle;
    case LVM_GETITEMCOUNT:
        return Count(s);
    case LVM_INSERTITEMW:
        return InsertItem(s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM:
        return DeleteItem(s, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        DeleteAllItems(s);
        return TRUE;
    case LVM_SETITEMW:
        return SetItem(s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW:
        return GetItem(s, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        return item && SetText(s, static_cast<int>(wParam), item->iSubItem, item->pszText);
    }
    case LVM_GETITEMTEXTW:
        return GetItemText(s, static_cast<int>(wParam), reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        const int i = static_cast<int>(wParam);
        if (!item)
            return FALSE;
        if (i != -1)
            return SetItemState(s, i, item->state, item->stateMask);
        for (int j = 0; j < Count(s) && !s.destroyed; ++j)
            SetItemState(s, j, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE: {
        const int i = static_cast<int>(wParam);
        return ValidItem(s, i) ? s.items[static_cast<size_t>(i)].state & static_cast<UINT>(lParam) : 0;
    }
    case LVM_GETNEXTITEM:
        return NextItem(s, static_cast<int>(wParam), static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(s.items.begin(), s.items.end(),
                             [](const Item& item) { return (item.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
        return s.mark;
    case LVM_SETSELECTIONMARK: {
        const int mark = static_cast<int>(lParam);
        if (mark != -1 && !ValidItem(s, mark))
            return -1;
        const int previous = s.mark;
        s.mark = mark;
        return previous;
    }
    case LVM_INSERTCOLUMNW:
        return InsertColumn(s, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW:
        return GetColumn(s, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(s, static_cast<int>(wParam));
    case LVM_SETCOLUMNWIDTH:
        return SetColumnWidth(s, static_cast<int>(wParam), static_cast<int>(static_cast<short>(LOWORD(lParam))));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(s.header);
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        return rect && SubItemRect(s, static_cast<int>(wParam), 0, rect->left, rect);
    }
    case LVM_GETSUBITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        return rect && SubItemRect(s, static_cast<int>(wParam), rect->top, rect->left, rect);
    }
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        *info = HitTest(s, info->pt);
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(s, static_cast<int>(wParam), lParam != 0);
    case LVM_SCROLL: {
        const int dy = static_cast<int>(lParam);
        const int rows = static_cast<int>(std::lround(static_cast<double>(dy) / s.rowHeight));
        ScrollTo(s, s.top + rows, s.scrollX + static_cast<int>(wParam));
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return s.top;
    case LVM_GETCOUNTPERPAGE:
        return PerPage(s);
    case LVM_GETITEMSPACING:
        return MAKELONG(TotalWidth(s), s.rowHeight);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

}  // namespace tessel::platform::comctl::listview

namespace tessel::platform::comctl {

LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<listview::State, listview::Paint, listview::Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
