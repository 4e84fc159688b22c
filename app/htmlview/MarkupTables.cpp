// The markup drawer's tables ("table", "tr", "td"): the grid is counted and
// every cell measured in the measuring pass; the drawing pass places the
// cells on the measured grid, paints backgrounds and borders and lays out
// each cell's content as blocks and nested tables.
//
// Spans read from the text are clamped to the grid (at least 1, at most
// what remains from the cell's position), so a malformed table never
// reaches outside its layout.
#include <algorithm>

#include "app/htmlview/MarkupDrawer.h"
#include "app/htmlview/MarkupInternal.h"

namespace {

// The attribute text of the tag that starts at start ("<name ...>"): from
// after the name to the ">", or to the end.
std::wstring TableTagAttributes(const std::wstring& text, size_t start, size_t nameLength)
{
    const size_t close = text.find(L'>', start);
    const size_t end = close == std::wstring::npos ? text.size() : close;
    size_t from = std::min(start + nameLength, end);
    while (from < end && text[from] == L' ')
        ++from;
    return text.substr(from, end - from);
}

// Where the text after the tag that starts at start begins.
size_t TableAfterTag(const std::wstring& text, size_t start)
{
    const size_t close = text.find(L'>', start);
    return close == std::wstring::npos ? text.size() : close + 1;
}

}  // namespace

size_t CMarkupDrawer::FindTag(const std::wstring& text, const wchar_t* tag, size_t from)
{
    const std::wstring wanted = std::wstring(L"<") + tag;
    size_t at = from;
    while (at < text.size()) {
        at = text.find(wanted, at);
        if (at == std::wstring::npos)
            return text.size();
        if (at == 0 || text[at - 1] != L'<')
            return at;
        at += 1;
    }
    return text.size();
}

size_t CMarkupDrawer::FindTableEnd(const std::wstring& text, size_t start)
{
    const size_t n = text.size();
    int depth = 1;
    size_t open = FindTag(text, L"table", std::min(start + 7, n));
    size_t close = FindTag(text, L"/table", std::min(start + 7, n));
    while (depth > 0 && !(open >= n && close >= n)) {
        if (open < close) {
            ++depth;
            open = FindTag(text, L"table", std::min(open + 7, n));
        } else {
            if (--depth == 0)
                return close;
            const size_t next = std::min(close + 8, n);
            close = FindTag(text, L"/table", next);
            if (open < next)
                open = FindTag(text, L"table", next);
        }
    }
    return n;  // no closing tag: the table runs to the end of the text
}

size_t CMarkupDrawer::FindRowEnd(const std::wstring& text, size_t start)
{
    const size_t n = text.size();
    int depth = 1;
    size_t at = std::min(start + 4, n);
    while (at < n) {
        const size_t row = FindTag(text, L"tr", at);
        const size_t rowEnd = FindTag(text, L"/tr", at);
        const size_t table = FindTag(text, L"table", at);
        if (table < row && table < rowEnd) {
            at = std::min(FindTableEnd(text, table) + 6, n);
        } else if (row < rowEnd) {
            ++depth;
            at = std::min(row + 4, n);
        } else if (rowEnd < n) {
            if (--depth == 0)
                return rowEnd;
            at = std::min(rowEnd + 5, n);
        } else {
            break;
        }
    }
    return n;  // no closing tag: the row runs to the end of the table
}

size_t CMarkupDrawer::FindCellEnd(const std::wstring& text, size_t start)
{
    const size_t n = text.size();
    size_t at = std::min(start + 4, n);
    while (at < n) {
        const size_t cellEnd = FindTag(text, L"/td", at);
        const size_t table = FindTag(text, L"table", at);
        if (table < cellEnd)
            at = std::min(FindTableEnd(text, table) + 1, n);
        else
            return cellEnd;
    }
    return n;
}

CMarkupDrawer::GridSize CMarkupDrawer::CountTableGrid(const std::wstring& table)
{
    GridSize grid;
    const size_t n = table.size();
    // Rows of this table only: nested tables are skipped whole.
    size_t at = std::min<size_t>(6, n);
    while (at < n) {
        const size_t row = FindTag(table, L"tr", at);
        const size_t nested = FindTag(table, L"table", at);
        if (nested < row) {
            at = std::min(FindTableEnd(table, nested) + 1, n);
            continue;
        }
        if (row >= n)
            break;
        ++grid.rows;
        const size_t rowEnd = FindRowEnd(table, row);
        int columns = 0;
        size_t cellAt = row + 3;
        while (cellAt < rowEnd) {
            const size_t nextRow = FindTag(table, L"tr", cellAt);
            const size_t cell = FindTag(table, L"td", cellAt);
            if (cell >= nextRow || cell >= rowEnd)
                break;
            int span = 1;
            for (const auto& [name, value] : ReadAttributes(TableTagAttributes(table, cell, 3)))
                if (name == L"colspan")
                    span = markup::LeadingInt(value);
            columns += std::clamp(span, 1, 1000);
            cellAt = std::max(FindCellEnd(table, cell), cell + 1);
        }
        grid.columns = std::max(grid.columns, columns);
        at = std::max(rowEnd, row + 1);
    }
    return grid;
}

CMarkupDrawer::GridSize CMarkupDrawer::ReadTableAttributes(const std::wstring& attributeText, MarkupStyle& style,
                                                           bool isTable)
{
    using namespace markup;
    GridSize spans{1, 1};  // columns: colspan, rows: rowspan
    for (const auto& [name, value] : ReadAttributes(attributeText)) {
        if (isTable && name == L"cellpadding") {
            style.cellPadding = ParseLength(value, style.cellPadding, false);
        } else if (isTable && name == L"cellspacing") {
            style.cellSpacing = ParseLength(value, style.cellSpacing, false);
        } else if (isTable && name == L"background") {
            style.backImage = value;
        } else if (name == L"rowspan") {
            spans.rows = ParseLength(value, 1, false);
        } else if (name == L"colspan") {
            spans.columns = ParseLength(value, 1, false);
        } else if (name == L"border") {
            style.borderWidth = ParseLength(value, style.borderWidth, false);
            if (style.borderWidth == 0)
                style.borderStyle = 0;
            else if (style.borderStyle == 0)
                style.borderStyle = 1;
        } else if (name == L"borderstyle") {
            style.borderStyle = ParseBorderStyle(value, style.borderStyle);
            if (style.borderStyle != 0 && style.borderWidth == 0)
                style.borderWidth = 1;
        } else if (name == L"bordercolor") {
            style.borderLight = style.borderDark = ParseColor(value, style.borderLight);
        } else if (name == L"bordercolorlight") {
            style.borderLight = ParseColor(value, style.borderLight);
        } else if (name == L"bordercolordark") {
            style.borderDark = ParseColor(value, style.borderDark);
        } else if (name == L"bgcolor") {
            if (enabled_) {
                style.backColor = ParseColor(value, style.backColor);
                if (style.fillEffect < 0)
                    style.fillEffect = 0;
            }
        } else if (name == L"bgmidcolor") {
            if (enabled_)
                style.backMidColor = ParseColor(value, style.backMidColor);
        } else if (name == L"bgendcolor") {
            if (enabled_)
                style.backEndColor = ParseColor(value, style.backEndColor);
        } else if (name == L"bgeffect") {
            if (enabled_ && !value.empty()) {
                const int named = FillStyleByName(value);
                style.fillEffect = named >= -1 ? named : ParseLength(value, style.fillEffect, false);
            }
        } else if (name == L"align") {
            style.hAlign = ParseHAlign(value, style.hAlign);
        } else if (name == L"valign") {
            style.vAlign = ParseVAlign(value, style.vAlign);
        } else if (name == L"width") {
            style.width = ParseLength(value, style.width, false);
        } else if (name == L"height") {
            style.height = ParseLength(value, style.height, false);
        }
    }
    if (!enabled_)
        style.borderLight = style.borderDark = greyedColor_;
    if (style.borderStyle == 0 || style.borderWidth <= 0) {
        style.borderStyle = 0;
        style.borderWidth = 0;
    } else if (style.borderStyle != 1 || !isTable) {
        style.borderWidth = 1;
    }
    return spans;
}

void CMarkupDrawer::PaintFill(const RECT& rect)
{
    if (style_.fillEffect >= 0)
        draw_.FillEffect(dc_, style_.fillEffect, rect, style_.backColor, style_.backMidColor, style_.backEndColor, 5,
                         0);
}

void CMarkupDrawer::PaintTableBackImage(HDC dc, const RECT& rect, const std::wstring& background)
{
    if (!enabled_ || background.size() <= 5)
        return;
    const size_t colon = background.find(L':');
    if (colon == std::wstring::npos)
        return;
    std::wstring name = markup::Lower(background.substr(0, colon));
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    while (!name.empty() && name.front() == L' ')
        name.erase(0, 1);
    std::wstring value = background.substr(colon + 1);
    while (!value.empty() && (value.front() == L' ' || value.front() == L'"'))
        value.erase(0, 1);
    while (!value.empty() && (value.back() == L' ' || value.back() == L';' || value.back() == L'"'))
        value.pop_back();
    HBITMAP bitmap = nullptr;
    if (name == L"idres")
        bitmap = LoadBitmapRes(static_cast<UINT>(markup::LeadingInt(value)));
    else if (name == L"iddll")
        bitmap = LoadBitmapFromModule(static_cast<UINT>(markup::LeadingInt(value)), std::wstring());
    else if (name == L"file")
        bitmap = LoadBitmapFile(value);
    if (!bitmap)
        return;
    const SIZE size = CDrawManager::GetBitmapSize(bitmap);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, bitmap);
    draw_.TileBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, size.cx,
                  size.cy);
    SelectObject(source, previous);
    DeleteDC(source);
    DeleteObject(bitmap);
}

SIZE CMarkupDrawer::LayoutTable(const std::wstring& text, const RECT& rect)
{
    ++tableIndex_;
    if (measuring_) {
        const GridSize grid = CountTableGrid(text);
        TableLayout layout;
        layout.rows = grid.rows;
        layout.columns = grid.columns;
        layout.cells.assign(static_cast<size_t>(grid.rows) * grid.columns, CellLayout{});
        layout.columnWidths.assign(static_cast<size_t>(grid.columns), 0);
        layout.fixedColumns.assign(static_cast<size_t>(grid.columns), 0);
        layout.rowHeights.assign(static_cast<size_t>(grid.rows), 0);
        tableLayouts_.push_back(std::move(layout));
    }
    if (tableIndex_ >= static_cast<int>(tableLayouts_.size()))
        return SIZE{0, 0};
    TableLayout layout = tableLayouts_[static_cast<size_t>(tableIndex_)];
    const int myIndex = tableIndex_;

    PushStyle(L"table");
    ApplyNamedStyle(L"table", style_);
    ReadTableAttributes(TableTagAttributes(text, 0, 6), style_, true);
    ApplyStyleToDc();

    const int columns = layout.columns, rows = layout.rows;
    const int spacing = style_.cellSpacing;
    const int frame = style_.borderStyle == 6 ? 3 : style_.borderWidth;
    auto across = [&](const std::vector<int>& sizes) {
        long long sum = spacing;
        for (int size : sizes)
            sum += size + spacing;
        return static_cast<int>(sum + std::max<int>(static_cast<int>(sizes.size()) - 1, 0));
    };
    RECT table{};
    if (!measuring_) {
        const int limit = rect.right - rect.left;
        int width = across(layout.columnWidths) + 2 * frame;
        if (width < limit) {
            int surplus = limit - width;
            int free = static_cast<int>(std::count(layout.fixedColumns.begin(), layout.fixedColumns.end(), 0));
            for (int c = 0; c < columns && free > 0; ++c) {
                if (layout.fixedColumns[static_cast<size_t>(c)])
                    continue;
                const int share = surplus / free--;
                layout.columnWidths[static_cast<size_t>(c)] += share;
                surplus -= share;
            }
            width = across(layout.columnWidths) + 2 * frame;
        }
        const int height = across(layout.rowHeights) + 2 * frame;
        table = RECT{rect.left, rect.top, rect.left + width, rect.top + height};
        if (width < limit && style_.hAlign == 1)
            OffsetRect(&table, (limit - width) / 2, 0);
        else if (width < limit && style_.hAlign == 2)
            OffsetRect(&table, limit - width, 0);
        if (style_.fillEffect >= 0)
            PaintFill(table);
        else if (!style_.backImage.empty())
            PaintTableBackImage(dc_, table, style_.backImage);
        if (style_.borderWidth > 0) {
            const COLORREF light = enabled_ ? style_.borderLight : greyedColor_;
            const COLORREF dark = enabled_ ? style_.borderDark : greyedColor_;
            draw_.DrawFrameRect(dc_, table, light, dark, style_.borderStyle, style_.borderWidth);
        }
    }
    RECT inner{};
    if (!measuring_)
        inner = RECT{table.left + frame, table.top + frame, table.right - frame, table.bottom - frame};

    if (rows > 0 && columns > 0) {
        size_t at = 0;
        for (int row = 0; row < rows; ++row) {
            // The next row of this table, nested tables skipped.
            size_t start = text.size();
            while (at < text.size()) {
                const size_t next = FindTag(text, L"tr", at);
                const size_t nested = FindTag(text, L"table", std::max<size_t>(at, 1));
                if (nested < next) {
                    at = std::min(FindTableEnd(text, nested) + 1, text.size());
                    continue;
                }
                start = next;
                break;
            }
            if (start >= text.size())
                break;
            const size_t end = FindRowEnd(text, start);
            LayoutRow(text.substr(start, end - start), inner, layout, row);
            at = std::max(std::min(end + 5, text.size()), start + 1);
        }
    }

    SIZE size{0, 0};
    if (measuring_) {
        for (int span = 1; span <= columns; ++span)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const CellLayout& cell = layout.Cell(r, c);
                    if (cell.colSpan != span)
                        continue;
                    if (span == 1) {
                        int& width = layout.columnWidths[static_cast<size_t>(c)];
                        width = std::max(width, cell.width);
                        if (cell.fixed)
                            layout.fixedColumns[static_cast<size_t>(c)] = 1;
                        continue;
                    }
                    int sum = 0;
                    for (int k = c; k < c + span; ++k) {
                        if (cell.fixed)
                            layout.fixedColumns[static_cast<size_t>(k)] = 1;
                        sum += layout.columnWidths[static_cast<size_t>(k)];
                    }
                    if (sum < cell.width) {
                        const int shortfall = cell.width - sum;
                        for (int k = c; k < c + span; ++k)
                            layout.columnWidths[static_cast<size_t>(k)] += shortfall / span;
                        layout.columnWidths[static_cast<size_t>(c + span - 1)] += shortfall % span;
                    }
                }
        for (int span = 1; span <= rows; ++span)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const CellLayout& cell = layout.Cell(r, c);
                    if (cell.rowSpan != span)
                        continue;
                    int sum = 0;
                    for (int k = r; k < r + span; ++k)
                        sum += layout.rowHeights[static_cast<size_t>(k)];
                    if (span == 1) {
                        layout.rowHeights[static_cast<size_t>(r)] = std::max(sum, cell.height);
                    } else if (sum < cell.height) {
                        const int shortfall = cell.height - sum;
                        for (int k = r; k < r + span; ++k)
                            layout.rowHeights[static_cast<size_t>(k)] += shortfall / span;
                        layout.rowHeights[static_cast<size_t>(r)] += shortfall % span;
                    }
                }
        const int border = style_.borderStyle == 6 ? 6 * style_.borderWidth : 2 * style_.borderWidth;
        size.cx = across(layout.columnWidths) + border;
        size.cy = across(layout.rowHeights) + border;
    } else {
        size = SIZE{table.right - table.left, table.bottom - table.top};
    }

    tableLayouts_[static_cast<size_t>(myIndex)] = std::move(layout);
    if (PopStyle(L"table"))
        ApplyStyleToDc();
    return size;
}

void CMarkupDrawer::LayoutRow(const std::wstring& text, const RECT& inner, TableLayout& layout, int row)
{
    PushStyle(L"tr");
    ApplyNamedStyle(L"tr", style_);
    ReadTableAttributes(TableTagAttributes(text, 0, 3), style_, false);
    ApplyStyleToDc();

    const int columns = layout.columns, rows = layout.rows;
    const int spacing = style_.cellSpacing;
    int column = 0;
    size_t at = std::min<size_t>(3, text.size());
    while (at < text.size() && column < columns) {
        const size_t nextRow = FindTag(text, L"tr", at);
        const size_t cell = FindTag(text, L"td", at);
        if (cell >= nextRow || cell >= text.size())
            break;
        while (column < columns && layout.Cell(row, column).colSpan < 0)
            ++column;
        if (column >= columns)
            break;
        const size_t end = FindCellEnd(text, cell);
        RECT cellRect{};
        if (!measuring_) {
            const CellLayout& placed = layout.Cell(row, column);
            const int colSpan = std::clamp(placed.colSpan, 1, columns - column);
            const int rowSpan = std::clamp(placed.rowSpan, 1, rows - row);
            cellRect.left = inner.left + spacing;
            for (int c = 0; c < column; ++c)
                cellRect.left += layout.columnWidths[static_cast<size_t>(c)] + spacing + 1;
            cellRect.right = cellRect.left + (colSpan - 1) * (spacing + 1);
            for (int c = column; c < column + colSpan; ++c)
                cellRect.right += layout.columnWidths[static_cast<size_t>(c)];
            cellRect.top = inner.top + spacing;
            for (int r = 0; r < row; ++r)
                cellRect.top += layout.rowHeights[static_cast<size_t>(r)] + spacing + 1;
            cellRect.bottom = cellRect.top + (rowSpan - 1) * (spacing + 1);
            for (int r = row; r < row + rowSpan; ++r)
                cellRect.bottom += layout.rowHeights[static_cast<size_t>(r)];
        }
        LayoutCell(text.substr(cell, end - cell), cellRect, layout, row, column);
        const CellLayout& laid = layout.Cell(row, column);
        if (measuring_) {
            for (int r = row; r < row + laid.rowSpan; ++r)
                for (int c = column; c < column + laid.colSpan; ++c)
                    if (r != row || c != column)
                        layout.Cell(r, c).colSpan = layout.Cell(r, c).rowSpan = -1;
        }
        column += std::max(laid.colSpan, 1);
        at = std::max(end, cell + 1);
    }

    if (PopStyle(L"tr"))
        ApplyStyleToDc();
}

void CMarkupDrawer::LayoutCell(const std::wstring& text, const RECT& rect, TableLayout& layout, int row, int column)
{
    CellLayout& cell = layout.Cell(row, column);
    if (measuring_)
        cell.contentWidth = cell.contentHeight = 0;
    PushStyle(L"td");
    ApplyNamedStyle(L"td", style_);
    style_.width = style_.height = style_.reserved1 = style_.reserved2 = 0;
    const GridSize spans = ReadTableAttributes(TableTagAttributes(text, 0, 3), style_, false);

    const int inset = style_.cellPadding + style_.borderWidth;
    RECT content{};
    if (measuring_) {
        cell.colSpan = std::clamp(spans.columns, 1, layout.columns - column);
        cell.rowSpan = std::clamp(spans.rows, 1, layout.rows - row);
        cell.contentWidth = style_.width;
        cell.fixed = style_.width > 0 ? 1 : 0;
        content = RECT{rect.left, rect.top, rect.left + cell.contentWidth, rect.top};
    } else {
        content = rect;
        if (style_.fillEffect >= 0)
            PaintFill(content);
        if (style_.borderStyle != 0) {
            const COLORREF light = enabled_ ? style_.borderLight : greyedColor_;
            const COLORREF dark = enabled_ ? style_.borderDark : greyedColor_;
            draw_.DrawFrameRect(dc_, content, dark, light, style_.borderStyle, 1);
        }
        InflateRect(&content, -inset, -inset);
        if (style_.vAlign == 1)
            content.top += (content.bottom - content.top - cell.contentHeight) / 2;
        else if (style_.vAlign == 2)
            content.top = content.bottom - cell.contentHeight;
    }

    size_t at = TableAfterTag(text, 0);
    while (at < text.size()) {
        const size_t nextCell = FindTag(text, L"td", at);
        const size_t nested = FindTag(text, L"table", at);
        const size_t stop = std::min(nextCell, nested);
        SIZE part{0, 0};
        if (stop > at) {
            part = LayoutBlock(text.substr(at, stop - at), content);
            at = stop;
        } else if (nested == at) {
            const size_t end = FindTableEnd(text, nested);
            part = LayoutTable(text.substr(nested, end - nested), content);
            at = std::max(end, nested + 1);
        } else {
            break;  // another cell's tag: the rest is skipped
        }
        if (measuring_) {
            CellLayout& measured = layout.Cell(row, column);
            measured.contentWidth = std::max(measured.contentWidth, static_cast<int>(part.cx));
            measured.contentHeight += part.cy;
        }
        content.top += part.cy;
    }

    if (measuring_) {
        CellLayout& measured = layout.Cell(row, column);
        measured.width = std::max(measured.contentWidth, style_.width) + 2 * inset;
        measured.height = std::max(measured.contentHeight, style_.height) + 2 * inset;
    }
    if (PopStyle(L"td"))
        ApplyStyleToDc();
}
