// COwnerListCtrl's cells: text, colours, bold, image, check box, progress
// bar, tool tip, edit and choice marks, and the row's item data, each kept
// in the row's cell records.
#include "app/htmlview/OwnerListCtrl.h"

#include <algorithm>
#include <cwchar>

#include "win/codepage.h"
#include "win/debug.h"
#include "win/imagelist.h"

// ---------------------------------------------------------------------------
// Cells

int COwnerListCtrl::SetItem(const LVITEMW* item)
{
    // Three outcomes: -1 for a null item or a negative row, 0 when the list control or the cell
    // record rejects it, and 1 when both take the change.
    if (!item || item->iItem < 0)
        return -1;
    // The base control is updated first, so a change it refuses never reaches the cell record.
    if (!CListCtrl::SetItem(item))
        return 0;
    OwnerListCell* cell = CellAt(item->iItem, item->iSubItem);
    if (!cell)
        return 0;
    // Of the LVITEMW fields, only the image is copied into the cell record; the text and the rest
    // stay with the base control.
    if (item->mask & LVIF_IMAGE)
        cell->image = item->iImage;
    UpdateSubItem(item->iItem, item->iSubItem);
    return 1;
}

BOOL COwnerListCtrl::SetItemImage(int row, int column, int image)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    cell->image = image;
    UpdateSubItem(row, column);
    return TRUE;
}

BOOL COwnerListCtrl::SetItemText(int row, int column, LPCWSTR text)
{
    // Fails only when there is no cell record and the position is also outside the current rows
    // and columns, so an in-range cell without a record still gets its text set.
    if (!CellAt(row, column) && (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumns()))
        return FALSE;
    const BOOL done = CListCtrl::SetItemText(row, column, text);
    UpdateSubItem(row, column);
    return done;
}

BOOL COwnerListCtrl::SetItemText(int row, int column, LPCWSTR text, COLORREF textColor, COLORREF bkColor)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    // A null text keeps the current text and changes only the colours.
    if (text)
        CListCtrl::SetItemText(row, column, text);
    // Passing (COLORREF)-1 for either colour picks the control's default, colorWindowText_ for
    // text and colorWindow_ for background.
    cell->textColor = textColor == static_cast<COLORREF>(-1) ? colorWindowText_ : textColor;
    cell->bkColor = bkColor == static_cast<COLORREF>(-1) ? colorWindow_ : bkColor;
    UpdateSubItem(row, column);
    return TRUE;
}

BOOL COwnerListCtrl::SetItemColors(int row, int column, COLORREF textColor, COLORREF bkColor)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    // Unlike the coloured SetItemText, these values are stored exactly as given, with no -1
    // default and no UpdateSubItem call.
    cell->textColor = textColor;
    cell->bkColor = bkColor;
    return TRUE;
}

BOOL COwnerListCtrl::GetItemColors(int row, int column, COLORREF& textColor, COLORREF& bkColor) const
{
    const OwnerListCell* cell = CellAt(row, column);
    // When no record exists both colours come back as 0 and the result is FALSE, so callers must
    // check the return value before using them.
    textColor = cell ? cell->textColor : 0;
    bkColor = cell ? cell->bkColor : 0;
    return cell != nullptr;
}

BOOL COwnerListCtrl::SetBold(int row, int column, BOOL bold)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    cell->bold = bold;
    UpdateSubItem(row, column);
    return TRUE;
}

BOOL COwnerListCtrl::GetBold(int row, int column) const
{
    const OwnerListCell* cell = CellAt(row, column);
    return cell ? cell->bold : FALSE;
}

BOOL COwnerListCtrl::SetModified(int row, int column, BOOL modified)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    cell->modified = modified;
    return TRUE;
}

BOOL COwnerListCtrl::GetModified(int row, int column) const
{
    const OwnerListCell* cell = CellAt(row, column);
    return cell ? cell->modified : FALSE;
}

BOOL COwnerListCtrl::SetRowEnabled(int row, BOOL enabled)
{
    // The enabled flag is kept on the row's column 0 record, so the row needs that record even
    // when the call concerns other columns.
    OwnerListCell* cell = CellAt(row, 0);
    if (!cell)
        return FALSE;
    cell->enabled = enabled;
    UpdateSubItem(row, -1);
    return TRUE;
}

BOOL COwnerListCtrl::GetRowEnabled(int row) const
{
    const OwnerListCell* cell = CellAt(row, 0);
    return cell ? cell->enabled : FALSE;
}

BOOL COwnerListCtrl::SetCheckbox(int row, int column, int state)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    cell->checkState = state;
    UpdateSubItem(row, column);
    return TRUE;
}

int COwnerListCtrl::GetCheckbox(int row, int column) const
{
    const OwnerListCell* cell = CellAt(row, column);
    // -1 marks a missing record and is distinct from any stored state.
    return cell ? cell->checkState : -1;
}

int COwnerListCtrl::CountCheckedItems(int column) const
{
    int checked = 0;
    // Without a window the count is 0 and GetItemCount is never called.
    const int count = m_hWnd ? GetItemCount() : 0;
    for (int row = 0; row < count; ++row) {
        const OwnerListCell* cell = CellAt(row, column);
        // The bool adds 0 or 1, and only state 1 counts, so a cell in state 2 is not counted.
        checked += cell && cell->checkState == 1;
    }
    return checked;
}

BOOL COwnerListCtrl::SetCellProgress(int row, int column, int showCaption, LPCWSTR caption, int red, int green,
                                     int blue)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    cell->progress = TRUE;
    cell->progressPos = 0;
    // The bar's colour is stored in the cell's background colour, overwriting any colour set
    // earlier with SetItemColors.
    cell->bkColor = RGB(red, green, blue);
    cell->progressText = caption ? caption : L"";
    cell->progressShowText = showCaption != 0;
    // The caption is the cell's item text too, so that what reads the list's
    // items reads what the cell shows; the cell draws its bar, not the text.
    CListCtrl::SetItemText(row, column, showCaption ? static_cast<LPCWSTR>(cell->progressText) : L"");
    wchar_t line[64];
    std::swprintf(line, sizeof(line) / sizeof(line[0]), L"r===%d,g===%d,b===%d", red, green, blue);
    OutputDebugStringW(line);
    UpdateSubItem(row, column);
    return TRUE;
}

BOOL COwnerListCtrl::SetCellProgressPos(int row, int column, int position, int red, int green, int blue)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    // The colour is reset on every position update, so each call must pass it again or the bar
    // takes the new values.
    cell->bkColor = RGB(red, green, blue);
    cell->progressPos = position;
    UpdateSubItem(row, column);
    return TRUE;
}

BOOL COwnerListCtrl::DeleteProgress(int row, int column)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    // The caption text set by SetCellProgress stays as the item text after the bar is removed.
    cell->progress = FALSE;
    cell->progressPos = 0;
    UpdateSubItem(row, column);
    return TRUE;
}

BOOL COwnerListCtrl::SetCellToolTip(int row, int column, LPCWSTR text)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    // A null text is stored as an empty tip.
    cell->toolTip = text ? text : L"";
    return TRUE;
}

CString COwnerListCtrl::GetCellToolTip(int row, int column) const
{
    const OwnerListCell* cell = CellAt(row, column);
    return cell ? cell->toolTip : CString();
}

void COwnerListCtrl::DeleteAllToolTips()
{
    const int count = m_hWnd ? GetItemCount() : 0;
    for (int row = 0; row < count; ++row) {
        // Each row's whole record list is walked, so the tips in every column are cleared.
        if (Records* records = RecordsOf(row)) {
            for (OwnerListCell& cell : *records)
                cell.toolTip.Empty();
        }
    }
}

BOOL COwnerListCtrl::SetEdit(int row, int column)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell)
        return FALSE;
    // The flag is only ever set to TRUE here.
    cell->edit = TRUE;
    UpdateSubItem(row, column);
    return TRUE;
}

BOOL COwnerListCtrl::SetComboBox(int row, int column, BOOL enable, std::vector<CString>* choices, int listHeight,
                                 int initialChoice, BOOL sort)
{
    OwnerListCell* cell = CellAt(row, column);
    if (!cell || !choices)
        return FALSE;
    // An out-of-range choice falls back to 0; with three choices, 5 becomes 0, and an empty list
    // also gives 0, though no text is then set.
    if (initialChoice < 0 || initialChoice >= static_cast<int>(choices->size()))
        initialChoice = 0;
    // Disabling only clears the flag and leaves the stored list, height and selection in place.
    cell->combo = enable;
    if (enable) {
        // The caller's vector is sorted in place before it is stored, so initialChoice indexes the
        // sorted order, not the order passed in.
        if (sort)
            SortChoices(*choices, kChoiceAscendingNoCase);
        // The cell keeps the pointer rather than a copy, so the vector must outlive the cell's use
        // of it.
        cell->comboList = choices;
        cell->comboListHeight = listHeight;
        cell->comboInitialSel = initialChoice;
        cell->comboSorted = sort;
        if (!choices->empty())
            CListCtrl::SetItemText(row, column, (*choices)[static_cast<size_t>(initialChoice)]);
    }
    UpdateSubItem(row, column);
    return TRUE;
}

CString COwnerListCtrl::GetComboText(int row, int column) const
{
    if (!CellAt(row, column))
        return CString();
    // The combo's value is just the cell's item text, so a later SetItemText changes it too.
    return GetItemText(row, column);
}

BOOL COwnerListCtrl::SetItemData(int row, DWORD_PTR data)
{
    // Item data lives on the column 0 cell record rather than in the base control's item data.
    OwnerListCell* cell = CellAt(row, 0);
    if (!cell)
        return FALSE;
    cell->itemData = data;
    return TRUE;
}

DWORD_PTR COwnerListCtrl::GetItemData(int row) const
{
    const OwnerListCell* cell = CellAt(row, 0);
    return cell ? cell->itemData : 0;
}

int COwnerListCtrl::FindRowByItemData(DWORD_PTR data) const
{
    const int count = m_hWnd ? GetItemCount() : 0;
    for (int row = 0; row < count; ++row) {
        const OwnerListCell* cell = CellAt(row, 0);
        // Rows are scanned from the top, so when several rows share the value the first one wins.
        if (cell && cell->itemData == data)
            return row;
    }
    return -1;
}

void COwnerListCtrl::SortChoices(std::vector<CString>& choices, ChoiceOrder order)
{
    std::sort(choices.begin(), choices.end(), [order](const CString& a, const CString& b) {
        // Any order value not named here sorts ascending and case-sensitive.
        switch (order) {
        case kChoiceDescending:
            return a.Compare(b) > 0;
        case kChoiceAscendingNoCase:
            // std::sort is not stable, so strings that differ only in case may end up in either
            // order.
            return a.CompareNoCase(b) < 0;
        case kChoiceDescendingNoCase:
            return a.CompareNoCase(b) > 0;
        default:
            return a.Compare(b) < 0;
        }
    });
}
