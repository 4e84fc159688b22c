/*
 * Runs a report list view whose rows carry a check state image, a stripe colour and a status mark
 * drawn from the records in m_rows. Beside the list's own selection it keeps a set of chosen rows,
 * m_selectedRows, keyed by row. In custom draw, the item pre-paint stage takes the list's
 * selection off a chosen row so it can paint the row in its own colours, and the post-paint stage
 * puts the selection back; m_bRowSelected carries the flag between the two stages. Left clicks
 * follow one rule set in mode 5, where clicks choose rows, and another in mode 1, where they check
 * rows; both update the set and send the parent a button-up message. In mode 2, resting the mouse
 * on a row with status code 1 or 2 shows a notice popup after a timer. PreSubclassWindow
 * subclasses the list's header as a CCheckHeadCtrl, which reads m_rows, m_selectedRows and
 * m_nLastSelectedRow and rewrites them when it sorts.
 */
#include "scout/dialog/CheckListCtrl.h"
#include "scout/dialog/NoticePopup.h"

#include <algorithm>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"
#include "win/sync.h"

namespace {

// The bands painted under the rows start below the header, at its fixed height.
constexpr int kBandTop = CCheckHeadCtrl::kHeight;
constexpr int kBands = 12;
// Stored addresses and names are cut to this many characters.
constexpr int kLongestText = 255;
// The check box a row draws, left and top of its bounds; the standard box
// beside it takes the clicks between these x.
constexpr int kCheckBoxX = 6;
constexpr int kCheckBoxY = 7;
constexpr int kStandardBoxLeft = 7;
constexpr int kStandardBoxRight = 21;
// The notice shows after the mouse has rested this long on a row.
constexpr UINT_PTR kNoticeTimer = 1002;
constexpr UINT kNoticeDelayMs = 150;

bool KeyDown(int key)
{
    // A negative GetKeyState value (high bit set) means the key was down as of the message being
    // handled.
    return GetKeyState(key) < 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCheckListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CCheckListCtrl::OnItemChanged)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CCheckListCtrl::OnCustomDraw)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CCheckListCtrl::OnColumnClick)
ON_WM_SETFOCUS()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_MOUSEHOVER, &CCheckListCtrl::OnMouseHoverMsg)
ON_MESSAGE(WM_MOUSELEAVE, &CCheckListCtrl::OnMouseLeaveMsg)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_TIMER()
END_MESSAGE_MAP()

CCheckListCtrl::CCheckListCtrl()
{
    // The four status pictures belong to the control and are deleted in the destructor.
    m_hLoginBitmap = LoadScoutBitmap(IDB_STATUS_LOGIN);
    m_hWarningBitmap = LoadScoutBitmap(IDB_STATUS_WARNING);
    m_hErrorBitmap = LoadScoutBitmap(IDB_STATUS_ERROR);
    m_hOfflineBitmap = LoadScoutBitmap(IDB_STATUS_OFFLINE);
    if (m_checkImages.Create(14, 14, ILC_COLOR24 | ILC_MASK, 0, 1)) {
        CBitmap checks;
        if (checks.Attach(LoadScoutBitmap(IDB_CHECK_IMAGES)))
            m_checkImages.Add(&checks, kCheckImageMask);
    }
}

CCheckListCtrl::~CCheckListCtrl()
{
    for (HBITMAP bitmap : {m_hLoginBitmap, m_hWarningBitmap, m_hErrorBitmap, m_hOfflineBitmap}) {
        if (bitmap)
            ::DeleteObject(bitmap);
    }
    if (m_hBoldFont)
        ::DeleteObject(m_hBoldFont);
    if (m_pToolTip) {
        if (m_pToolTip->m_hWnd)
            m_pToolTip->DestroyWindow();
        delete m_pToolTip;
    }
}

void CCheckListCtrl::PreSubclassWindow()
{
    CreateNotice();
    // The notice is created first. The header is re-parented to the list before it is subclassed,
    // so m_header finds this list through its parent and its PreSubclassWindow binds the header's
    // records to m_rows.
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header) {
        ::SetParent(header, m_hWnd);
        m_header.SubclassWindow(header);
    }
    CListCtrl::PreSubclassWindow();
}

BOOL CCheckListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHEADERW*>(lParam);
    // Refusing the begin-track notice for column 0, in both character sets, keeps its divider from
    // being dragged; a result of 1 cancels the drag.
    if ((nm->hdr.code == HDN_BEGINTRACKW || nm->hdr.code == HDN_BEGINTRACKA) && nm->iItem == 0) {
        *result = 1;
        return TRUE;
    }
    return CListCtrl::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------------------
// Modes, accessors and the chosen row

void CCheckListCtrl::SetDialogMode(int mode, bool showStatusIcon)
{
    m_nDialogMode = mode;
    m_bShowStatusIcon = showStatusIcon;
    // The header gets the same mode, because it hides the check-all box and drops column 0 clicks
    // in mode 5.
    m_header.SetDialogMode(mode);
}

void CCheckListCtrl::EnableHeaderCheck(bool on)
{
    // This flag gates sorting in the header's OnItemClick: with 0, column clicks only redraw.
    m_header.m_bSortEnabled = on ? 1 : 0;
}

void CCheckListCtrl::SetSearching(int on)
{
    m_bSearching = on;
    // Status marks are skipped while searching, so ending a search repaints the whole list to show
    // them.
    if (!on && m_hWnd)
        Invalidate(TRUE);
}

BOOL CCheckListCtrl::ShowHeaderCheckBox()
{
    // Runs only once. Item 0's format is read first so its other flags survive while HDF_IMAGE is
    // added, and image 1, the unchecked picture, is shown. Setting m_bHeaderCheckOn lets later row
    // changes update the box.
    if (!m_bHeaderCheckOn) {
        HDITEMW item{};
        item.mask = HDI_IMAGE | HDI_FORMAT;
        m_header.GetItem(0, &item);
        item.mask = HDI_IMAGE | HDI_FORMAT;
        item.iImage = 1;
        item.fmt |= HDF_IMAGE;
        m_header.SetItem(0, &item);
        m_bHeaderCheckOn = 1;
    }
    return TRUE;
}

void CCheckListCtrl::SelectItem(int row, bool select)
{
    SetItemState(row, select ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

bool CCheckListCtrl::IsItemSelected(int row) const
{
    return (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

int CCheckListCtrl::StateImage(int row) const
{
    // Returns the state image index from bits 12 to 15: 1 is unchecked and 2 checked. Index 0 (no
    // image) counts as checked in ChosenAndSelected, DrawCheckBox and UpdateHeaderCheck.
    return static_cast<int>((GetItemState(row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12);
}

void CCheckListCtrl::SetStateImage(int row, int image)
{
    SetItemState(row, INDEXTOSTATEIMAGEMASK(image), LVIS_STATEIMAGEMASK);
}

void CCheckListCtrl::SetItemCheck(int row, bool check)
{
    // Every check change also sets the row's item data to 1.
    SetItemData(row, 1);
    SetStateImage(row, check ? 2 : 1);
}

void CCheckListCtrl::SetFocusItem(int row)
{
    // Only the indexes change; the list's own focus and selection are left as they are.
    m_nSelectedIndex = row;
    m_nLastSelectedRow = row;
}

void CCheckListCtrl::StoreRowTexts(int row)
{
    m_strSelectedAddress = GetItemText(row, 3).Left(kLongestText);
    m_strSelectedName = GetItemText(row, 2).Left(kLongestText);
    // The per-row texts are never written past their end: the rows before
    // this one get empty entries first.
    const size_t needed = static_cast<size_t>(row) + 1;
    if (m_selectedAddresses.size() < needed)
        m_selectedAddresses.resize(needed);
    if (m_selectedNames.size() < needed)
        m_selectedNames.resize(needed);
    // Example: for row 4 with two entries, both vectors grow to five, entries 2 and 3 stay empty,
    // and entry 4 is written.
    m_selectedAddresses[static_cast<size_t>(row)] = m_strSelectedAddress;
    m_selectedNames[static_cast<size_t>(row)] = m_strSelectedName;
}

void CCheckListCtrl::SetSelectedItem(int row)
{
    // Rows out of range are ignored.
    if (row < 0 || row >= GetItemCount())
        return;
    SelectItem(row, true);
    SetStateImage(row, 2);
    m_nSelectedIndex = row;
    StoreRowTexts(row);
    if (m_selectedRows.find(row) == m_selectedRows.end()) {
        m_selectedRows[row] = row;
        m_nCheckedCount = 1;
    }
    m_nLastSelectedRow = row;
    m_bStatusRequested = false;
}

bool CCheckListCtrl::GetSelectedItems(std::vector<int>& rows) const
{
    bool any = false;
    // Appends without clearing rows first, lowest row first, and returns whether anything was
    // appended.
    for (int row = 0; row < GetItemCount(); ++row) {
        if (IsItemSelected(row)) {
            rows.push_back(row);
            any = true;
        }
    }
    return any;
}

namespace {

CString Entry(const CString& current, const std::vector<CString>& entries, int index)
{
    // Index -1 reads the single current text; an index outside the entries gives an empty string.
    if (index == -1)
        return current;
    if (index >= 0 && static_cast<size_t>(index) < entries.size())
        return entries[static_cast<size_t>(index)];
    return CString();
}

void Store(CString& current, std::vector<CString>& entries, const CString& text, int index)
{
    // The current text is always replaced. An index outside the entries, including -1, appends at
    // the end, so the text lands at position size rather than at index. Example: with two entries,
    // index 5 puts the text at position 2.
    current = text;
    if (index >= 0 && static_cast<size_t>(index) < entries.size())
        entries[static_cast<size_t>(index)] = text;
    else
        entries.push_back(text);
}

void Remove(std::vector<CString>& entries, const CString& text, int index)
{
    // Erases only when the entry at index holds exactly this text; each later entry then moves
    // down one place.
    if (index >= 0 && static_cast<size_t>(index) < entries.size() && entries[static_cast<size_t>(index)] == text)
        entries.erase(entries.begin() + index);
}

}  // namespace

CString CCheckListCtrl::GetSelectedAddress(int index) const
{
    return Entry(m_strSelectedAddress, m_selectedAddresses, index);
}

CString CCheckListCtrl::GetSelectedName(int index) const
{
    return Entry(m_strSelectedName, m_selectedNames, index);
}

void CCheckListCtrl::SetSelectedAddress(const CString& text, int index)
{
    Store(m_strSelectedAddress, m_selectedAddresses, text, index);
}

void CCheckListCtrl::SetSelectedName(const CString& text, int index)
{
    Store(m_strSelectedName, m_selectedNames, text, index);
}

void CCheckListCtrl::RemoveSelectedAddress(const CString& text, int index)
{
    Remove(m_selectedAddresses, text, index);
}

void CCheckListCtrl::RemoveSelectedName(const CString& text, int index)
{
    Remove(m_selectedNames, text, index);
}

void CCheckListCtrl::UpdatePrinterInfo(const PrinterInfo& info)
{
    // The record is kept even when there is no window yet.
    m_updatedInfo = info;
    if (!m_hWnd)
        return;
    const int w0 = FirstColumnWidth();
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Only a row whose rectangle starts in the client area can show its
    // mark: from the first such row at or above the top row down to the
    // client area's bottom edge, not every row of the list again for every
    // refreshed device.
    const int count = static_cast<int>(m_rows.size());
    int first = std::min(std::max(GetTopIndex(), 0), count);
    // first starts at the top row, clamped to the records, and steps back while the row above it
    // still starts at or below the client area's top.
    for (CRect above; first > 0 && GetItemRect(first - 1, &above, LVIR_BOUNDS) && above.top >= 0;)
        --first;
    for (int i = first; i < count; ++i) {
        CRect rect;
        const bool placed = GetItemRect(i, &rect, LVIR_BOUNDS) != FALSE;
        // Rows are laid out downward, so the first row starting at or below the bottom edge ends
        // the scan.
        if (placed && rect.top >= client.bottom)
            break;
        if (!CBrisk2_SearcherDlg::IsSamePrinter(m_rows[static_cast<size_t>(i)], m_updatedInfo))
            continue;
        // Only mode 5 draws here, and only for rows placed at or below the top. The offline mark
        // for status code 1 or 2 is drawn straight onto the client area at the offsets StatusMark
        // gives mode 5.
        if (!placed || rect.top < 0 || m_nDialogMode != 5)
            continue;
        const int code = m_rows[static_cast<size_t>(i)].statuscode;
        if (code == 1 || code == 2)
            DrawMark(&dc, m_hOfflineBitmap, rect.left + w0 - 32, rect.top + 3);
    }
}

// ---------------------------------------------------------------------------
// Painting

int CCheckListCtrl::FirstColumnWidth() const
{
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Returns 0 when the column cannot be read.
    return GetColumn(0, &column) ? column.cx : 0;
}

void CCheckListCtrl::ChosenRowsChanged()
{
    m_nCheckedCount = static_cast<int>(m_selectedRows.size());
    // The search dialog enables its buttons by the chosen rows; no other
    // parent hears of them.
    if (auto* dialog = dynamic_cast<CBrisk2_SearcherDlg*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
        dialog->CheckbtnEnableState();
}

void CCheckListCtrl::ChosenAndSelected(int row, bool& chosen, bool& selected, const bool* carried)
{
    // While Ctrl or the right button was down at the last click, the set alone decides both flags
    // and nothing changes.
    const bool inSet = m_selectedRows.find(row) != m_selectedRows.end();
    if (m_bCtrlDown || m_bRightButtonDown) {
        chosen = selected = inSet;
        return;
    }
    // Otherwise selected comes from the carried flag when one is given, else from the list, and
    // chosen is any state image except 1. A checked, selected row joins the set and an unchecked
    // row leaves it; a checked row that is not selected keeps its current membership.
    selected = carried ? *carried : IsItemSelected(row);
    chosen = StateImage(row) != 1;
    if (!inSet && chosen && selected) {
        m_selectedRows[row] = row;
        ChosenRowsChanged();
    } else if (inSet && !chosen) {
        m_selectedRows.erase(row);
        ChosenRowsChanged();
    }
}

HFONT CCheckListCtrl::BoldFont(HDC dc)
{
    // The bold font is rebuilt only when the DC's font differs from the one it was built from, and
    // the previous bold font is deleted at that point. Returns null when the DC's font cannot be
    // read.
    HFONT current = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    if (m_hBoldFont && current == m_hBoldSource)
        return m_hBoldFont;
    LOGFONTW font{};
    if (!current || !::GetObjectW(current, sizeof(font), &font))
        return nullptr;
    font.lfWeight = FW_BOLD;
    if (m_hBoldFont)
        ::DeleteObject(m_hBoldFont);
    m_hBoldFont = CreateFontIndirectW(&font);
    m_hBoldSource = current;
    return m_hBoldFont;
}

void CCheckListCtrl::DrawMark(CDC* dc, HBITMAP bitmap, int x, int y)
{
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    HGDIOBJ previous = memory.SelectObject(bitmap);
    // Copied at the picture's own size, leaving out pixels in kMarkBackground's colour.
    dc->TransparentBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, info.bmWidth, info.bmHeight, kMarkBackground);
    memory.SelectObject(previous);
}

HBITMAP CCheckListCtrl::StatusMark(const PrinterInfo& record, int* dx, int* dy) const
{
    *dx = -21;
    *dy = 7;
    switch (m_nDialogMode) {
    // Mode 1 goes by the status text, and only with status icons on. Mode 2 goes by status code (1
    // error, 2 warning). Modes 3 and 4 show the login mark when loggedin is 0, mode 5 shows the
    // offline mark for code 1 or 2, and other modes show none.
    case 1:
        if (!m_bShowStatusIcon)
            return nullptr;
        if (record.status == L"Error")
            return m_hErrorBitmap;
        if (record.status == L"Warning")
            return m_hWarningBitmap;
        return nullptr;
    case 2:
        return record.statuscode == 1 ? m_hErrorBitmap : record.statuscode == 2 ? m_hWarningBitmap : nullptr;
    case 3:
    case 4:
        return record.loggedin == 0 ? m_hLoginBitmap : nullptr;
    case 5:
        *dx = -32;
        *dy = 3;
        return record.statuscode == 1 || record.statuscode == 2 ? m_hOfflineBitmap : nullptr;
    default:
        return nullptr;
    }
}

void CCheckListCtrl::DrawStatusMark(CDC* dc, int row, int w0)
{
    // Draws nothing while searching, for a row without a record, or for a row with a negative top.
    if (m_bSearching || row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return;
    int dx = 0;
    int dy = 0;
    HBITMAP mark = StatusMark(m_rows[static_cast<size_t>(row)], &dx, &dy);
    CRect rect;
    if (!mark || !GetItemRect(row, &rect, LVIR_BOUNDS) || rect.top < 0)
        return;
    DrawMark(dc, mark, rect.left + w0 + dx, rect.top + dy);
}

void CCheckListCtrl::DrawCheckBox(CDC* dc, int row)
{
    CRect rect;
    // Mode 5 rows get no drawn box. Any state image except 1 draws picture 2 (checked); image 1
    // draws picture 0 (unchecked).
    if (m_nDialogMode == 5 || !GetItemRect(row, &rect, LVIR_BOUNDS))
        return;
    m_checkImages.Draw(dc, StateImage(row) != 1 ? 2 : 0, CPoint(rect.left + kCheckBoxX, rect.top + kCheckBoxY),
                       ILD_NORMAL);
}

void CCheckListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    *result = 0;
    CDC* dc = CDC::FromHandle(draw->nmcd.hdc);
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    // Stripes follow the row index: odd rows use kStripeOdd.
    const COLORREF stripe = row % 2 ? kStripeOdd : kStripeEven;
    // Modes 2 to 5 paint the current row and the chosen rows in their own colours; mode 1 does
    // not.
    const bool chosenLooks = m_nDialogMode >= 2 && m_nDialogMode <= 5;
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: {
        // The bands below the rows go on with the rows' stripes.
        const bool evenTop = GetScrollPos(SB_VERT) % 2 == 0;
        const COLORREF a = evenTop ? kStripeEven : kStripeOdd;
        const COLORREF b = evenTop ? kStripeOdd : kStripeEven;
        for (int k = 0; k < kBands; ++k) {
            dc->FillSolidRect(CRect(draw->nmcd.rc.left, kBandTop + kRowHeight * k, draw->nmcd.rc.right,
                                    kBandTop + kRowHeight * (k + 1)),
                              k % 2 ? b : a);
        }
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    }
    case CDDS_ITEMPREPAINT: {
        draw->clrText = RGB(0, 0, 0);
        draw->clrTextBk = stripe;
        // The list's background is set to the stripe as well.
        SetBkColor(stripe);
        *result = CDRF_NOTIFYPOSTPAINT;
        // In modes 2 to 5 the current row, m_nCurSel, is drawn in blue bold.
        if (chosenLooks && row == m_nCurSel) {
            draw->clrText = RGB(0, 0, 255);
            if (HFONT bold = BoldFont(draw->nmcd.hdc)) {
                dc->SelectObject(bold);
                // The list keeps a font it is told of.
                *result |= CDRF_NEWFONT;
            }
        }
        bool chosen = false;
        // The row's selection is saved in m_bRowSelected for the post-paint stage, because the
        // step below may take it away.
        ChosenAndSelected(row, chosen, m_bRowSelected, nullptr);
        if (chosenLooks && chosen && m_bRowSelected) {
            draw->clrText = m_crChosenText;
            draw->clrTextBk = m_crChosenBack;
            if (GetBkColor() != m_crChosenBack)
                SetBkColor(m_crChosenBack);
            // The selection is removed so the list does not paint its own highlight over the
            // chosen colours; post-paint restores it. The fill covers the row from its left edge
            // to x 300.
            SelectItem(row, false);
            draw->nmcd.uItemState &= ~CDIS_SELECTED;
            CRect rect;
            if (GetItemRect(row, &rect, LVIR_BOUNDS))
                dc->FillSolidRect(CRect(rect.left, rect.top, 300, rect.bottom), m_crChosenBack);
        }
        // The box is drawn both before and after the row paints.
        DrawCheckBox(dc, row);
        return;
    }
    case CDDS_ITEMPOSTPAINT: {
        // The carried flag, not the list's current state, decides here, because pre-paint may have
        // deselected the row; a selected row is selected again.
        const bool carried = m_bRowSelected;
        bool chosen = false;
        bool selected = false;
        ChosenAndSelected(row, chosen, selected, &carried);
        if (selected)
            SelectItem(row, true);
        const int w0 = FirstColumnWidth();
        CRect rect;
        if (GetItemRect(row, &rect, LVIR_BOUNDS)) {
            // The strip from 50 to 22 pixels before column 0's end is cleared to the row's
            // background before the mark is drawn, so a mark from an earlier paint does not
            // remain. Example: with column 0 at 80, it clears x 30 to 58 from the row's left.
            dc->FillSolidRect(CRect(rect.left + w0 - 50, rect.top, rect.left + w0 - 22, rect.bottom),
                              chosenLooks && chosen && selected ? m_crChosenBack : stripe);
        }
        // A row's mark lies within the row: each row draws its own.
        DrawStatusMark(dc, row, w0);
        DrawCheckBox(dc, row);
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// The check rule, clicks and keys

void CCheckListCtrl::OnItemChanged(NMHDR* header, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    *result = 0;
    // In mode 5 with the header box shown, changes are ignored outside a search.
    if (!m_bSearching && m_bHeaderCheckOn && m_nDialogMode == 5)
        return;
    // Outside a search, a row whose record has loggedin 0 is unchecked on any change.
    // m_bUnchecking keeps the nested change notice caused by that uncheck from running this step
    // again.
    if (!m_bSearching && !m_bUnchecking && nm->iItem >= 0 && static_cast<size_t>(nm->iItem) < m_rows.size() &&
        m_rows[static_cast<size_t>(nm->iItem)].loggedin == 0) {
        m_bUnchecking = true;
        SetItemCheck(nm->iItem, false);
        m_bUnchecking = false;
    }
    // Only state-only changes update the header box; while deferred, they just mark an update as
    // due.
    if (m_bHeaderCheckOn && nm->uChanged == LVIF_STATE) {
        if (m_bHeaderCheckDeferred)
            m_bHeaderCheckDue = true;
        else
            UpdateHeaderCheck();
    }
}

void CCheckListCtrl::UpdateHeaderCheck()
{
    bool anyUnchecked = false;
    // Stops at the first unchecked row. With no rows, or none showing image 1, the header gets
    // image 2, the checked picture.
    for (int row = 0; row < GetItemCount() && !anyUnchecked; ++row)
        anyUnchecked = StateImage(row) == 1;
    m_header.SetItemImage(0, anyUnchecked ? 1 : 2);
}

void CCheckListCtrl::DeferHeaderCheck(bool defer)
{
    m_bHeaderCheckDeferred = defer;
    // Ending the deferral runs one update if any change arrived in the meantime; the due flag
    // clears either way.
    if (!defer && m_bHeaderCheckDue && m_hWnd && m_bHeaderCheckOn)
        UpdateHeaderCheck();
    m_bHeaderCheckDue = false;
}

// Column clicks do nothing here; sorting runs from the header's own click notice.
void CCheckListCtrl::OnColumnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
}

// Focus changes are swallowed without Default.
void CCheckListCtrl::OnSetFocus(CWnd*)
{
}

void CCheckListCtrl::TellParentOfClick(CPoint point)
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

void CCheckListCtrl::ClickMode5(int row, bool ctrl, bool shift, bool keyA)
{
    const int count = GetItemCount();
    // chooseAll checks, selects and enters each row from first to last, then sets the count to the
    // set's size. With no rows, Ctrl+A gives first 0 and last -1 and chooses nothing.
    auto chooseAll = [this](int first, int last) {
        for (int i = first; i <= last; ++i) {
            SetStateImage(i, 2);
            SelectItem(i, true);
            m_selectedRows[i] = i;
        }
        m_nCheckedCount = static_cast<int>(m_selectedRows.size());
    };
    auto clearAll = [this, count] {
        for (int i = 0; i < count; ++i) {
            SetStateImage(i, 1);
            SelectItem(i, false);
        }
        m_selectedRows.clear();
    };
    // Ctrl+A chooses every row. Ctrl alone toggles the row in or out of the set, making it the
    // anchor when added and clearing the anchor when that row is removed.
    if (ctrl && keyA) {
        m_selectedRows.clear();
        chooseAll(0, count - 1);
    } else if (ctrl) {
        if (m_selectedRows.find(row) == m_selectedRows.end()) {
            SetFocusItem(row);
            SetStateImage(row, 2);
            SelectItem(row, true);
            InterlockedIncrement(&m_nCheckedCount);
            m_selectedRows[row] = row;
            m_nLastSelectedRow = row;
        } else {
            InterlockedDecrement(&m_nCheckedCount);
            m_selectedRows.erase(row);
            SetStateImage(row, 1);
            SelectItem(row, false);
            if (m_nLastSelectedRow == row)
                m_nLastSelectedRow = -1;
        }
    } else if (shift) {
        // Shift chooses the range between the row and the anchor, both ends included, after
        // clearing everything. The anchor stays put, so later shift-clicks measure from it: with
        // anchor 2, a click on row 5 chooses 2 to 5.
        const int first = std::min(row, m_nLastSelectedRow);
        const int last = std::max(row, m_nLastSelectedRow);
        clearAll();
        chooseAll(first, last);
    } else {
        // A plain click clears every row only when the list has a selection, then chooses this row
        // alone and makes it the anchor.
        if (GetSelectedCount() > 0)
            clearAll();
        m_nSelectedIndex = row;
        SetSelectedItem(row);
        SetFocusItem(row);
        StoreRowTexts(row);
        m_bStatusRequested = false;
        m_nLastSelectedRow = row;
    }
}

bool CCheckListCtrl::ClickMode1(int row, int column, CPoint point, bool ctrl, bool shift, bool keyA)
{
    // Clicks on the standard box in column 0 are left to the list's own handling, and the parent
    // is not told.
    if (column == 0 && point.x > kStandardBoxLeft && point.x < kStandardBoxRight)
        return false;
    const int count = GetItemCount();
    // Ctrl+A checks and chooses every row. Shift checks the range between the row and the anchor,
    // unchecks the rest and keeps the anchor. Ctrl alone or no key toggles the row by its check.
    // Unlike mode 5, Shift applies here even with Ctrl held.
    if (ctrl && keyA) {
        m_selectedRows.clear();
        for (int i = 0; i < count; ++i) {
            SetItemCheck(i, true);
            SelectItem(i, true);
            m_selectedRows[i] = i;
        }
        m_nCheckedCount = static_cast<int>(m_selectedRows.size());
    } else if (shift) {
        const int first = std::min(row, m_nLastSelectedRow);
        const int last = std::max(row, m_nLastSelectedRow);
        m_selectedRows.clear();
        for (int i = 0; i < count; ++i) {
            SetItemCheck(i, false);
            SelectItem(i, false);
        }
        for (int i = first; i <= last; ++i) {
            SetItemCheck(i, true);
            SelectItem(i, true);
            m_selectedRows[i] = i;
        }
    } else if (StateImage(row) == 1) {
        SetItemCheck(row, true);
        SelectItem(row, true);
        m_nLastSelectedRow = row;
        m_selectedRows[row] = row;
    } else {
        SetItemCheck(row, false);
        SelectItem(row, false);
        if (m_nLastSelectedRow == row)
            m_nLastSelectedRow = -1;
        m_selectedRows.erase(row);
    }
    // The count of chosen rows follows the set in this mode too.
    m_nCheckedCount = static_cast<int>(m_selectedRows.size());
    return true;
}

void CCheckListCtrl::OnLButtonDown(UINT, CPoint point)
{
    // OnMouseMove reads this flag to hold back the notice after a click.
    m_bButtonDown = 1;
    HideNotice();
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    const int row = hit.iItem;
    // Clicks away from any row return without Default, so the list's own click handling never sees
    // them.
    if (row < 0)
        return;
    // The key states are kept in members because ChosenAndSelected reads them during later
    // painting. The right button counts only in mode 5.
    m_bCtrlDown = KeyDown(VK_CONTROL);
    m_bShiftDown = KeyDown(VK_SHIFT);
    m_bRightButtonDown = KeyDown(VK_RBUTTON) && m_nDialogMode == 5;
    m_bKeyADown = KeyDown('A');
    // Shift without an anchor, or the right button held in mode 5, drops the click without
    // Default.
    if ((m_bShiftDown && m_nLastSelectedRow == -1) || m_bRightButtonDown)
        return;
    if (m_nDialogMode == 5) {
        ClickMode5(row, m_bCtrlDown, m_bShiftDown && !m_bCtrlDown, m_bKeyADown);
        TellParentOfClick(point);
    } else if (m_nDialogMode == 1) {
        if (ClickMode1(row, hit.iSubItem, point, m_bCtrlDown, m_bShiftDown, m_bKeyADown))
            TellParentOfClick(point);
    }
    // Default runs after the rules above, so the list's own click handling sees the states they
    // set. Other modes get only this.
    Default();
}

LRESULT CCheckListCtrl::OnMouseHoverMsg(WPARAM, LPARAM)
{
    // OnTimer checks m_bHover before showing the notice.
    m_bHover = 1;
    return 0;
}

LRESULT CCheckListCtrl::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    m_bTracking = 0;
    m_bHover = 0;
    return 0;
}

void CCheckListCtrl::OnMouseMove(UINT, CPoint point)
{
    // The row of the previous mouse move, one for the module.
    static int s_nNoticeLastRow = -1;
    if (!m_pToolTip)
        CreateNotice();
    m_ptMouse = point;
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    const int row = hit.iItem;
    // The notice works only in mode 2 outside a search, and only over rows with records. Its text
    // follows the row under the mouse on every move.
    if (m_nDialogMode == 2 && !m_bSearching && m_pToolTip) {
        const PrinterInfo* record =
            row >= 0 && static_cast<size_t>(row) < m_rows.size() ? &m_rows[static_cast<size_t>(row)] : nullptr;
        if (record)
            m_pToolTip->SetText(record->statusmessage);
        if (record && (record->statuscode == 1 || record->statuscode == 2)) {
            const bool shown = m_pToolTip->m_hWnd && m_pToolTip->IsWindowVisible();
            // For status code 1 or 2, the notice is set up again when the row changes, or when it
            // is hidden and the button is not down. After a click it therefore stays hidden until
            // the mouse reaches another row. Each set-up restarts the timer, which shows the
            // notice 150 ms later.
            if (row != s_nNoticeLastRow || (!shown && !m_bButtonDown)) {
                m_bButtonDown = 0;
                HideNotice();
                CRect anchor;
                GetWindowRect(&anchor);
                m_pToolTip->SetAnchorRect(anchor.left, anchor.top, anchor.right, anchor.bottom);
                // Kind 3 is used for even rows, 4 for odd rows.
                m_pToolTip->SetKind(row % 2 == 0 ? 3 : 4);
                m_pToolTip->SetState(record->statuscode);
                m_nTipRow = row;
                SetTimer(kNoticeTimer, kNoticeDelayMs, nullptr);
            }
        } else if (record) {
            HideNotice();
        }
    }
    // Updated on every move in every mode, so the static holds the last row under the mouse for
    // the next move.
    s_nNoticeLastRow = row;
    // Hover and leave tracking is requested once, and again after each leave resets m_bTracking.
    if (!m_bTracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        m_bTracking = TrackMouseEvent(&track) ? 1 : 0;
    }
    Default();
}

BOOL CCheckListCtrl::OnMouseWheel(UINT, short, CPoint)
{
    // A wheel turn hides the notice before scrolling.
    HideNotice();
    return static_cast<BOOL>(Default());
}

void CCheckListCtrl::CreateNotice()
{
    if (m_pToolTip)
        return;
    // Created only once. If the window cannot be created the object is still kept, and the other
    // notice calls check m_hWnd first.
    m_pToolTip = new CBrisk2_ToolTipDlg(3, nullptr);
    if (m_pToolTip->Create(IDD_NOTICE_POPUP, this))
        m_pToolTip->ShowWindow(SW_HIDE);
}

void CCheckListCtrl::HideNotice()
{
    // Only a created, enabled notice is hidden.
    if (m_pToolTip && m_pToolTip->m_hWnd && m_pToolTip->IsWindowEnabled())
        m_pToolTip->ShowWindow(SW_HIDE);
}

void CCheckListCtrl::OnTimer(UINT_PTR id)
{
    // The notice is prepared for the row under the last mouse position. It is shown only if that
    // is still the row that started the timer and the mouse is hovering. The timer is killed
    // either way, so it fires once per set-up.
    if (id == kNoticeTimer && m_pToolTip && m_pToolTip->m_hWnd) {
        LVHITTESTINFO hit{};
        hit.pt = m_ptMouse;
        SubItemHitTest(&hit);
        const int row = hit.iItem;
        m_pToolTip->ApplyText();
        m_pToolTip->LoadBitmaps(IsItemSelected(row) ? 1 : 0);
        m_pToolTip->SetTopIndex(GetScrollPos(SB_VERT));
        m_pToolTip->Relayout(row);
        if (m_nTipRow == row && m_bHover == 1) {
            // Shown without taking the activation (the dialog stays active),
            // above the dialog it belongs to.
            ::SetWindowPos(m_pToolTip->m_hWnd, HWND_TOP, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            if (CWnd* parent = GetParent())
                parent->SetActiveWindow();
        }
        KillTimer(kNoticeTimer);
    }
    // Default runs for this timer and for any other.
    Default();
}

void CCheckListCtrl::OnHScroll(UINT, UINT, CScrollBar*)
{
    // After the list scrolls, focus returns to it.
    Default();
    SetFocus();
}

void CCheckListCtrl::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
    SetFocus();
}

// Right button-downs and both kinds of double-click are swallowed without Default.
void CCheckListCtrl::OnRButtonDown(UINT, CPoint)
{
}

void CCheckListCtrl::OnLButtonDblClk(UINT, CPoint)
{
}

void CCheckListCtrl::OnRButtonDblClk(UINT, CPoint)
{
}

void CCheckListCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    // Up and down arrows are swallowed, so they never move the list's selection; other keys get
    // the default handling.
    if (key == VK_UP || key == VK_DOWN)
        return;
    Default();
}
