// The list view's items: their states, each change asked of the parent and
// reported to it, the items and their texts, and the columns.
#include <algorithm>

#include "listview_internal.h"

namespace tessel::platform::comctl::listview {

// ---------------------------------------------------------------------------
// Notifications and states

namespace {

// Fills an NMLISTVIEW for item i and returns the parent's answer. For LVN_ITEMCHANGING a nonzero
// answer is treated as a refusal by the callers here. lParam is the item's own only while i is
// still a valid index, else 0.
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
    // ItemBounds spans only the columns' total width, so the rectangle is widened to the whole
    // client width. FALSE skips the erase, because PaintRows fills the background itself.
    row.left = client.left;
    row.right = client.right;
    InvalidateRect(s.window, &row, FALSE);
}

}  // namespace

// One item's state becomes newState: asked, changed, reported. False when
// the parent refused or took the item away.
bool ChangeState(State& s, int i, UINT newState)
{
    // An index that is out of range gives false. An unchanged state gives true at once, and the
    // parent hears nothing.
    if (!ValidItem(s, i))
        return false;
    const UINT oldState = s.items[static_cast<size_t>(i)].state;
    if (oldState == newState)
        return true;
    // A nonzero answer refuses the change. The parent may also have destroyed the control or
    // deleted items while handling the notification, so the index is checked again before the item
    // is written.
    if (NotifyItem(s, LVN_ITEMCHANGING, i, newState, oldState, LVIF_STATE) || s.destroyed || !ValidItem(s, i))
        return false;
    s.items[static_cast<size_t>(i)].state = newState;
    InvalidateItem(s, i);
    // The answer to LVN_ITEMCHANGED is ignored; the result is false only when the control was
    // destroyed during it.
    NotifyItem(s, LVN_ITEMCHANGED, i, newState, oldState, LVIF_STATE);
    return !s.destroyed;
}

// The bits of mask in every item but keep: cleared.
void ClearOthers(State& s, int keep, UINT mask)
{
    // Count(s) is read again on each pass, and each state is read fresh, because every ChangeState
    // can run parent code that deletes items or destroys the control.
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
    // Only the masked bits change. For example, with state SELECTED|FOCUSED, value 0 and mask
    // SELECTED, wanted is FOCUSED.
    const UINT wanted = (s.items[static_cast<size_t>(i)].state & ~mask) | (value & mask);
    UINT others = 0;
    // Other items lose the focus only when this call itself sets it, with the bit both in mask and
    // in wanted. Selection is taken from others only under LVS_SINGLESEL.
    if ((wanted & LVIS_FOCUSED) && (mask & LVIS_FOCUSED))
        others |= LVIS_FOCUSED;
    if ((StyleOf(s.window) & LVS_SINGLESEL) && (wanted & LVIS_SELECTED) && (mask & LVIS_SELECTED))
        others |= LVIS_SELECTED;
    if (others)
        ClearOthers(s, i, others);
    if (s.destroyed || !ValidItem(s, i))
        return false;
    // The state is read again rather than using wanted, because the notifications sent while
    // clearing the others may have changed item i.
    return ChangeState(s, i, (s.items[static_cast<size_t>(i)].state & ~mask) | (value & mask));
}

// Returns the first item with LVIS_FOCUSED set, or -1 when no item has it.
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
    // Keeps every bit but selection and focus, then adds them back by position. With first 2, last
    // 4 and focused 4, item 3 gets SELECTED and item 4 gets SELECTED|FOCUSED.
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
        // This first pass only removes bits, since state & w can clear but never set. Every loss
        // is therefore reported before any gain.
        if ((state & ~w) & (LVIS_SELECTED | LVIS_FOCUSED))
            ChangeState(s, j, state & w);
    }
    // This second pass sets the full wanted state, so only gains remain. Items already settled by
    // the first pass are skipped.
    for (int j = 0; j < Count(s) && !s.destroyed; ++j) {
        const UINT state = s.items[static_cast<size_t>(j)].state;
        const UINT w = wanted(j, state);
        if (w != state)
            ChangeState(s, j, w);
    }
}

// The focus is cleared everywhere but i, then set on i. An invalid i, such as -1, leaves no item
// focused.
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
    // The state image index sits in bits 12 and up. Index 2 becomes 1, and any other index,
    // including 0 for none, becomes 2. The change goes through SetItemState, so the parent is
    // asked.
    const UINT image = (s.items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) >> 12;
    SetItemState(s, i, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}
// ---------------------------------------------------------------------------
// Items and columns

namespace {

// The item's own fields the record names, besides its text and state.
void ApplyFields(Item& item, const LVITEMW& source)
{
    // Only the fields whose mask bit is set are copied; the others keep their current values.
    if (source.mask & LVIF_IMAGE)
        item.image = source.iImage;
    if (source.mask & LVIF_PARAM)
        item.lParam = source.lParam;
    if (source.mask & LVIF_INDENT)
        item.indent = source.iIndent;
}

}  // namespace

int InsertItem(State& s, const LVITEMW* source)
{
    // Sub-item records and negative indices are refused. An index past the end appends: with 3
    // items, iItem 10 inserts at 3.
    if (!source || source->iSubItem != 0 || source->iItem < 0)
        return -1;
    const int i = std::min(source->iItem, Count(s));
    Item item;
    // Slot 0 of the texts is always created, empty when LVIF_TEXT is absent.
    item.texts.push_back(source->mask & LVIF_TEXT ? TextArgument(source->pszText) : std::wstring());
    ApplyFields(item, *source);
    if (source->mask & LVIF_STATE)
        item.state = source->state & source->stateMask;
    // Under LVS_EX_CHECKBOXES an item without a state image gets index 1, the index that
    // ToggleCheck turns into 2.
    if ((s.exStyle & LVS_EX_CHECKBOXES) && !(item.state & LVIS_STATEIMAGEMASK))
        item.state |= INDEXTOSTATEIMAGEMASK(1);
    // An item that comes focused or, under LVS_SINGLESEL, selected takes
    // that from the others.
    UINT taken = item.state & LVIS_FOCUSED;
    if (StyleOf(s.window) & LVS_SINGLESEL)
        taken |= item.state & LVIS_SELECTED;
    // The bits are taken silently from every other item: insertion sends no change notifications.
    for (Item& other : s.items)
        other.state &= ~taken;
    s.items.insert(s.items.begin() + i, std::move(item));
    // The mark follows its item, so a mark at or after i moves down one row. A mark of -1 is never
    // moved, since i is at least 0.
    if (s.mark >= i)
        ++s.mark;
    UpdateScrollBars(s);
    InvalidateRect(s.window, nullptr, TRUE);
    return i;
}

// Deletes without asking or telling the parent. The mark is dropped if it was this item and
// shifted up if it came after.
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

// Besides the items, this also resets the mark, the tip item and the scroll top to row 0.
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
    // Only the label (sub 0) is asked about and reported. Sub-item texts change without
    // notifications.
    if (sub == 0 && (NotifyItem(s, LVN_ITEMCHANGING, i, 0, 0, LVIF_TEXT) || s.destroyed || !ValidItem(s, i)))
        return false;
    std::vector<std::wstring>& texts = s.items[static_cast<size_t>(i)].texts;
    // The texts grow on demand. With 1 text and sub 3, slots 1 and 2 become empty strings.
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
    // The text goes first, through SetText and its own notifications. A refused label stops the
    // whole record.
    if ((source->mask & LVIF_TEXT) && !SetText(s, i, source->iSubItem, source->pszText))
        return false;
    // A sub-item record carries only text, so the rest of the record is ignored.
    if (source->iSubItem != 0)
        return true;
    const UINT fields = source->mask & (LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    // The item is checked again because SetText's notifications may have deleted it. The image,
    // param and indent are asked about together, with one uChanged.
    if (fields && ValidItem(s, i)) {
        if (NotifyItem(s, LVN_ITEMCHANGING, i, 0, 0, fields) || s.destroyed || !ValidItem(s, i))
            return false;
        ApplyFields(s.items[static_cast<size_t>(i)], *source);
        InvalidateItem(s, i);
        NotifyItem(s, LVN_ITEMCHANGED, i, 0, 0, fields);
    }
    // The state goes last, through SetItemState, so focus and single selection stay unique.
    if ((source->mask & LVIF_STATE) && !s.destroyed)
        return SetItemState(s, i, source->state, source->stateMask);
    return !s.destroyed;
}

bool GetItem(const State& s, LVITEMW* target)
{
    if (!target || !ValidItem(s, target->iItem) || !ValidSubItem(s, target->iSubItem)) {
        // On failure the caller's text buffer is still emptied when text was asked for.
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

// Returns CopyText's result. A null target gives 0, and an invalid item or sub-item copies an
// empty string.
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
    // A position past the end appends, for example 7 with 3 columns becomes 3.
    position = std::min(position, static_cast<int>(s.columns.size()));
    Column column;
    if (source->mask & LVCF_FMT)
        column.fmt = source->fmt;
    // Column 0 is always left-aligned, and a column inserted there stays so
    // when later ones push it to the right: a list whose columns are all
    // inserted at 0 shows every column on the left.
    if (position == 0)
        column.fmt = (column.fmt & ~LVCFMT_JUSTIFYMASK) | LVCFMT_LEFT;
    // Without LVCF_SUBITEM the column shows the sub-item equal to its insert position.
    column.subItem = (source->mask & LVCF_SUBITEM) ? source->iSubItem : position;
    if (source->mask & LVCF_IMAGE)
        column.image = source->iImage;
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_WIDTH;
    // The header gets only the alignment and image bits of fmt. A negative width becomes 0.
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
    // If the header put the item elsewhere, or failed, the column is not recorded and the call
    // fails.
    if (index != position)
        return -1;
    s.columns.insert(s.columns.begin() + position, column);
    // Texts stay with their columns.
    for (Item& row : s.items) {
        // A row whose texts stop before position needs no shift. With texts a, b, c and insertion
        // at 1, they become a, empty, b, c.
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
    // The width and order always come from the header. The text is read straight into the caller's
    // buffer, while fmt, sub-item and image come from the column's own record.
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
    // Returns 0 for an index that is out of range or when the header cannot report the item.
    return SendMessageW(s.header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) ? item.cxy : 0;
}

bool SetColumnWidth(State& s, int i, int width)
{
    if (i < 0 || i >= static_cast<int>(s.columns.size()) || width < 0)
        return false;
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    // The width is held only by the header; negative widths are refused before it is asked.
    return SendMessageW(s.header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) != 0;
}

int NextItem(const State& s, int start, UINT flags)
{
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    // Each LVNI flag maps to the matching LVIS bit, and an item must have all of them set.
    const UINT stateWanted = ((flags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0u) |
                             ((flags & LVNI_SELECTED) ? LVIS_SELECTED : 0u) | ((flags & LVNI_CUT) ? LVIS_CUT : 0u) |
                             ((flags & LVNI_DROPHILITED) ? LVIS_DROPHILITED : 0u);
    const bool up = flags & LVNI_ABOVE;
    // A start that is out of range searches from -1. Searching down, that begins at item 0;
    // searching up, i starts at -2 and the result is -1.
    if (start < -1 || start >= Count(s))
        start = -1;
    for (int i = up ? start - 1 : start + 1; i >= 0 && i < Count(s); i += up ? -1 : 1) {
        // With no state flags the next item in the direction is returned. The start itself is
        // never returned.
        if (!wanted || (s.items[static_cast<size_t>(i)].state & stateWanted) == stateWanted)
            return i;
    }
    return -1;
}
}  // namespace tessel::platform::comctl::listview
