// COwnerListCtrl: cell records, the reflected custom draw, the empty list,
// mouse, keys and tool tips.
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

constexpr COLORREF kOwnerListBoxFrame = RGB(51, 102, 153);
constexpr COLORREF kOwnerListTick = RGB(51, 153, 51);
constexpr COLORREF kOwnerListProgressField = RGB(200, 200, 200);
constexpr int kOwnerListTipBuffer = 80;  // the notification's szText

void OwnerListFill(HDC dc, const RECT& rect, COLORREF color)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

bool OwnerListIsEmpty(const RECT& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// Draws one line of text; the DC's state around it is the caller's.
void OwnerListLine(HDC dc, const CString& text, RECT rect, UINT format)
{
    ::DrawTextW(dc, text, text.GetLength(), &rect, format);
}

}  // namespace

const wchar_t* const COwnerListCtrl::kEmptyText = L"There are no items to show in this view.";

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
    ReadSystemColors();
}

COwnerListCtrl::~COwnerListCtrl()
{
    // A window that outlives the object keeps no records of it.
    if (m_hWnd)
        FreeAllRecords();
}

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
    if (!m_hWnd || row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<Records*>(CListCtrl::GetItemData(row));
}

OwnerListCell* COwnerListCtrl::CellAt(int row, int column) const
{
    Records* records = RecordsOf(row);
    // A column added after the row was inserted has no record in it.
    if (!records || column < 0 || column >= GetColumns() || column >= static_cast<int>(records->size()))
        return nullptr;
    return &(*records)[static_cast<size_t>(column)];
}

const OwnerListCell* COwnerListCtrl::GetCell(int row, int column) const
{
    return CellAt(row, column);
}

COwnerListCtrl::Records* COwnerListCtrl::MakeRecords(COLORREF textColor, COLORREF bkColor) const
{
    auto* records = new Records(static_cast<size_t>(std::max(GetColumns(), 1)));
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
    if (Records* records = RecordsOf(row)) {
        CListCtrl::SetItemData(row, 0);
        delete records;
    }
}

void COwnerListCtrl::FreeAllRecords()
{
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row)
        FreeRecords(row);
}

int COwnerListCtrl::GetColumns() const
{
    CHeaderCtrl* header = GetHeaderCtrl();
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
    if (index < 0)
        return -1;
    const int row = CListCtrl::InsertItem(index, text);
    if (row < 0)
        return row;
    CListCtrl::SetItemData(row, reinterpret_cast<DWORD_PTR>(MakeRecords(textColor, bkColor)));
    return row;
}

int COwnerListCtrl::InsertItem(const LVITEMW* item)
{
    if (!item || item->iItem < 0)
        return -1;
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
    FreeRecords(row);
    return CListCtrl::DeleteItem(row);
}

BOOL COwnerListCtrl::DeleteAllItems()
{
    if (!m_hWnd)
        return FALSE;
    FreeAllRecords();
    return CListCtrl::DeleteAllItems();
}

// ---------------------------------------------------------------------------
// Cells

int COwnerListCtrl::SetItem(const LVITEMW* item)
{
    if (!item || item->iItem < 0)
        return -1;
    if (!CListCtrl::SetItem(item))
        return 0;
    OwnerListCell* cell = CellAt(item->iItem, item->iSubItem);
    if (!cell)
        return 0;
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
    if (text)
        CListCtrl::SetItemText(row, column, text);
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
    cell->textColor = textColor;
    cell->bkColor = bkColor;
    return TRUE;
}

BOOL COwnerListCtrl::GetItemColors(int row, int column, COLORREF& textColor, COLORREF& bkColor) const
{
    const OwnerListCell* cell = CellAt(row, column);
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
    return cell ? cell->checkState : -1;
}

int COwnerListCtrl::CountCheckedItems(int column) const
{
    int checked = 0;
    const int count = m_hWnd ? GetItemCount() : 0;
    for (int row = 0; row < count; ++row) {
        const OwnerListCell* cell = CellAt(row, column);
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
    if (initialChoice < 0 || initialChoice >= static_cast<int>(choices->size()))
        initialChoice = 0;
    cell->combo = enable;
    if (enable) {
        if (sort)
            SortChoices(*choices, kChoiceAscendingNoCase);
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
    return GetItemText(row, column);
}

BOOL COwnerListCtrl::SetItemData(int row, DWORD_PTR data)
{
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
        if (cell && cell->itemData == data)
            return row;
    }
    return -1;
}

void COwnerListCtrl::SortChoices(std::vector<CString>& choices, ChoiceOrder order)
{
    std::sort(choices.begin(), choices.end(), [order](const CString& a, const CString& b) {
        switch (order) {
        case kChoiceDescending:
            return a.Compare(b) > 0;
        case kChoiceAscendingNoCase:
            return a.CompareNoCase(b) < 0;
        case kChoiceDescendingNoCase:
            return a.CompareNoCase(b) > 0;
        default:
            return a.Compare(b) < 0;
        }
    });
}

// ---------------------------------------------------------------------------
// Selection and geometry

BOOL COwnerListCtrl::SetCurSel(int row, BOOL ensureVisible)
{
    if (!m_hWnd || row < 0 || row >= GetItemCount())
        return FALSE;
    const BOOL done = SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (ensureVisible)
        EnsureVisible(row, FALSE);
    return done;
}

int COwnerListCtrl::GetCurSel() const
{
    return m_hWnd ? GetNextItem(-1, LVNI_SELECTED) : -1;
}

BOOL COwnerListCtrl::GetSubItemRect(int row, int column, CRect& rect) const
{
    const int columns = GetColumns();
    if (!m_hWnd || row < 0 || row >= GetItemCount() || column < 0 || column >= columns)
        return FALSE;
    if (!CListCtrl::GetSubItemRect(row, column, LVIR_BOUNDS, rect))
        return FALSE;
    if (column == 0 && columns > 1) {
        int cut = 1;
        for (int later = 1; later < columns; ++later) {
            if (GetColumnWidth(later) > 0) {
                cut = later;
                break;
            }
        }
        CRect next;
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
    UpdateWindow();
}

void COwnerListCtrl::UpdateColumnWidth(int column, int width)
{
    SetColumnWidth(column, width);
    SetColumnWidth(column, GetColumnWidth(column));
}

// ---------------------------------------------------------------------------
// Drawing

void COwnerListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    *result = CDRF_DODEFAULT;
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        break;
    default:
        return;
    }
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    const int column = draw->iSubItem;
    COLORREF text = colorWindowText_, bk = colorWindow_;
    const Records* records = RecordsOf(row);
    const OwnerListCell* cell = CellAt(row, column);
    if (cell) {
        text = cell->textColor;
        bk = cell->bkColor;
        if (!(*records)[0].enabled)
            text = colorGrayText_;
    }
    draw->clrText = text;
    draw->clrTextBk = bk;
    CRect rect;
    if (GetSubItemRect(row, column, rect)) {
        HDC dc = draw->nmcd.hdc;
        if (cell && cell->progress) {
            DrawCellProgress(dc, *cell, rect);
        } else if (cell && cell->checkState != -1) {
            DrawCellCheckBox(dc, row, column, rect, text, bk);
        } else {
            rect.left += DrawCellImage(dc, row, column, rect, bk);
            DrawCellText(dc, row, column, rect, text, bk);
        }
    }
    *result = CDRF_SKIPDEFAULT;
}

void COwnerListCtrl::SelectionColors(int row, int column, COLORREF& text, COLORREF& bk) const
{
    if (!(GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
        return;
    if (!(GetExtendedStyle() & LVS_EX_FULLROWSELECT) && column != 0)
        return;
    if (::GetFocus() == m_hWnd) {
        text = colorHighlightText_;
        bk = colorHighlight_;
    } else if (GetStyle() & LVS_SHOWSELALWAYS) {
        text = colorWindowText_;
        bk = colorFace2_;
    }
}

void COwnerListCtrl::DrawCellText(HDC dc, int row, int column, const CRect& cell, COLORREF text, COLORREF bk)
{
    SelectionColors(row, column, text, bk);
    OwnerListFill(dc, cell, bk);
    const CString label = GetItemText(row, column);
    if (label.IsEmpty())
        return;
    HFONT bold = nullptr;
    HGDIOBJ previousFont = nullptr;
    const OwnerListCell* record = CellAt(row, column);
    if (record && record->bold) {
        LOGFONTW font{};
        if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font)) {
            font.lfWeight = FW_BOLD;
            bold = CreateFontIndirectW(&font);
            previousFont = SelectObject(dc, bold);
        }
    }
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousText = ::SetTextColor(dc, text);
    const COLORREF previousBk = ::SetBkColor(dc, bk);
    RECT area = cell;
    area.left += padding_;
    area.right -= padding_;
    OwnerListLine(dc, label, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetBkColor(dc, previousBk);
    ::SetTextColor(dc, previousText);
    SetBkMode(dc, previousMode);
    if (bold) {
        SelectObject(dc, previousFont);
        DeleteObject(bold);
    }
}

int COwnerListCtrl::DrawCellImage(HDC dc, int row, int column, const CRect& cell, COLORREF bk)
{
    COLORREF text = 0;
    SelectionColors(row, column, text, bk);
    OwnerListFill(dc, cell, bk);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
    const OwnerListCell* record = CellAt(row, column);
    if (!images || !record || record->image == -1)
        return 0;
    int width = 0, height = 0;
    ImageList_GetIconSize(images, &width, &height);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    const COLORREF previous = ImageList_SetBkColor(images, bk);
    ImageList_Draw(images, record->image, dc, cell.left + 4, (cell.top + cell.bottom) / 2 - height / 2, ILD_NORMAL);
    ImageList_SetBkColor(images, previous);
    RestoreDC(dc, saved);
    return width + 4;
}

void COwnerListCtrl::DrawCellCheckBox(HDC dc, int row, int column, const CRect& cell, COLORREF text, COLORREF bk)
{
    SelectionColors(row, column, text, bk);
    OwnerListFill(dc, cell, bk);
    const OwnerListCell* record = CellAt(row, column);
    const CString label = GetItemText(row, column);
    const int side = cell.Height() - 1;
    const int left = label.IsEmpty() ? cell.left + cell.Width() / 2 - side / 2 - 1 : cell.left + 9;
    const RECT box{left, cell.top, left + side, cell.top + side};
    OwnerListFill(dc, box, colorWindow_);
    HBRUSH frame = CreateSolidBrush(kOwnerListBoxFrame);
    FrameRect(dc, &box, frame);
    DeleteObject(frame);
    if (record && record->checkState == 1) {
        const bool enabled = GetRowEnabled(row) || !RecordsOf(row);
        HPEN pen = CreatePen(PS_SOLID, 1, enabled ? kOwnerListTick : colorGrayText_);
        HGDIOBJ previousPen = SelectObject(dc, pen);
        int x = box.left + 9, y = box.top + 3;
        for (int stroke = 0; stroke < 7; ++stroke) {
            MoveToEx(dc, x, y, nullptr);
            LineTo(dc, x, y + 3);
            --x;
            y += stroke < 3 ? 1 : -1;
        }
        SelectObject(dc, previousPen);
        DeleteObject(pen);
    }
    if (label.IsEmpty())
        return;
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousText = ::SetTextColor(dc, text);
    RECT area{box.right + 4, cell.top, cell.right, cell.bottom};
    OwnerListLine(dc, label, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SetTextColor(dc, previousText);
    SetBkMode(dc, previousMode);
}

CString COwnerListCtrl::ProgressCaption(const CString& caption, int position)
{
    const std::wstring number = std::to_wstring(position);
    if (caption.IsEmpty())
        return CString((number + L"%").c_str());
    // Only the position and the per-cent sign: the caption is a language
    // text, never a format that could read or write other arguments.
    std::wstring out;
    const wchar_t* text = caption;
    const size_t length = static_cast<size_t>(caption.GetLength());
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == L'%' && i + 1 < length && text[i + 1] == L'd') {
            out += number;
            ++i;
        } else if (text[i] == L'%' && i + 1 < length && text[i + 1] == L'%') {
            out += L'%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return CString(out.c_str());
}

void COwnerListCtrl::DrawCellProgress(HDC dc, const OwnerListCell& cell, const CRect& rect)
{
    if (OwnerListIsEmpty(rect))
        return;
    RECT field = rect;
    field.bottom -= 1;
    field.left += 1;
    OwnerListFill(dc, field, kOwnerListProgressField);
    if (cell.progressPos < 0)
        return;
    RECT inner{field.left + 1, field.top + 1, field.right, field.bottom - 1};
    const int width = inner.right - inner.left;
    // Beyond 100 the bar stays in the cell; the caption still tells the number.
    const int shown = std::min(cell.progressPos, 100);
    const RECT bar{inner.left, inner.top, std::max(inner.left, inner.left - 1 + width * shown / 100), inner.bottom};
    OwnerListFill(dc, bar, cell.bkColor);
    if (!cell.progressShowText)
        return;
    const CString caption = ProgressCaption(cell.progressText, cell.progressPos);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousText = ::SetTextColor(dc, RGB(0, 0, 0));
    // The caption starts inside the bar's area, the text padding in from its
    // leading edge, so that its first glyph is not cut by the clip below (in
    // a mirrored list the leading edge is the right one, and so is the inset).
    RECT area = field;
    InflateRect(&area, 1, 1);
    area.left = inner.left + padding_;
    const RECT parts[2] = {bar, RECT{bar.right, inner.top, inner.right, inner.bottom}};
    for (const RECT& part : parts) {
        if (OwnerListIsEmpty(part))
            continue;
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
        OwnerListLine(dc, caption, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        RestoreDC(dc, saved);
    }
    ::SetTextColor(dc, previousText);
    SetBkMode(dc, previousMode);
}

void COwnerListCtrl::OnPaint()
{
    Default();
    if (GetItemCount() > 0)
        return;
    CRect client;
    GetClientRect(&client);
    int headerHeight = 0;
    if (CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd) {
        CRect item;
        if (header->GetItemCount() > 0 && header->GetItemRect(0, &item))
            headerHeight = item.Height();
    }
    client.top = headerHeight + 10;
    HDC dc = ::GetDC(m_hWnd);
    OwnerListFill(dc, client, colorWindow_);
    HGDIOBJ previousFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousText = ::SetTextColor(dc, colorWindowText_);
    OwnerListLine(dc, kEmptyText, client, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    ::SetTextColor(dc, previousText);
    SetBkMode(dc, previousMode);
    SelectObject(dc, previousFont);
    ::ReleaseDC(m_hWnd, dc);
}

BOOL COwnerListCtrl::OnEraseBkgnd(CDC* dc)
{
    RECT clip;
    const int count = GetItemCount();
    if (count == 0 || GetClipBox(dc->m_hDC, &clip) == NULLREGION)
        return static_cast<BOOL>(Default());
    const int first = GetTopIndex();
    const int last = std::min(first + GetCountPerPage(), count - 1);
    CRect top, bottom;
    if (!GetItemRect(first, &top, LVIR_BOUNDS) || !GetItemRect(last, &bottom, LVIR_BOUNDS))
        return static_cast<BOOL>(Default());
    OwnerListFill(dc->m_hDC, RECT{clip.left, clip.top, clip.right, std::min(top.top, clip.bottom)}, colorWindow_);
    OwnerListFill(dc->m_hDC, RECT{clip.left, std::max(bottom.bottom, clip.top), clip.right, clip.bottom}, colorWindow_);
    OwnerListFill(dc->m_hDC,
                  RECT{std::max(top.right, clip.left), std::max(top.top, clip.top), clip.right,
                       std::min(bottom.bottom, clip.bottom)},
                  colorWindow_);
    return TRUE;
}

void COwnerListCtrl::OnSysColorChange()
{
    Default();
    ReadSystemColors();
}

// ---------------------------------------------------------------------------
// Notifications, mouse and keys

BOOL COwnerListCtrl::OnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    return FALSE;  // the parent has it too
}

void COwnerListCtrl::OnColumnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
}

int COwnerListCtrl::OnCreate(LPCREATESTRUCTW)
{
    return static_cast<int>(Default());
}

void COwnerListCtrl::OnDestroy()
{
    FreeAllRecords();
    Default();
}

void COwnerListCtrl::OnLButtonDown(UINT, CPoint point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEMLABEL)) {
        Default();
        return;
    }
    const Records* records = RecordsOf(hit.iItem);
    if (!records || !(*records)[0].enabled)
        return;
    int column = -1;
    for (int c = 0; c < GetColumns(); ++c) {
        CRect rect;
        if (GetSubItemRect(hit.iItem, c, rect) && rect.PtInRect(point)) {
            column = c;
            break;
        }
    }
    OwnerListCell* cell = CellAt(hit.iItem, column);
    if (cell && cell->checkState != -1) {
        cell->checkState = cell->checkState == 1 ? 0 : 1;
        cell->modified = TRUE;
        UpdateSubItem(hit.iItem, column);
        Default();
    } else if (cell && cell->edit) {
        const int row = hit.iItem;
        Default();
        StartEdit(row, column);
    } else {
        Default();
    }
}

void COwnerListCtrl::StartEdit(int row, int column)
{
    if (GetColumnWidth(column) < 5 || !GetRowEnabled(row))
        return;
    EnsureVisible(row, FALSE);
    CRect rect, client;
    if (GetSubItemRect(row, column, rect)) {
        GetClientRect(&client);
        if (rect.left < 0 || rect.left > client.right)
            Scroll(CSize(rect.left, 0));
    }
    initialEditText_ = GetItemText(row, column);
}

void COwnerListCtrl::OnRButtonDown(UINT, CPoint point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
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
    Default();
    const int after = GetCurSel();
    if (after < 0 || after == before)
        return;
    const Records* records = RecordsOf(after);
    if (!records || (*records)[0].enabled)
        return;
    const int count = GetItemCount();
    auto enabled = [&](int row) {
        const Records* r = RecordsOf(row);
        return !r || (*r)[0].enabled;
    };
    int target = -1;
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
    if (target < 0)
        return;
    SetItemState(after, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetCurSel(target, TRUE);
}

// ---------------------------------------------------------------------------
// Tool tips

INT_PTR COwnerListCtrl::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    const_cast<COwnerListCtrl*>(this)->SubItemHitTest(&hit);
    if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEMLABEL))
        return -1;
    const INT_PTR id = static_cast<INT_PTR>(hit.iItem) * 1000 + hit.iSubItem + 1;
    if (info) {
        info->hwnd = m_hWnd;
        info->uId = static_cast<UINT_PTR>(id);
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
        for (; take > 0; --take) {
            if (take < length && text[take] >= 0xDC00 && text[take] <= 0xDFFF)
                continue;  // would split a surrogate pair
            const int bytes = WideCharToMultiByte(CP_ACP, 0, text, take, nullptr, 0, nullptr, nullptr);
            if (bytes > 0 && bytes < kOwnerListTipBuffer)
                break;
        }
        const int written = take > 0 ? WideCharToMultiByte(CP_ACP, 0, text, take, info->szText, kOwnerListTipBuffer - 1,
                                                           nullptr, nullptr)
                                     : 0;
        info->szText[std::max(written, 0)] = '\0';
        info->lpszText = info->szText;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        int take = std::min(length, kOwnerListTipBuffer - 1);
        if (take > 0 && take < length && text[take] >= 0xDC00 && text[take] <= 0xDFFF)
            --take;
        std::wmemcpy(info->szText, text, static_cast<size_t>(take));
        info->szText[take] = L'\0';
        info->lpszText = info->szText;
    }
    return TRUE;
}
