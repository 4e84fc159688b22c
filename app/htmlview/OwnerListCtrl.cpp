// COwnerListCtrl: rows and their cell records, selection and geometry,
// mouse, keys and tool tips. The cells' setters and getters are in
// OwnerListCells.cpp, the drawing (the reflected custom draw and the empty
// list) in OwnerListDraw.cpp.
#include "app/htmlview/OwnerListCtrl.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "win/codepage.h"
#include "win/debug.h"
#include "win/font.h"
#include "win/imagelist.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/tooltip.h"
#include "win/userdraw.h"

namespace {

// Both forms of the tool-tip text notification carry an 80-character szText array, so a tip is cut
// to 79 characters to leave room for the terminator.
constexpr int kOwnerListTipBuffer = 80;  // the notification's szText

}  // namespace

// OnPaint draws this text below the header whenever the list has no rows.
const wchar_t* const COwnerListCtrl::kEmptyText = L"There are no items to show in this view.";

// Custom draw, click and column click come back reflected from the parent. NM_CLICK uses the _EX
// form, so the parent still receives it after OnClick returns FALSE. The tool-tip ranges span
// every id, since each cell has its own tool id.
BEGIN_MESSAGE_MAP(COwnerListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &COwnerListCtrl::OnCustomDraw)
ON_NOTIFY_REFLECT_EX(NM_CLICK, &COwnerListCtrl::OnClick)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &COwnerListCtrl::OnColumnClick)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SYSCOLORCHANGE()
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFF, &COwnerListCtrl::OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, &COwnerListCtrl::OnToolTipText)
END_MESSAGE_MAP()

COwnerListCtrl::COwnerListCtrl()
{
    // The colours are read before any window exists, because MakeRecords and the drawing code
    // start every cell from colorWindowText_ and colorWindow_.
    ReadSystemColors();
}

COwnerListCtrl::~COwnerListCtrl()
{
    // A window that outlives the object keeps no records of it.
    if (m_hWnd)
        FreeAllRecords();
}

// A row's cell colours are copied into its records at insertion. Rows already inserted therefore
// keep the old window colours after a re-read here.
void COwnerListCtrl::ReadSystemColors()
{
    colorFace_ = GetSysColor(COLOR_BTNFACE);
    colorHighlightFace_ = GetSysColor(COLOR_BTNHIGHLIGHT);
    colorShadow_ = GetSysColor(COLOR_BTNSHADOW);
    colorActiveCaption_ = GetSysColor(COLOR_ACTIVECAPTION);
    colorFace2_ = GetSysColor(COLOR_BTNFACE);
    colorShadow2_ = GetSysColor(COLOR_BTNSHADOW);
    colorButtonText_ = GetSysColor(COLOR_BTNTEXT);
    colorGrayText_ = GetSysColor(COLOR_GRAYTEXT);
    colorHighlight_ = GetSysColor(COLOR_HIGHLIGHT);
    colorHighlightText_ = GetSysColor(COLOR_HIGHLIGHTTEXT);
    colorInactiveCaption_ = GetSysColor(COLOR_INACTIVECAPTION);
    colorInactiveCaptionText_ = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    colorWindow_ = GetSysColor(COLOR_WINDOW);
    colorWindowText_ = GetSysColor(COLOR_WINDOWTEXT);
}

// ---------------------------------------------------------------------------
// Records

COwnerListCtrl::Records* COwnerListCtrl::RecordsOf(int row) const
{
    // Every row accessor funnels through this check, so a missing window or an index outside 0 ..
    // count - 1 comes back as a single null.
    if (!m_hWnd || row < 0 || row >= GetItemCount())
        return nullptr;
    // The item data is the pointer InsertItem stored, or 0 after FreeRecords, which gives null.
    return reinterpret_cast<Records*>(CListCtrl::GetItemData(row));
}

OwnerListCell* COwnerListCtrl::CellAt(int row, int column) const
{
    Records* records = RecordsOf(row);
    // A column added after the row was inserted has no record in it.
    if (!records || column < 0 || column >= GetColumns() || column >= static_cast<int>(records->size()))
        return nullptr;
    // The pointer stays valid only until the row's records are freed, by DeleteItem,
    // DeleteAllItems or the window's destruction.
    return &(*records)[static_cast<size_t>(column)];
}

const OwnerListCell* COwnerListCtrl::GetCell(int row, int column) const
{
    return CellAt(row, column);
}

COwnerListCtrl::Records* COwnerListCtrl::MakeRecords(COLORREF textColor, COLORREF bkColor) const
{
    // There is one record per header column at this moment, and at least one, so record 0, which
    // holds the row's flags, always exists. With no columns yet, a row gets exactly one record.
    auto* records = new Records(static_cast<size_t>(std::max(GetColumns(), 1)));
    // Every cell starts in the window colours. Only record 0 then takes the caller's colours.
    for (OwnerListCell& cell : *records) {
        cell.textColor = colorWindowText_;
        cell.bkColor = colorWindow_;
    }
    (*records)[0].textColor = textColor;
    (*records)[0].bkColor = bkColor;
    return records;
}

void COwnerListCtrl::FreeRecords(int row)
{
    // The item data is reset to 0 before the delete, so the row never points at freed memory, and
    // a second call finds null and does nothing.
    if (Records* records = RecordsOf(row)) {
        CListCtrl::SetItemData(row, 0);
        delete records;
    }
}

void COwnerListCtrl::FreeAllRecords()
{
    // FreeRecords removes no rows, so the count read once stays right for the whole loop.
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row)
        FreeRecords(row);
}

int COwnerListCtrl::GetColumns() const
{
    CHeaderCtrl* header = GetHeaderCtrl();
    // The count is 0 before the header exists; MakeRecords still gives such rows one record.
    return header && header->m_hWnd ? header->GetItemCount() : 0;
}

// ---------------------------------------------------------------------------
// Rows

int COwnerListCtrl::InsertItem(int index, LPCWSTR text)
{
    return InsertItem(index, text, colorWindowText_, colorWindow_);
}

int COwnerListCtrl::InsertItem(int index, LPCWSTR text, COLORREF textColor, COLORREF bkColor)
{
    // A negative index is refused with the same -1 a failed insert returns.
    if (index < 0)
        return -1;
    // The control may place the row at another index than the one asked for (at the end for an
    // index past the count), so the returned row is the one that gets the records.
    const int row = CListCtrl::InsertItem(index, text);
    if (row < 0)
        return row;
    // From here the row owns the records; they are freed only through FreeRecords.
    CListCtrl::SetItemData(row, reinterpret_cast<DWORD_PTR>(MakeRecords(textColor, bkColor)));
    return row;
}

int COwnerListCtrl::InsertItem(const LVITEMW* item)
{
    if (!item || item->iItem < 0)
        return -1;
    // The caller's structure stays untouched. Its lParam is not lost but kept in record 0's
    // itemData.
    LVITEMW copy = *item;
    copy.mask &= ~LVIF_PARAM;  // the item data hold the records
    const int row = CListCtrl::InsertItem(&copy);
    if (row < 0)
        return -1;
    Records* records = MakeRecords(colorWindowText_, colorWindow_);
    (*records)[0].image = item->iImage;
    (*records)[0].itemData = static_cast<DWORD_PTR>(item->lParam);
    CListCtrl::SetItemData(row, reinterpret_cast<DWORD_PTR>(records));
    return row;
}

BOOL COwnerListCtrl::DeleteItem(int row)
{
    if (!m_hWnd || row < 0 || row >= GetItemCount())
        return FALSE;
    // The records are freed first, because after the base delete this index belongs to the next
    // row.
    FreeRecords(row);
    return CListCtrl::DeleteItem(row);
}

BOOL COwnerListCtrl::DeleteAllItems()
{
    if (!m_hWnd)
        return FALSE;
    // The records must go while the rows still exist to hand back their item data.
    FreeAllRecords();
    return CListCtrl::DeleteAllItems();
}

// ---------------------------------------------------------------------------
// Selection and geometry

BOOL COwnerListCtrl::SetCurSel(int row, BOOL ensureVisible)
{
    if (!m_hWnd || row < 0 || row >= GetItemCount())
        return FALSE;
    // Only this row's state is set; rows selected before stay selected. EnsureVisible with FALSE
    // asks for the whole row to be visible, not just part of it.
    const BOOL done = SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (ensureVisible)
        EnsureVisible(row, FALSE);
    return done;
}

int COwnerListCtrl::GetCurSel() const
{
    // This is the first selected row from the top, or -1 when nothing is selected.
    return m_hWnd ? GetNextItem(-1, LVNI_SELECTED) : -1;
}

BOOL COwnerListCtrl::GetSubItemRect(int row, int column, CRect& rect) const
{
    const int columns = GetColumns();
    if (!m_hWnd || row < 0 || row >= GetItemCount() || column < 0 || column >= columns)
        return FALSE;
    // For sub-item 0, LVIR_BOUNDS reports the whole row, which is why column 0 is cut below.
    if (!CListCtrl::GetSubItemRect(row, column, LVIR_BOUNDS, rect))
        return FALSE;
    // For example, with three columns where column 1 has width 0 and column 2 has width 80, cut
    // becomes 2 and column 0 ends where column 2 begins. If no later column has a width, cut stays
    // 1.
    if (column == 0 && columns > 1) {
        int cut = 1;
        for (int later = 1; later < columns; ++later) {
            if (GetColumnWidth(later) > 0) {
                cut = later;
                break;
            }
        }
        CRect next;
        // If the later rectangle cannot be read, column 0 keeps the whole row's bounds.
        if (CListCtrl::GetSubItemRect(row, cut, LVIR_BOUNDS, next))
            rect.right = next.left;
    }
    return TRUE;
}

void COwnerListCtrl::UpdateSubItem(int row, int column)
{
    if (!m_hWnd)
        return;
    CRect rect;
    if (column < 0) {
        if (!GetItemRect(row, &rect, LVIR_BOUNDS))
            return;
    } else if (!GetSubItemRect(row, column, rect)) {
        return;
    }
    rect.InflateRect(2, 2);
    InvalidateRect(&rect);
    // Painting happens at once, so a toggled check box shows before the click's default handling
    // goes on.
    UpdateWindow();
}

void COwnerListCtrl::UpdateColumnWidth(int column, int width)
{
    SetColumnWidth(column, width);
    // Reading back and setting again stores the pixel width the control settled on, for example
    // the computed width after an autosize value such as LVSCW_AUTOSIZE.
    SetColumnWidth(column, GetColumnWidth(column));
}

// ---------------------------------------------------------------------------
// Notifications, mouse and keys

BOOL COwnerListCtrl::OnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    return FALSE;  // the parent has it too
}

// A non-_EX reflected handler keeps the column click from the parent; nothing is sorted here.
void COwnerListCtrl::OnColumnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
}

int COwnerListCtrl::OnCreate(LPCREATESTRUCTW)
{
    // Creation is left entirely to the control.
    return static_cast<int>(Default());
}

void COwnerListCtrl::OnDestroy()
{
    // The records are freed while the window can still report its rows and item data; after
    // Default the items are gone.
    FreeAllRecords();
    Default();
}

void COwnerListCtrl::OnLButtonDown(UINT, CPoint point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    // A click outside any label, including on a check box drawn over a label-less area, gets the
    // control's own handling.
    if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEMLABEL)) {
        Default();
        return;
    }
    const Records* records = RecordsOf(hit.iItem);
    // A disabled row swallows the click without Default, so it is neither selected nor focused.
    if (!records || !(*records)[0].enabled)
        return;
    int column = -1;
    // The column is found by this class's own rectangles, not hit.iSubItem, so the cut column-0
    // rectangle decides. A point in no rectangle leaves column -1, whose cell is null.
    for (int c = 0; c < GetColumns(); ++c) {
        CRect rect;
        if (GetSubItemRect(hit.iItem, c, rect) && rect.PtInRect(point)) {
            column = c;
            break;
        }
    }
    OwnerListCell* cell = CellAt(hit.iItem, column);
    if (cell && cell->checkState != -1) {
        // The box flips: 1 becomes 0, and 0 or any other value becomes 1. Cells with -1 have no
        // box and never reach here.
        cell->checkState = cell->checkState == 1 ? 0 : 1;
        cell->modified = TRUE;
        UpdateSubItem(hit.iItem, column);
        Default();
    } else if (cell && cell->edit) {
        // Default runs before StartEdit, so the row is already selected when editing is marked.
        const int row = hit.iItem;
        Default();
        StartEdit(row, column);
    } else {
        Default();
    }
}

void COwnerListCtrl::StartEdit(int row, int column)
{
    // Columns under 5 pixels wide and disabled rows are not edited.
    if (GetColumnWidth(column) < 5 || !GetRowEnabled(row))
        return;
    EnsureVisible(row, FALSE);
    CRect rect, client;
    if (GetSubItemRect(row, column, rect)) {
        GetClientRect(&client);
        // The list scrolls horizontally by the cell's left offset, bringing that edge to the
        // client's left. For example, rect.left = -120 scrolls 120 pixels back.
        if (rect.left < 0 || rect.left > client.right)
            Scroll(CSize(rect.left, 0));
    }
    // Only the starting text is kept; no editor window is created.
    initialEditText_ = GetItemText(row, column);
}

void COwnerListCtrl::OnRButtonDown(UINT, CPoint point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    // A right click on a disabled row is swallowed; one on empty space still reaches the control.
    if (hit.iItem >= 0) {
        const Records* records = RecordsOf(hit.iItem);
        if (!records || !(*records)[0].enabled)
            return;
    }
    Default();
}

void COwnerListCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    const int before = GetCurSel();
    // The control moves the selection first. Only a move that lands on a disabled row is
    // corrected.
    Default();
    const int after = GetCurSel();
    if (after < 0 || after == before)
        return;
    const Records* records = RecordsOf(after);
    // A row without records counts as enabled, here and in the lambda below.
    if (!records || (*records)[0].enabled)
        return;
    const int count = GetItemCount();
    auto enabled = [&](int row) {
        const Records* r = RecordsOf(row);
        return !r || (*r)[0].enabled;
    };
    int target = -1;
    // The search goes first in the key's direction, then the other way. For example, with row 2
    // disabled, Down from row 1 lands on 2 and moves on to 3; if 3 and 4 are disabled too, it goes
    // back to 1. Other keys, such as Home, do no search and fall back to the earlier row.
    if (key == VK_UP || key == VK_PRIOR) {
        for (int row = after - 1; row >= 0 && target < 0; --row)
            if (enabled(row))
                target = row;
        for (int row = after + 1; row < count && target < 0; ++row)
            if (enabled(row))
                target = row;
    } else if (key == VK_DOWN || key == VK_NEXT) {
        for (int row = after + 1; row < count && target < 0; ++row)
            if (enabled(row))
                target = row;
        for (int row = after - 1; row >= 0 && target < 0; --row)
            if (enabled(row))
                target = row;
    }
    if (target < 0)
        target = before;
    // When no row was selected before and none is enabled, the control's move stands.
    if (target < 0)
        return;
    // The disabled row is cleared first, because SetCurSel does not clear other rows.
    SetItemState(after, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetCurSel(target, TRUE);
}

// ---------------------------------------------------------------------------
// Tool tips

INT_PTR COwnerListCtrl::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    // SubItemHitTest is not const, hence the cast.
    const_cast<COwnerListCtrl*>(this)->SubItemHitTest(&hit);
    if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEMLABEL))
        return -1;
    // The +1 keeps the id non-zero even for row 0, column 0, because OnToolTipText ignores id 0.
    // For example, row 3, column 2 gives 3003. Moving to another cell changes the id, which makes
    // the tool tip ask again.
    const INT_PTR id = static_cast<INT_PTR>(hit.iItem) * 1000 + hit.iSubItem + 1;
    if (info) {
        info->hwnd = m_hWnd;
        info->uId = static_cast<UINT_PTR>(id);
        // The callback text makes the tool tip send TTN_NEEDTEXT for each showing.
        info->lpszText = LPSTR_TEXTCALLBACKW;
        GetClientRect(&info->rect);
    }
    return id;
}

BOOL COwnerListCtrl::OnToolTipText(UINT id, NMHDR* header, LRESULT* result)
{
    if (id == 0)
        return TRUE;
    *result = 0;
    // The cell is found again from the cursor position of the current message, not decoded from
    // the id.
    const MSG* message = GetCurrentMessage();
    CPoint point = message->pt;
    ScreenToClient(&point);
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    const OwnerListCell* cell = hit.iItem >= 0 ? CellAt(hit.iItem, hit.iSubItem) : nullptr;
    if (!cell || cell->toolTip.IsEmpty())
        return TRUE;
    const wchar_t* text = cell->toolTip;
    const int length = cell->toolTip.GetLength();
    if (header->code == TTN_NEEDTEXTA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        // Cut at a character of the converted text, never inside one.
        int take = std::min(length, kOwnerListTipBuffer - 1);
        // The loop counts down from min(length, 79) until the converted bytes fit in 79. It skips
        // counts that end between the halves of a surrogate pair. For example, 79 characters of
        // two bytes each give 158 bytes, so the loop settles at 39 characters (78 bytes).
        for (; take > 0; --take) {
            if (take < length && text[take] >= 0xDC00 && text[take] <= 0xDFFF)
                continue;  // would split a surrogate pair
            const int bytes = WideCharToMultiByte(CP_ACP, 0, text, take, nullptr, 0, nullptr, nullptr);
            if (bytes > 0 && bytes < kOwnerListTipBuffer)
                break;
        }
        // At most 79 bytes are written, so the terminator at index written always falls inside the
        // 80 bytes. A failed conversion returns 0, which max() keeps at index 0.
        const int written = take > 0 ? WideCharToMultiByte(CP_ACP, 0, text, take, info->szText, kOwnerListTipBuffer - 1,
                                                           nullptr, nullptr)
                                     : 0;
        info->szText[std::max(written, 0)] = '\0';
        info->lpszText = info->szText;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        int take = std::min(length, kOwnerListTipBuffer - 1);
        // If the cut would fall on a low surrogate, the high surrogate before it is dropped too.
        // For example, with text[79] a low surrogate, 78 characters are copied.
        if (take > 0 && take < length && text[take] >= 0xDC00 && text[take] <= 0xDFFF)
            --take;
        std::wmemcpy(info->szText, text, static_cast<size_t>(take));
        info->szText[take] = L'\0';
        info->lpszText = info->szText;
    }
    return TRUE;
}
