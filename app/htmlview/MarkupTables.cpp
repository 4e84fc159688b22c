// The markup drawer's tables ("table", "tr", "td"): the grid is counted and
// every cell measured in the measuring pass; the drawing pass places the
// cells on the measured grid, paints backgrounds and borders and lays out
// each cell's content as blocks and nested tables.
//
// Spans read from the text are clamped to the grid (at least 1, at most
// what remains from the cell's position), so a malformed table never
// reaches outside its layout. The grid itself is bounded (kMaxTableColumns,
// kMaxTableRows, kMaxTableCells: cells beyond it are not laid out), tables
// nest kMaxTableDepth deep, and every pass is linear in the table's text and
// cells: each search for a tag ends at the nearest tag that decides, and
// cells are placed by running sums of the column widths and row heights.
#include <algorithm>
#include <string_view>

#include "app/htmlview/MarkupDrawer.h"
#include "app/htmlview/MarkupInternal.h"

namespace {

// The attribute text of the tag that starts at start ("<name ...>"): from
// after the name to the ">", or to the end.
std::wstring TableTagAttributes(const std::wstring& text, size_t start, size_t nameLength)
{
    // Example: "<td colspan=2>" with nameLength 3 gives "colspan=2". A tag with no ">" runs to the
    // end of the text.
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

size_t CMarkupDrawer::FindTag(const std::wstring& text, const wchar_t* tag, size_t from, size_t limit)
{
    // Only matches that start before limit count. The view ends at limit + length - 1, so a match
    // starting at limit - 1 still fits but one starting at limit does not. Example: limit 10 and
    // "<td" give a view of 12.
    const std::wstring wanted = std::wstring(L"<") + tag;
    // Only matches that start before limit count.
    const std::wstring_view window =
        std::wstring_view(text).substr(0, limit >= text.size() ? text.size() : limit + wanted.size() - 1);
    size_t at = from;
    while (at < window.size()) {
        at = window.find(wanted, at);
        if (at == std::wstring_view::npos)
            return text.size();
        // A match right after another "<" (as in "<<td") is not a tag, so the search goes on one
        // character later. No match returns text.size().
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
    // start is at "<table", and 7 skips past that name. Opening tags are looked for only before
    // the current closing tag.
    size_t close = FindTag(text, L"/table", std::min(start + 7, n));
    size_t open = FindTag(text, L"table", std::min(start + 7, n), close);
    while (depth > 0 && !(open >= n && close >= n)) {
        if (open < close) {
            ++depth;
            open = FindTag(text, L"table", std::min(open + 7, n), close);
        } else {
            if (--depth == 0)
                return close;
            // 8 skips a whole "</table>".
            const size_t next = std::min(close + 8, n);
            close = FindTag(text, L"/table", next);
            if (open < next)
                open = FindTag(text, L"table", next, close);
        }
    }
    return n;  // no closing tag: the table runs to the end of the text
}

size_t CMarkupDrawer::FindRowEnd(const std::wstring& text, size_t start)
{
    const size_t n = text.size();
    int depth = 1;
    // start is at "<tr", and 4 skips past it. The next "</tr" is looked for again only once
    // reading has passed the one found.
    size_t at = std::min(start + 4, n);
    size_t rowEnd = 0;
    while (at < n) {
        if (rowEnd < at)
            rowEnd = FindTag(text, L"/tr", at);  // still the next one while reading has not passed it
        const size_t row = FindTag(text, L"tr", at, rowEnd);
        const size_t table = FindTag(text, L"table", at, std::min(row, rowEnd));
        // A table that opens before both the next row and the row's end is skipped whole, so its
        // rows count toward neither depth.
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

size_t CMarkupDrawer::FindCellEnd(const std::wstring& text, size_t start, size_t limit)
{
    const size_t n = text.size();
    size_t at = std::min(start + 4, n);
    size_t cellEnd = 0;
    // A table that opens before the "</td" found is skipped whole, and the search goes on after
    // it. The returned position is that of "</td", or the end of the text when there is none
    // before limit.
    while (at < n && at < limit) {
        if (cellEnd < at)
            cellEnd = FindTag(text, L"/td", at, limit);
        const size_t table = FindTag(text, L"table", at, std::min(cellEnd, limit));
        if (table < cellEnd)
            at = std::min(FindTableEnd(text, table) + 1, n);
        else
            return cellEnd;
    }
    return n;
}

CMarkupDrawer::GridSize CMarkupDrawer::CountTableGrid(const std::wstring& table)
{
    using namespace markup;
    GridSize grid;
    const size_t n = table.size();
    // Rows of this table only: nested tables are skipped whole.
    size_t at = std::min<size_t>(6, n);
    while (at < n && grid.rows < kMaxTableRows) {
        const size_t row = FindTag(table, L"tr", at);
        const size_t nested = FindTag(table, L"table", at, row);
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
        size_t nextRow = 0;
        while (cellAt < rowEnd && columns < kMaxTableColumns) {
            if (nextRow < cellAt)
                nextRow = FindTag(table, L"tr", cellAt, rowEnd);
            const size_t cell = FindTag(table, L"td", cellAt, std::min(nextRow, rowEnd));
            if (cell >= nextRow || cell >= rowEnd)
                break;
            int span = 1;
            for (const auto& [name, value] : ReadAttributes(TableTagAttributes(table, cell, 3)))
                if (name == L"colspan")
                    span = LeadingInt(value);
            // A missing or non-positive colspan counts as 1. A span larger than what is left
            // counts only what is left, so a row never goes past kMaxTableColumns.
            columns += std::clamp(span, 1, kMaxTableColumns - columns);
            // Reading moves on by at least one character even when no cell end is found, so the
            // loop always ends.
            cellAt = std::max(FindCellEnd(table, cell, rowEnd), cell + 1);
        }
        grid.columns = std::max(grid.columns, columns);
        at = std::max(rowEnd, row + 1);
    }
    // A grid of more positions than kMaxTableCells keeps its leading rows.
    if (grid.columns > 0)
        grid.rows = static_cast<int>(std::min<long long>(grid.rows, kMaxTableCells / grid.columns));
    return grid;
}

CMarkupDrawer::GridSize CMarkupDrawer::ReadTableAttributes(const std::wstring& attributeText, MarkupStyle& style,
                                                           bool isTable)
{
    using namespace markup;
    // Defaults to spans of 1 when the tag has no rowspan or colspan.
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
            // border=0 turns the line off, and a positive width on a style of none turns it on as
            // solid.
            style.borderWidth = ParseLength(value, style.borderWidth, false);
            if (style.borderWidth == 0)
                style.borderStyle = kLineNone;
            else if (style.borderStyle == kLineNone)
                style.borderStyle = kLineSolid;
        } else if (name == L"borderstyle") {
            style.borderStyle = ParseBorderStyle(value, style.borderStyle);
            if (style.borderStyle != kLineNone && style.borderWidth == 0)
                style.borderWidth = 1;
        } else if (name == L"bordercolor") {
            style.borderLight = style.borderDark = ParseColor(value, style.borderLight);
        } else if (name == L"bordercolorlight") {
            style.borderLight = ParseColor(value, style.borderLight);
        } else if (name == L"bordercolordark") {
            style.borderDark = ParseColor(value, style.borderDark);
        } else if (name == L"bgcolor") {
            // A disabled drawer ignores all background attributes. A bgcolor alone sets a solid
            // fill when no effect was chosen.
            if (enabled_) {
                style.backColor = ParseColor(value, style.backColor);
                if (style.fillEffect < 0)
                    style.fillEffect = kFillSolid;
            }
        } else if (name == L"bgmidcolor") {
            if (enabled_)
                style.backMidColor = ParseColor(value, style.backMidColor);
        } else if (name == L"bgendcolor") {
            if (enabled_)
                style.backEndColor = ParseColor(value, style.backEndColor);
        } else if (name == L"bgeffect") {
            if (enabled_ && !value.empty()) {
                // A known effect name (including -1) wins, and anything else is read as a number.
                const int named = FillStyleByName(value);
                style.fillEffect =
                    static_cast<FillStyle>(named >= -1 ? named : ParseLength(value, style.fillEffect, false));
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
    // A line style of none, or a width of 0 or less, is reduced to no border at all. Only a solid
    // table border keeps a width above 1; any other style, and all row and cell borders, are drawn
    // 1 pixel wide.
    if (style.borderStyle == kLineNone || style.borderWidth <= 0) {
        style.borderStyle = kLineNone;
        style.borderWidth = 0;
    } else if (style.borderStyle != kLineSolid || !isTable) {
        style.borderWidth = 1;
    }
    return spans;
}

void CMarkupDrawer::PaintFill(const RECT& rect)
{
    // A negative effect means no fill, so the area under the cell or table shows through.
    if (style_.fillEffect >= 0)
        draw_.FillEffect(dc_, style_.fillEffect, rect, style_.backColor, style_.backMidColor, style_.backEndColor, 5,
                         0);
}

void CMarkupDrawer::PaintTableBackImage(HDC dc, const RECT& rect, const std::wstring& background)
{
    // The attribute has the form name:value. Example: ` file: "back.bmp";` gives the name "file"
    // and the value "back.bmp" once spaces, quotes and the trailing ";" are trimmed.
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
    // The bitmap is tiled over the whole rectangle. It is loaded on each paint and deleted
    // afterwards.
    draw_.TileBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, size.cx,
                  size.cy);
    SelectObject(source, previous);
    DeleteDC(source);
    DeleteObject(bitmap);
}

SIZE CMarkupDrawer::LayoutTable(const std::wstring& text, const RECT& rect)
{
    using markup::Saturate;
    // A table nested deeper than kMaxTableDepth is left out, in both passes
    // alike, so that no text exhausts the stack.
    if (tableDepth_ >= markup::kMaxTableDepth)
        return SIZE{0, 0};
    // Tables are numbered in the order they are reached. The measuring pass appends one layout per
    // table, and the drawing pass reads the layout with the same number. Both passes must
    // therefore reach the tables in the same order.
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
    // A copy, written back at the end. A nested table met in the measuring pass appends to
    // tableLayouts_, and a reallocation would leave a reference to this entry dangling.
    TableLayout layout = tableLayouts_[static_cast<size_t>(tableIndex_)];
    const int myIndex = tableIndex_;
    ++tableDepth_;

    PushStyle(L"table");
    ApplyNamedStyle(L"table", style_);
    ReadTableAttributes(TableTagAttributes(text, 0, 6), style_, true);
    ApplyStyleToDc();

    const int columns = layout.columns, rows = layout.rows;
    const int spacing = style_.cellSpacing;
    // A double border takes 3 pixels a side, and any other border takes its width.
    const int frame = style_.borderStyle == kLineDouble ? 3 : style_.borderWidth;
    auto across = [&](const std::vector<int>& sizes) {
        long long sum = spacing;
        for (int size : sizes)
            sum += static_cast<long long>(size) + spacing;
        // Example: widths {40, 60} and spacing 2 give 2 + 42 + 62 + 1 = 107.
        return Saturate(sum + std::max<long long>(static_cast<long long>(sizes.size()) - 1, 0));
    };
    // Where each column (row) starts from the first one's start: running
    // sums of size + spacing + 1, with one entry past the last.
    auto starts = [&](const std::vector<int>& sizes) {
        std::vector<long long> at(sizes.size() + 1, 0);
        for (size_t i = 0; i < sizes.size(); ++i)
            at[i + 1] = at[i] + sizes[i] + spacing + 1;
        return at;
    };
    RECT table{};
    std::vector<long long> columnStarts, rowStarts;
    if (!measuring_) {
        const int limit = Saturate(static_cast<long long>(rect.right) - rect.left);
        int width = Saturate(static_cast<long long>(across(layout.columnWidths)) + 2 * frame);
        if (width < limit) {
            int surplus = limit - width;
            // Spare width goes only to columns without a fixed width, each taking an equal share
            // of what is left. Example: 10 spare over 3 free columns gives 3, 3 and 4. When every
            // column is fixed, the table stays narrower than the space.
            int free = static_cast<int>(std::count(layout.fixedColumns.begin(), layout.fixedColumns.end(), 0));
            for (int c = 0; c < columns && free > 0; ++c) {
                if (layout.fixedColumns[static_cast<size_t>(c)])
                    continue;
                const int share = surplus / free--;
                layout.columnWidths[static_cast<size_t>(c)] += share;
                surplus -= share;
            }
            width = Saturate(static_cast<long long>(across(layout.columnWidths)) + 2 * frame);
        }
        const int height = Saturate(static_cast<long long>(across(layout.rowHeights)) + 2 * frame);
        table = RECT{rect.left, rect.top, Saturate(static_cast<long long>(rect.left) + width),
                     Saturate(static_cast<long long>(rect.top) + height)};
        // Alignment applies only when the table is narrower than the space it was given.
        if (width < limit && style_.hAlign == kMarkupCentre)
            OffsetRect(&table, (limit - width) / 2, 0);
        else if (width < limit && style_.hAlign == kMarkupRight)
            OffsetRect(&table, limit - width, 0);
        // A fill effect takes the place of a background image.
        if (style_.fillEffect >= 0)
            PaintFill(table);
        else if (!style_.backImage.empty())
            PaintTableBackImage(dc_, table, style_.backImage);
        if (style_.borderWidth > 0) {
            const COLORREF light = enabled_ ? style_.borderLight : greyedColor_;
            const COLORREF dark = enabled_ ? style_.borderDark : greyedColor_;
            draw_.DrawFrameRect(dc_, table, light, dark, style_.borderStyle, style_.borderWidth);
        }
        columnStarts = starts(layout.columnWidths);
        rowStarts = starts(layout.rowHeights);
    }
    RECT inner{};
    // The cells are placed inside the table's frame.
    if (!measuring_)
        inner = RECT{table.left + frame, table.top + frame, table.right - frame, table.bottom - frame};

    if (rows > 0 && columns > 0) {
        size_t at = 0;
        size_t next = 0, nested = 0, nestedLimit = 0;
        bool searched = false;
        for (int row = 0; row < rows; ++row) {
            // The next row of this table, nested tables skipped; a search is
            // made again only once reading has passed what it found (or,
            // for a nested table, the row that bounded it).
            size_t start = text.size();
            while (at < text.size()) {
                if (next < at || !searched)
                    next = FindTag(text, L"tr", at);
                searched = true;
                const size_t from = std::max<size_t>(at, 1);
                // A nested table is looked for again only once reading has passed the one found,
                // or when none was found and the next row has moved past the earlier bound.
                if (nested < from || (nested >= text.size() && nestedLimit < next)) {
                    nested = FindTag(text, L"table", from, next);
                    nestedLimit = next;
                }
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
            LayoutRow(text.substr(start, end - start), inner, layout, row, columnStarts, rowStarts);
            // 5 skips "</tr>". Reading always moves at least one character past the row start.
            at = std::max(std::min(end + 5, text.size()), start + 1);
        }
    }

    SIZE size{0, 0};
    if (measuring_) {
        // Cells by span, in the order of rows, then columns; each cell's
        // work is its span, and the spans of one row (one column) never
        // overlap, so the sizing is linear in the grid.
        auto bySpan = [&](bool ofColumns) {
            const int most = ofColumns ? columns : rows;
            std::vector<int> count(static_cast<size_t>(most) + 2, 0);
            for (const CellLayout& cell : layout.cells) {
                const int span = ofColumns ? cell.colSpan : cell.rowSpan;
                if (span >= 1 && span <= most)
                    ++count[static_cast<size_t>(span) + 1];
            }
            for (size_t i = 1; i < count.size(); ++i)
                count[i] += count[i - 1];
            std::vector<int> order(static_cast<size_t>(count.back()));
            for (int i = 0; i < static_cast<int>(layout.cells.size()); ++i) {
                const CellLayout& cell = layout.cells[static_cast<size_t>(i)];
                const int span = ofColumns ? cell.colSpan : cell.rowSpan;
                if (span >= 1 && span <= most)
                    order[static_cast<size_t>(count[static_cast<size_t>(span)]++)] = i;
            }
            return order;
        };
        for (int index : bySpan(true)) {
            const int r = index / columns, c = index % columns;
            const CellLayout& cell = layout.Cell(r, c);
            const int span = cell.colSpan;
            // Single-column cells are sized first, so a wider cell grows the columns only by what
            // they still lack. A fixed cell marks every column it spans as fixed.
            if (span == 1) {
                int& width = layout.columnWidths[static_cast<size_t>(c)];
                width = std::max(width, cell.width);
                if (cell.fixed)
                    layout.fixedColumns[static_cast<size_t>(c)] = 1;
                continue;
            }
            long long sum = 0;
            for (int k = c; k < c + span; ++k) {
                if (cell.fixed)
                    layout.fixedColumns[static_cast<size_t>(k)] = 1;
                sum += layout.columnWidths[static_cast<size_t>(k)];
            }
            // The shortfall is shared equally, and the remainder goes to the last column. Example:
            // a width of 25 over two columns summing to 20 adds 2 and 3.
            if (sum < cell.width) {
                const int shortfall = static_cast<int>(cell.width - sum);
                for (int k = c; k < c + span; ++k)
                    layout.columnWidths[static_cast<size_t>(k)] += shortfall / span;
                layout.columnWidths[static_cast<size_t>(c + span - 1)] += shortfall % span;
            }
        }
        for (int index : bySpan(false)) {
            const int r = index / columns, c = index % columns;
            const CellLayout& cell = layout.Cell(r, c);
            const int span = cell.rowSpan;
            long long sum = 0;
            for (int k = r; k < r + span; ++k)
                sum += layout.rowHeights[static_cast<size_t>(k)];
            if (span == 1) {
                layout.rowHeights[static_cast<size_t>(r)] = std::max(static_cast<int>(sum), cell.height);
            } else if (sum < cell.height) {
                const int shortfall = static_cast<int>(cell.height - sum);
                for (int k = r; k < r + span; ++k)
                    layout.rowHeights[static_cast<size_t>(k)] += shortfall / span;
                layout.rowHeights[static_cast<size_t>(r)] += shortfall % span;
            }
        }
        // In the measuring pass a double border adds six times the width, and any other border
        // twice the width.
        const long long border =
            style_.borderStyle == kLineDouble ? 6LL * style_.borderWidth : 2LL * style_.borderWidth;
        size.cx = Saturate(across(layout.columnWidths) + border);
        size.cy = Saturate(across(layout.rowHeights) + border);
    } else {
        // The drawing pass reports the size it drew, including any spare width given to the
        // columns.
        size = SIZE{table.right - table.left, table.bottom - table.top};
    }

    tableLayouts_[static_cast<size_t>(myIndex)] = std::move(layout);
    if (PopStyle(L"table"))
        ApplyStyleToDc();
    --tableDepth_;
    return size;
}

void CMarkupDrawer::LayoutRow(const std::wstring& text, const RECT& inner, TableLayout& layout, int row,
                              const std::vector<long long>& columnStarts, const std::vector<long long>& rowStarts)
{
    using markup::Saturate;
    PushStyle(L"tr");
    ApplyNamedStyle(L"tr", style_);
    ReadTableAttributes(TableTagAttributes(text, 0, 3), style_, false);
    ApplyStyleToDc();

    const int columns = layout.columns, rows = layout.rows;
    const int spacing = style_.cellSpacing;
    int column = 0;
    // 3 skips "<tr".
    size_t at = std::min<size_t>(3, text.size());
    size_t nextRow = 0;
    while (at < text.size() && column < columns) {
        if (nextRow < at)
            nextRow = FindTag(text, L"tr", at);
        const size_t cell = FindTag(text, L"td", at, nextRow);
        if (cell >= nextRow || cell >= text.size())
            break;
        // Positions covered by an earlier cell's span were marked -1 in the measuring pass. They
        // are skipped, so this cell lands on the next free column.
        while (column < columns && layout.Cell(row, column).colSpan < 0)
            ++column;
        if (column >= columns)
            break;
        const size_t end = FindCellEnd(text, cell);
        RECT cellRect{};
        if (!measuring_ && !columnStarts.empty() && !rowStarts.empty()) {
            const CellLayout& placed = layout.Cell(row, column);
            const int colSpan = std::clamp(placed.colSpan, 1, columns - column);
            const int rowSpan = std::clamp(placed.rowSpan, 1, rows - row);
            const long long left =
                static_cast<long long>(inner.left) + spacing + columnStarts[static_cast<size_t>(column)];
            const long long top = static_cast<long long>(inner.top) + spacing + rowStarts[static_cast<size_t>(row)];
            cellRect.left = Saturate(left);
            // Example: starts {0, 43, 106}, spacing 2 and inner.left 10. Column 0 runs from 12 to
            // 52, 40 wide; spanning both columns it runs to 115, so the gap of spacing + 1 between
            // them is included.
            cellRect.right = Saturate(left + columnStarts[static_cast<size_t>(column + colSpan)] -
                                      columnStarts[static_cast<size_t>(column)] - (spacing + 1));
            cellRect.top = Saturate(top);
            cellRect.bottom = Saturate(top + rowStarts[static_cast<size_t>(row + rowSpan)] -
                                       rowStarts[static_cast<size_t>(row)] - (spacing + 1));
        }
        LayoutCell(text.substr(cell, end - cell), cellRect, layout, row, column);
        const CellLayout& laid = layout.Cell(row, column);
        // Every other position under the new cell's spans is marked covered. The spans were
        // clamped in LayoutCell, so the marks stay inside the grid.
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
    // Measured sizes start from zero in each measuring pass.
    if (measuring_)
        cell.contentWidth = cell.contentHeight = 0;
    PushStyle(L"td");
    ApplyNamedStyle(L"td", style_);
    // Size attributes are not inherited from the row or table; each cell reads only its own.
    style_.width = style_.height = style_.reserved1 = style_.reserved2 = 0;
    const GridSize spans = ReadTableAttributes(TableTagAttributes(text, 0, 3), style_, false);

    const int inset = style_.cellPadding + style_.borderWidth;
    RECT content{};
    if (measuring_) {
        // The spans are clamped so that the cell ends at the grid's edge at most.
        cell.colSpan = std::clamp(spans.columns, 1, layout.columns - column);
        cell.rowSpan = std::clamp(spans.rows, 1, layout.rows - row);
        cell.contentWidth = style_.width;
        // A cell with a width attribute fixes its columns, so spare table width is not given to
        // them.
        cell.fixed = style_.width > 0 ? 1 : 0;
        content = RECT{rect.left, rect.top, markup::Saturate(static_cast<long long>(rect.left) + cell.contentWidth),
                       rect.top};
    } else {
        content = rect;
        if (style_.fillEffect >= 0)
            PaintFill(content);
        if (style_.borderStyle != kLineNone) {
            const COLORREF light = enabled_ ? style_.borderLight : greyedColor_;
            const COLORREF dark = enabled_ ? style_.borderDark : greyedColor_;
            // The light and dark colours are passed in the opposite order to the table's frame,
            // and cell borders are always 1 pixel wide.
            draw_.DrawFrameRect(dc_, content, dark, light, style_.borderStyle, 1);
        }
        InflateRect(&content, -inset, -inset);
        // Vertical alignment uses the content height from the measuring pass. Example: a 100-pixel
        // inner height with 40 pixels of content moves the top down 30.
        if (style_.vAlign == kMarkupMiddle)
            content.top += (content.bottom - content.top - cell.contentHeight) / 2;
        else if (style_.vAlign == kMarkupBottom)
            content.top = content.bottom - cell.contentHeight;
    }

    size_t at = TableAfterTag(text, 0);
    while (at < text.size()) {
        const size_t nextCell = FindTag(text, L"td", at);
        const size_t nested = FindTag(text, L"table", at);
        const size_t stop = std::min(nextCell, nested);
        SIZE part{0, 0};
        // Text up to the next "<td" or "<table" is laid out as blocks, and a nested table at the
        // reading position is laid out whole. Another cell's tag ends this cell.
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
            // Parts are stacked, so heights add up while the width is the widest part.
            measured.contentHeight = markup::Saturate(static_cast<long long>(measured.contentHeight) + part.cy);
        }
        content.top = markup::Saturate(static_cast<long long>(content.top) + part.cy);
    }

    if (measuring_) {
        CellLayout& measured = layout.Cell(row, column);
        // The cell takes its content or its width attribute, whichever is larger, plus padding and
        // border on each side. Example: content 50, width 80, padding 2 and border 1 give 86.
        measured.width = markup::Saturate(std::max(measured.contentWidth, style_.width) + 2LL * inset);
        measured.height = markup::Saturate(std::max(measured.contentHeight, style_.height) + 2LL * inset);
    }
    if (PopStyle(L"td"))
        ApplyStyleToDc();
}
