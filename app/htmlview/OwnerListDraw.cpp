// COwnerListCtrl's drawing: the reflected custom draw of every cell (text,
// image, check box, progress bar), the selection's colours and the empty
// list.
#include "app/htmlview/OwnerListCtrl.h"

#include <algorithm>
#include <cwchar>

#include "win/font.h"
#include "win/imagelist.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace {

// These colours are fixed and, unlike the system colours, are not re-read on WM_SYSCOLORCHANGE.
constexpr COLORREF kOwnerListBoxFrame = RGB(51, 102, 153);
constexpr COLORREF kOwnerListTick = RGB(51, 153, 51);
constexpr COLORREF kOwnerListProgressField = RGB(200, 200, 200);

// An empty or inverted rectangle is skipped, so callers can pass clipped rectangles as they are.
// Each fill creates and deletes its own brush.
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

// ---------------------------------------------------------------------------
// Drawing

void COwnerListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    *result = CDRF_DODEFAULT;
    // The prepaint stage asks for item notifications, the item stage for sub-item ones, and only
    // the sub-item stage draws. Every other stage keeps the default.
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
    // A cell without a record, such as one in a column added after its row, is drawn in the window
    // colours.
    COLORREF text = colorWindowText_, bk = colorWindow_;
    const Records* records = RecordsOf(row);
    const OwnerListCell* cell = CellAt(row, column);
    if (cell) {
        text = cell->textColor;
        bk = cell->bkColor;
        // A disabled row keeps each cell's background and only greys the text.
        if (!(*records)[0].enabled)
            text = colorGrayText_;
    }
    draw->clrText = text;
    draw->clrTextBk = bk;
    CRect rect;
    // If the rectangle cannot be read, nothing is drawn, but the default drawing is still skipped.
    if (GetSubItemRect(row, column, rect)) {
        HDC dc = draw->nmcd.hdc;
        // One kind of drawing wins per cell: a progress bar before a check box, a check box before
        // image and text.
        if (cell && cell->progress) {
            DrawCellProgress(dc, *cell, rect);
        } else if (cell && cell->checkState != -1) {
            DrawCellCheckBox(dc, row, column, rect, text, bk);
        } else {
            // The image's width plus its 4-pixel margin moves the text right.
            rect.left += DrawCellImage(dc, row, column, rect, bk);
            DrawCellText(dc, row, column, rect, text, bk);
        }
    }
    *result = CDRF_SKIPDEFAULT;
}

void COwnerListCtrl::SelectionColors(int row, int column, COLORREF& text, COLORREF& bk) const
{
    // Only a selected row changes colour. Without full-row select, only column 0 shows the
    // selection.
    if (!(GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
        return;
    if (!(GetExtendedStyle() & LVS_EX_FULLROWSELECT) && column != 0)
        return;
    // The focused list uses the highlight colours. An unfocused one uses the button face only with
    // LVS_SHOWSELALWAYS; otherwise the colours stay the cell's own.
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
    // The background is filled even when the text is empty.
    OwnerListFill(dc, cell, bk);
    const CString label = GetItemText(row, column);
    if (label.IsEmpty())
        return;
    HFONT bold = nullptr;
    HGDIOBJ previousFont = nullptr;
    const OwnerListCell* record = CellAt(row, column);
    if (record && record->bold) {
        LOGFONTW font{};
        // The bold font is the DC's current font with only its weight changed. It is created per
        // cell and deleted after drawing.
        if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof(font), &font)) {
            font.lfWeight = FW_BOLD;
            bold = CreateFontIndirectW(&font);
            previousFont = SelectObject(dc, bold);
        }
    }
    // The background is already filled, so the text is drawn transparent. The DC's mode and
    // colours are restored afterwards, since custom draw reuses the DC for the next cell.
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousText = ::SetTextColor(dc, text);
    const COLORREF previousBk = ::SetBkColor(dc, bk);
    RECT area = cell;
    // The text is inset by padding_ on both sides.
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
    // Only the background colour matters here; the text colour is a throwaway.
    SelectionColors(row, column, text, bk);
    OwnerListFill(dc, cell, bk);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
    const OwnerListCell* record = CellAt(row, column);
    // The return of 0 tells OnCustomDraw to leave the text where it is. The background has already
    // been filled.
    if (!images || !record || record->image == -1)
        return 0;
    int width = 0, height = 0;
    ImageList_GetIconSize(images, &width, &height);
    const int saved = SaveDC(dc);
    // The clip keeps a tall or wide image inside the cell. RestoreDC removes the clip again.
    IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    // The image list is shared, so its background colour is restored after drawing.
    const COLORREF previous = ImageList_SetBkColor(images, bk);
    // The image is centred vertically. For example, a cell from 20 to 38 with a 16-pixel image
    // draws at y = 29 - 8 = 21.
    ImageList_Draw(images, record->image, dc, cell.left + 4, (cell.top + cell.bottom) / 2 - height / 2, ILD_NORMAL);
    ImageList_SetBkColor(images, previous);
    RestoreDC(dc, saved);
    // The return is the width used: for 16-pixel icons, 20.
    return width + 4;
}

void COwnerListCtrl::DrawCellCheckBox(HDC dc, int row, int column, const CRect& cell, COLORREF text, COLORREF bk)
{
    SelectionColors(row, column, text, bk);
    OwnerListFill(dc, cell, bk);
    const OwnerListCell* record = CellAt(row, column);
    const CString label = GetItemText(row, column);
    // The box is square, one pixel less than the cell height; an 18-pixel cell gives a 17-pixel
    // box.
    const int side = cell.Height() - 1;
    // Without a label the box is centred in the cell; with one it sits 9 pixels in, with the label
    // after it.
    const int left = label.IsEmpty() ? cell.left + cell.Width() / 2 - side / 2 - 1 : cell.left + 9;
    const RECT box{left, cell.top, left + side, cell.top + side};
    OwnerListFill(dc, box, colorWindow_);
    HBRUSH frame = CreateSolidBrush(kOwnerListBoxFrame);
    FrameRect(dc, &box, frame);
    DeleteObject(frame);
    if (record && record->checkState == 1) {
        // A disabled row's tick is grey. A row without records counts as enabled.
        const bool enabled = GetRowEnabled(row) || !RecordsOf(row);
        HPEN pen = CreatePen(PS_SOLID, 1, enabled ? kOwnerListTick : colorGrayText_);
        HGDIOBJ previousPen = SelectObject(dc, pen);
        // Seven 3-pixel vertical strokes step left from box.left + 9. Their tops go down one pixel
        // for three strokes and then back up, reaching box.top + 6 at box.left + 6, which draws
        // the tick.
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
    // The label starts 4 pixels right of the box and ends in an ellipsis if it is too long.
    RECT area{box.right + 4, cell.top, cell.right, cell.bottom};
    OwnerListLine(dc, label, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SetTextColor(dc, previousText);
    SetBkMode(dc, previousMode);
}

CString COwnerListCtrl::ProgressCaption(const CString& caption, int position)
{
    const std::wstring number = std::to_wstring(position);
    // An empty caption is just the number, for example 42 gives "42%".
    if (caption.IsEmpty())
        return CString((number + L"%").c_str());
    // Only the position and the per-cent sign: the caption is a language
    // text, never a format that could read or write other arguments.
    std::wstring out;
    const wchar_t* text = caption;
    const size_t length = static_cast<size_t>(caption.GetLength());
    for (size_t i = 0; i < length; ++i) {
        // For example, "%d of 100 %%" at 42 gives "42 of 100 %". Any other per-cent sequence and a
        // final lone % are copied as written.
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
    // An empty cell draws nothing, not even the grey field.
    if (OwnerListIsEmpty(rect))
        return;
    RECT field = rect;
    field.bottom -= 1;
    field.left += 1;
    OwnerListFill(dc, field, kOwnerListProgressField);
    // A negative position shows the empty grey field only.
    if (cell.progressPos < 0)
        return;
    RECT inner{field.left + 1, field.top + 1, field.right, field.bottom - 1};
    const int width = inner.right - inner.left;
    // Beyond 100 the bar stays in the cell; the caption still tells the number.
    const int shown = std::min(cell.progressPos, 100);
    // For an inner width of 100 at 50%, the bar ends at left + 49. At 0% max() keeps the bar
    // empty, so nothing is filled.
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
    // The caption is drawn once per part, the bar and the rest of the field, each time clipped to
    // that part. An empty part is skipped.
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
    // The control paints first. The empty text is drawn over it only when there are no rows.
    Default();
    if (GetItemCount() > 0)
        return;
    CRect client;
    GetClientRect(&client);
    int headerHeight = 0;
    if (CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd) {
        CRect item;
        // The header height comes from its first item, and is 0 when there are no columns. The
        // text starts 10 pixels below it.
        if (header->GetItemCount() > 0 && header->GetItemRect(0, &item))
            headerHeight = item.Height();
    }
    client.top = headerHeight + 10;
    HDC dc = ::GetDC(m_hWnd);
    OwnerListFill(dc, client, colorWindow_);
    // The stock variable font is selected for the text, and the earlier font is restored before
    // the DC is released.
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
    // With no rows, or nothing to repaint, the control erases as usual.
    if (count == 0 || GetClipBox(dc->m_hDC, &clip) == NULLREGION)
        return static_cast<BOOL>(Default());
    const int first = GetTopIndex();
    // The last row is the top row plus a page, capped at the final row. For example, top 10, 15
    // per page and 12 rows give row 11.
    const int last = std::min(first + GetCountPerPage(), count - 1);
    CRect top, bottom;
    if (!GetItemRect(first, &top, LVIR_BOUNDS) || !GetItemRect(last, &bottom, LVIR_BOUNDS))
        return static_cast<BOOL>(Default());
    // Only the areas outside the rows are filled: above the first visible row, below the last, and
    // right of the rows. The custom draw paints every cell itself.
    OwnerListFill(dc->m_hDC, RECT{clip.left, clip.top, clip.right, std::min(top.top, clip.bottom)}, colorWindow_);
    OwnerListFill(dc->m_hDC, RECT{clip.left, std::max(bottom.bottom, clip.top), clip.right, clip.bottom}, colorWindow_);
    OwnerListFill(dc->m_hDC,
                  RECT{std::max(top.right, clip.left), std::max(top.top, clip.top), clip.right,
                       std::min(bottom.bottom, clip.bottom)},
                  colorWindow_);
    // TRUE reports the background as erased, so the control does not erase the row area.
    return TRUE;
}

void COwnerListCtrl::OnSysColorChange()
{
    // The control handles the change first, then the colours are re-read. Existing cell records
    // keep the colours they were given.
    Default();
    ReadSystemColors();
}
