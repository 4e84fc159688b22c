/*
 * Paints and drives the header of a CCheckListCtrl. The header is 18 pixels high and is drawn
 * off-screen through CMemDC from strip bitmaps. It shows a hot or pressed look for the column
 * under the mouse, a sort arrow, and a check-all box over column 0. Mouse moves store m_ptMouse,
 * which HitTestColumn, OnLButtonDown and OnSetCursor read later. Hover and leave messages switch
 * m_bHot, and every hot or pressed look depends on it. Outside mode 5, a click on column 0 checks
 * or unchecks every row of the parent list; a click on columns 1 to 5 sets the sort column and
 * order and calls ApplySort, which reorders the records m_pRows points to and rewrites the list's
 * rows, check states, selection and chosen-row set from them.
 */
#include "scout/dialog/CheckHeadCtrl.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "scout/dialog/CheckListCtrl.h"
#include "scout/dialog/DialogResources.h"

namespace {

// Width of the left and right edge pictures of a hot or pressed column; the middle picture fills
// the space between them.
constexpr int kEdgeWidth = 4;
// The sort arrow is copied at this fixed size from the picture's top-left corner, whatever the
// bitmap's own size.
constexpr int kArrowWidth = 7;
constexpr int kArrowHeight = 10;
// The rows' height: the mouse is over a column only above the first row's end.
constexpr int kHitHeight = 28;
// A hot column's dividers run the full height in this grey. Otherwise the dividers are short, from
// y 4 to 14, and the right one uses kRightLine.
constexpr COLORREF kHotLine = RGB(201, 201, 201);
constexpr COLORREF kRightLine = RGB(166, 166, 166);
// Text colours for a hot column and a normal column.
constexpr COLORREF kHotText = RGB(32, 86, 137);
constexpr COLORREF kText = RGB(91, 91, 91);

// The previous pen is put back into the DC before the local pen is destroyed at the end of scope,
// so the DC never keeps a deleted pen.
void Line(CDC* dc, COLORREF color, int x0, int y0, int x1, int y1)
{
    CPen pen(PS_SOLID, 1, color);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
    dc->SelectObject(previous);
}

// Sorting: texts compare unit by unit with a to z upper-cased; an address
// column compares zero-padded parts, an address ranking above a text that
// is none.
CString SortText(const CString& text)
{
    // Only the 26 ASCII letters change, so a letter such as "é" keeps its code unit and sorts
    // after "Z".
    CString upper = text;
    for (int i = 0; i < upper.GetLength(); ++i) {
        const wchar_t c = upper[i];
        if (c >= L'a' && c <= L'z')
            upper.SetAt(i, static_cast<wchar_t>(c - L'a' + L'A'));
    }
    return upper;
}

int CompareUnits(const CString& a, const CString& b)
{
    // Compares the two strings code unit by code unit over their full lengths and returns a
    // negative, zero or positive value. Digits compare as characters, so "10" sorts before "9".
    return std::wstring_view(a.GetString(), a.GetLength()).compare(std::wstring_view(b.GetString(), b.GetLength()));
}

// Columns 1 to 4 map to column1 to column4. Any other number, including 0 and 5, maps to column5.
// The returned reference points into the record, so it is valid only as long as the record is.
const CString& SortKey(const PrinterInfo& record, int column)
{
    switch (column) {
    case 1:
        return record.column1;
    case 2:
        return record.column2;
    case 3:
        return record.column3;
    case 4:
        return record.column4;
    default:
        return record.column5;
    }
}

int CompareForSort(const PrinterInfo& x, const PrinterInfo& y, int column)
{
    const CString& a = SortKey(x, column);
    const CString& b = SortKey(y, column);
    // Only x's basiccolumn decides whether this column is read as addresses. Because an address
    // compares greater than a non-address, an ascending sort puts non-address texts first.
    if (x.basiccolumn == column) {
        const IPAddressParts pa = SplitIPAddress(a, 1);
        const IPAddressParts pb = SplitIPAddress(b, 1);
        if (pa.valid && pb.valid)
            return CompareUnits(pa.octet1 + pa.octet2 + pa.octet3 + pa.octet4,
                                pb.octet1 + pb.octet2 + pb.octet3 + pb.octet4);
        if (pa.valid || pb.valid)
            return pa.valid ? 1 : -1;
    }
    // Used when neither text parsed or the column is not the address column. The comparison
    // ignores ASCII case, so "abc" and "ABC" tie and the stable sort keeps their order.
    return CompareUnits(SortText(a), SortText(b));
}

}  // namespace

CMemDC::CMemDC(CDC* target, const CRect& rect) : m_pTargetDC(target), m_rect(rect)
{
    // If the DC cannot be created, m_pBitmap stays null and the destructor copies nothing.
    if (!CreateCompatibleDC(target))
        return;
    // Over a mirrored target the memory draws mirrored too: its texts then
    // read as they do in the target, as the copy between two mirrored DCs
    // does not mirror the picture again.
    const DWORD layout = target->GetLayout();
    if (layout != GDI_ERROR && (layout & LAYOUT_RTL))
        SetLayout(layout);
    // The bitmap is the size of the rectangle, and drawing uses the target's coordinates
    // unshifted. The whole rectangle is therefore covered only when it starts at 0,0, as the
    // client rectangle in OnPaint does.
    m_pBitmap = new CBitmap;
    // If the bitmap cannot be created, its object is freed and nulled, so the destructor skips the
    // copy.
    if (!m_pBitmap->CreateCompatibleBitmap(target, rect.Width(), rect.Height())) {
        delete m_pBitmap;
        m_pBitmap = nullptr;
        return;
    }
    // The DC's first bitmap is kept so it can be selected back before m_pBitmap is deleted,
    // because GDI cannot delete a bitmap that is still selected into a DC.
    m_pOldBitmap = SelectObject(m_pBitmap);
}

CMemDC::~CMemDC()
{
    if (m_pBitmap) {
        // Copies the off-screen picture to the same place in the target, once, when the object
        // goes out of scope. In OnPaint it is declared after the paint DC, so it is destroyed
        // first and copies while the paint DC still exists.
        m_pTargetDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                            SRCCOPY);
        SelectObject(m_pOldBitmap);
        delete m_pBitmap;
    }
}

BEGIN_MESSAGE_MAP(CCheckHeadCtrl, CHeaderCtrl)
ON_NOTIFY_REFLECT(HDN_ITEMCLICKW, &CCheckHeadCtrl::OnItemClick)
ON_MESSAGE(HDM_LAYOUT, &CCheckHeadCtrl::OnLayout)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_MOUSEHOVER, &CCheckHeadCtrl::OnMouseHoverMsg)
ON_MESSAGE(WM_MOUSELEAVE, &CCheckHeadCtrl::OnMouseLeaveMsg)
END_MESSAGE_MAP()

CCheckHeadCtrl::CCheckHeadCtrl()
{
    // Creates four 14-pixel pictures from one strip, in the index order given by the header's
    // m_imageList comment. Pixels in kCheckImageMask's colour become transparent.
    if (m_imageList.Create(14, 14, ILC_COLOR24 | ILC_MASK, 4, 1)) {
        CBitmap checks;
        if (checks.Attach(LoadScoutBitmap(IDB_CHECK_IMAGES)))
            m_imageList.Add(&checks, kCheckImageMask);
    }
}

CCheckHeadCtrl::~CCheckHeadCtrl() = default;

CCheckListCtrl* CCheckHeadCtrl::List() const
{
    // Returns the parent window as a CCheckListCtrl, or null when the parent is not one or has no
    // permanent object. CCheckListCtrl::PreSubclassWindow makes the list itself the header's
    // parent.
    return dynamic_cast<CCheckListCtrl*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

void CCheckHeadCtrl::PreSubclassWindow()
{
    // m_pRows is bound only here. Without a list parent at subclass time it stays null, and
    // ApplySort then returns at once.
    if (CCheckListCtrl* list = List())
        m_pRows = &list->m_rows;
    // The negative height asks for a 12-pixel character height. The font is created only once.
    if (!m_textFont.m_hObject)
        m_textFont.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Tahoma");
    CHeaderCtrl::PreSubclassWindow();
}

int CCheckHeadCtrl::ItemWidth(int item)
{
    HDITEMW info{};
    info.mask = HDI_WIDTH;
    // Returns 0 when the item cannot be read, so a missing column counts as zero width.
    return GetItem(item, &info) ? info.cxy : 0;
}

int CCheckHeadCtrl::ItemImage(int item)
{
    HDITEMW info{};
    info.mask = HDI_IMAGE;
    // Returns -1 when the item cannot be read; OnPaint then draws no check-all box.
    return GetItem(item, &info) ? info.iImage : -1;
}

void CCheckHeadCtrl::SetItemImage(int item, int image)
{
    HDITEMW info{};
    info.mask = HDI_IMAGE;
    info.iImage = image;
    SetItem(item, &info);
}

bool CCheckHeadCtrl::GetSelectedRows(std::vector<int>& rows)
{
    CCheckListCtrl* list = List();
    // Returns false without a list parent, leaving rows untouched.
    return list && list->GetSelectedItems(rows);
}

int CCheckHeadCtrl::HitTestColumn()
{
    int widths[kColumns];
    for (int i = 0; i < kColumns; ++i)
        widths[i] = ItemWidth(i);
    const int x = m_ptMouse.x;
    if (m_ptMouse.y >= kHitHeight)
        return -1;
    // Column 0 spans x 1 to w0-10. Each later column starts 3 pixels before a running edge that
    // sits 10 pixels right of its divider, and ends 18 pixels before the next edge, so points near
    // dividers hit nothing. Example: with w0 30 and w1 100, column 0 is x 1 to 20, column 1 is x
    // 38 to 121, and column 2's edge is 140.
    if (x > 0 && x < widths[0] - 9)
        return 0;
    int edge = widths[0] + 10;
    for (int k = 1; k < kColumns; ++k) {
        if (x > edge - 3 && x < edge + widths[k] - 18)
            return k;
        edge += widths[k];
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Layout and painting

LRESULT CCheckHeadCtrl::OnLayout(WPARAM, LPARAM lParam)
{
    // The default layout runs first so its values can then be overwritten. The header is kHeight
    // high whatever the font, its window flags are cleared, and the area left for the rows starts
    // at kHeight.
    const LRESULT result = Default();
    auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
    m_nHeight = kHeight;
    layout->pwpos->cy = kHeight;
    layout->pwpos->flags = 0;
    layout->prc->top = kHeight;
    return result;
}

void CCheckHeadCtrl::DrawStrip(CDC* dc, UINT id, int x, int width)
{
    // The picture is loaded again on each call and its handle is deleted on every path. It is
    // stretched from its full size over width by kHeight.
    HBITMAP bitmap = LoadScoutBitmap(id);
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return;
    }
    CDC memory;
    // If no memory DC can be made, nothing is drawn, but the handle is still deleted.
    if (memory.CreateCompatibleDC(dc)) {
        HGDIOBJ previous = memory.SelectObject(bitmap);
        dc->StretchBlt(x, 0, width, kHeight, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        memory.SelectObject(previous);
    }
    ::DeleteObject(bitmap);
}

void CCheckHeadCtrl::DrawArrow(CDC* dc, UINT id, int x, int y)
{
    HBITMAP bitmap = LoadScoutBitmap(id);
    if (!bitmap)
        return;
    CDC memory;
    if (memory.CreateCompatibleDC(dc)) {
        HGDIOBJ previous = memory.SelectObject(bitmap);
        // Pixels in kMarkBackground's colour are left out, so the arrow sits on the column's
        // background.
        dc->TransparentBlt(x, y, kArrowWidth, kArrowHeight, &memory, 0, 0, kArrowWidth, kArrowHeight, kMarkBackground);
        memory.SelectObject(previous);
    }
    ::DeleteObject(bitmap);
}

void CCheckHeadCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Everything below draws into the off-screen copy. The window receives the finished picture in
    // one copy when dc is destroyed at the end of this method.
    CMemDC dc(&paint, client);
    DrawStrip(&dc, IDB_HEADER_BACK, client.left, client.Width());
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        CRect rect;
        if (!GetItemRect(i, &rect))
            continue;
        // Hot and pressed looks both need m_bHot, which the hover message sets and leave clears. A
        // pressed column takes the pressed pictures over the hover ones.
        const bool pressed = m_bHot && i == m_nPressedColumn;
        const bool hot = pressed || (m_bHot && i == m_nHoverColumn);
        if (hot) {
            DrawStrip(&dc, pressed ? IDB_HEADER_PRESSED_LEFT : IDB_HEADER_HOT_LEFT, rect.left, kEdgeWidth);
            // The middle picture runs to the right end, and the right edge picture is drawn over
            // its last kEdgeWidth pixels. Example: a column from 0 to 100 gets left 0–4, middle
            // 4–100, right 96–100.
            DrawStrip(&dc, pressed ? IDB_HEADER_PRESSED_MID : IDB_HEADER_HOT_MID, rect.left + kEdgeWidth,
                      rect.Width() - kEdgeWidth);
            DrawStrip(&dc, pressed ? IDB_HEADER_PRESSED_RIGHT : IDB_HEADER_HOT_RIGHT, rect.right - kEdgeWidth,
                      kEdgeWidth);
        }
        HDITEMW order{};
        order.mask = HDI_ORDER;
        GetItem(i, &order);
        // The column shown first (order 0) gets no left divider. The others get a full-height grey
        // one when hot, otherwise a short white one.
        if (order.iOrder != 0) {
            if (hot)
                Line(&dc, kHotLine, rect.left - 1, 0, rect.left - 1, kHeight);
            else
                Line(&dc, RGB(255, 255, 255), rect.left, 4, rect.left, 14);
        }
        if (hot)
            Line(&dc, kHotLine, rect.right - 1, 0, rect.right - 1, kHeight);
        else
            Line(&dc, kRightLine, rect.right - 1, 4, rect.right - 1, 14);

        // At most 255 characters are read, leaving room for the terminator; an empty text draws
        // nothing.
        wchar_t text[256] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 255;
        if (GetItem(i, &item) && text[0]) {
            // The text is inset 10 pixels on the left and 13 on the right, where the sort arrow
            // goes, and is cut with an ellipsis.
            CRect area(rect.left + 10, rect.top + 2, rect.right - 13, rect.bottom - 2);
            dc.SetBkMode(TRANSPARENT);
            CFont* previous = dc.SelectObject(&m_textFont);
            dc.SetTextColor(hot ? kHotText : kText);
            dc.DrawText(text, -1, &area, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            dc.SelectObject(previous);
        }
        // The arrow appears only on the sort column, and only when it is wider than 13 pixels.
        // Order 1 draws up, 0 draws down, and -1 (unsorted) draws nothing.
        if (i == m_nSortColumn && rect.Width() > 13) {
            const int order = i >= 0 && i < kColumns ? m_nSortOrder[i] : -1;
            if (order == 1 || order == 0)
                DrawArrow(&dc, order == 1 ? IDB_SORT_UP : IDB_SORT_DOWN, rect.right - 13, 4);
        }
    }
    // The check-all box is drawn last, over column 0, except in mode 5. Header image 1 draws the
    // unchecked pictures and 2 the checked ones, each in its hot form while the mouse is on column
    // 0; any other value draws nothing.
    if (m_nDialogMode != 5 && count > 0) {
        const bool hot = m_bHot && m_nHoverColumn == 0;
        const int image = ItemImage(0);
        if (image == 1)
            m_imageList.Draw(&dc, hot ? 1 : 0, CPoint(6, 1), ILD_NORMAL);
        else if (image == 2)
            m_imageList.Draw(&dc, hot ? 3 : 2, CPoint(6, 1), ILD_IMAGE);
    }
}

// ---------------------------------------------------------------------------
// Clicks and the mouse

void CCheckHeadCtrl::OnItemClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    CCheckListCtrl* list = List();
    if (!list)
        return;
    const int item = reinterpret_cast<NMHEADERW*>(header)->iItem;
    // Header image 1 means not every row is checked, so the click checks every row and enters each
    // into m_selectedRows. Otherwise it unchecks every row and leaves the set empty. With no rows,
    // nothing changes.
    if (item == 0) {
        // In mode 5 the click is dropped entirely, including the list redraw at the end.
        if (m_nDialogMode == 5)
            return;
        const int rows = list->GetItemCount();
        if (rows > 0) {
            const bool all = ItemImage(0) == 1;
            SetItemImage(0, all ? 2 : 1);
            list->m_selectedRows.clear();
            for (int row = 0; row < rows; ++row) {
                list->SetItemState(row, INDEXTOSTATEIMAGEMASK(all ? 2 : 1), LVIS_STATEIMAGEMASK);
                if (all)
                    list->m_selectedRows[row] = row;
            }
        }
    }
    // Columns 1 to 5: the first click ascending, the same column again the
    // other way. While sorting is off a click only redraws.
    if (item >= 1 && item < kColumns && m_bSortEnabled == 1) {
        if (item != m_nSortColumn)
            m_nSortOrder[item] = 1;
        else
            m_nSortOrder[item] = m_nSortOrder[item] == 1 ? 0 : 1;
        m_nSortColumn = item;
        ApplySort();
        Invalidate();
    }
    // The list redraws for every click that reaches this point, whether or not a sort ran.
    list->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CCheckHeadCtrl::ApplySort()
{
    CCheckListCtrl* list = List();
    // Needs both the parent list and the bound records. count is the smaller of records and rows,
    // so neither is indexed past its end.
    if (!list || !m_pRows)
        return;
    PrinterInfoList& records = *m_pRows;
    const int count = std::min(static_cast<int>(records.size()), list->GetItemCount());
    std::vector<int> selected;
    // The list's selection, check states and current row are written onto the records first, even
    // when no column is sorted, so they move with the records through the sort.
    GetSelectedRows(selected);
    std::vector<bool> isSelected(static_cast<size_t>(count), false);
    for (int row : selected) {
        if (row >= 0 && row < count)
            isSelected[static_cast<size_t>(row)] = true;
    }
    const int current = list->GetCurSel();
    for (int i = 0; i < count; ++i) {
        PrinterInfo& record = records[static_cast<size_t>(i)];
        record.focused = i == current ? 1 : 0;
        // State image 2 is the checked picture; any other index counts as unchecked.
        record.checked = ((list->GetItemState(i, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) == 2 ? 1 : 0;
        record.selected = isSelected[static_cast<size_t>(i)] ? 1 : 0;
    }
    // Without a valid sort column, only the state recording above happens.
    if (m_nSortColumn < 1 || m_nSortColumn >= kColumns)
        return;
    const int column = m_nSortColumn;
    const int order = m_nSortOrder[column];
    // moved[i]: the row whose record row i shows after the sort.
    std::vector<int> moved(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        moved[static_cast<size_t>(i)] = i;
    // Order 1 sorts ascending and 0 descending. Any other value leaves moved as the identity, so
    // nothing moves.
    if (order == 1 || order == 0) {
        // Stable: records with equal keys keep their order.
        std::stable_sort(moved.begin(), moved.end(), [&records, column, order](int a, int b) {
            const int compared =
                CompareForSort(records[static_cast<size_t>(a)], records[static_cast<size_t>(b)], column);
            return order == 1 ? compared < 0 : compared > 0;
        });
        // Records are moved out in their new order and then back into the first count slots;
        // records past count keep their places.
        PrinterInfoList sortedRecords;
        for (int from : moved)
            sortedRecords.push_back(std::move(records[static_cast<size_t>(from)]));
        std::move(sortedRecords.begin(), sortedRecords.end(), records.begin());
    }
    // The chosen rows travel with their devices too, whether or not the
    // rows are painted before the set is read again.
    std::map<int, int> chosen;
    // Entries outside the list's range are kept as they are. Each row in range enters the set at
    // its new position if its old row was chosen. Example: with chosen {0} and moved [2, 0, 1],
    // row 0's record is now at row 1, so the set becomes {1}.
    for (const auto& [row, same] : list->m_selectedRows) {
        if (row < 0 || row >= count)
            chosen[row] = same;
    }
    for (int i = 0; i < count; ++i) {
        if (list->m_selectedRows.count(moved[static_cast<size_t>(i)]))
            chosen[i] = i;
    }
    list->m_selectedRows.swap(chosen);
    // Every row is rewritten from its record: texts, check, and these four states. Rows marked
    // selected also get LVIS_FOCUSED. last ends as the highest selected row, or 0 when none is
    // selected.
    constexpr UINT kRowStates = LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;
    int last = 0;
    for (int i = 0; i < count; ++i) {
        const PrinterInfo& record = records[static_cast<size_t>(i)];
        for (int sub = 1; sub <= 4; ++sub)
            list->SetItemText(i, sub, SortKey(record, sub));
        // A record without a fifth text keeps the row's.
        if (!record.column5.IsEmpty())
            list->SetItemText(i, 5, record.column5);
        if (record.focused)
            list->SetCurSel(i);
        list->SetItemState(i, INDEXTOSTATEIMAGEMASK(record.checked == 1 ? 2 : 1), LVIS_STATEIMAGEMASK);
        if (record.selected == 1) {
            list->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, kRowStates);
            last = i;
        } else {
            list->SetItemState(i, 0, kRowStates);
        }
    }
    // In mode 5, each row's address (column 3) and name (column 2) are stored again at its index,
    // so the per-row texts follow the new order.
    if (m_nDialogMode == 5) {
        for (int i = 0; i < count; ++i) {
            list->SetSelectedAddress(list->GetItemText(i, 3), i);
            list->SetSelectedName(list->GetItemText(i, 2), i);
        }
    }
    // The list's anchor for shift-clicks becomes last, and that row is scrolled into view.
    list->m_nLastSelectedRow = last;
    if (count > 0)
        list->EnsureVisible(last, FALSE);
}

void CCheckHeadCtrl::OnMouseMove(UINT, CPoint point)
{
    // Hover and leave tracking is requested once, and again after each leave resets m_bTracking. A
    // hover time of 1 ms makes the hover message arrive almost at once.
    if (!m_bTracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        m_bTracking = TrackMouseEvent(&track) ? 1 : 0;
    }
    // m_ptMouse is the position HitTestColumn and OnSetCursor read.
    m_ptMouse = point;
    if (m_bHot) {
        const int column = HitTestColumn();
        // While the button is down the hover column is frozen, so the hot look stays on the column
        // where the press began.
        if (column != m_nHoverColumn && !m_bButtonDown) {
            Invalidate();
            m_nHoverColumn = column;
        }
    }
    Default();
}

void CCheckHeadCtrl::OnLButtonDown(UINT, CPoint)
{
    if (CCheckListCtrl* list = List())
        list->HideNotice();
    m_bButtonDown = 1;
    // Default runs before the hit test, so the header's own press handling comes first. The
    // pressed column comes from the last mouse-move position, not from this message's point.
    Default();
    m_nPressedColumn = HitTestColumn();
}

void CCheckHeadCtrl::OnLButtonUp(UINT, CPoint)
{
    // The pressed look is cleared before the default handling runs.
    m_nPressedColumn = -1;
    m_bButtonDown = 0;
    Default();
}

// Double-clicks are swallowed: without Default, the header's own double-click handling never runs.
void CCheckHeadCtrl::OnLButtonDblClk(UINT, CPoint)
{
}

BOOL CCheckHeadCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    const int w0 = ItemWidth(0);
    const int w1 = ItemWidth(1);
    const int x = m_ptMouse.x;
    // Near column 0's right divider (x from w0-9 to w0+8) the arrow cursor is forced. When w1 is 9
    // or less, x from w0+w1-1 upward gets the default cursor instead. Example: with w0 30, x 21 to
    // 38 show the arrow.
    if ((w1 <= 9 && x >= w0 + w1 - 1) || x <= w0 - 10 || x >= w0 + 9)
        return static_cast<BOOL>(Default());
    // Column 0's divider never shows the resize cursor.
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return FALSE;
}

LRESULT CCheckHeadCtrl::OnMouseHoverMsg(WPARAM, LPARAM)
{
    // Hovering the header hides the list's notice and turns the hot looks on.
    if (CCheckListCtrl* list = List())
        list->HideNotice();
    m_bHot = 1;
    Invalidate();
    return 0;
}

LRESULT CCheckHeadCtrl::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    // Tracking has ended, so the next mouse move requests it again; the hot looks go off.
    m_bTracking = 0;
    m_bHot = 0;
    Invalidate();
    return 0;
}
