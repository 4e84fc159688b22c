/*
 * Checks table layout in the markup drawer: column widths from cell text, padding and borders; how
 * colspan and rowspan fill the grid; fixed-width columns and where spare width goes; nested tables
 * and border drawing. It also covers the helpers that find table, row and cell ends, and checks
 * that malformed table markup still yields bounded sizes. After a render, TableLayouts holds one
 * grid per table, with the outer table ahead of the one nested in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/markup_fixture.h"
#include "win/wtext.h"

using tessel::platform::WideToUtf8;

TEST_F(MarkupTest, TableSizesAndSpans)
{
    // Each column: its text + 2 x (padding 2 + border 1); one gap between
    // the two columns, the table's border on both sides.
    SIZE size = Render(L"<table border=1><tr><td>a</td><td>bb</td></tr></table>");
    // "a" is 8 wide and "bb" 16, each plus 6. Then come 1 for the gap and 2 for the left and right
    // border. The last + 1 is the extra pixel every measured size carries.
    EXPECT_EQ(size.cx, (8 + 6) + (16 + 6) + 1 + 2 + 1);
    // One row: text height 20 plus 6, then 2 for the top and bottom border, plus 1.
    EXPECT_EQ(size.cy, (20 + 6) + 2 + 1);
    EXPECT_EQ(Texts(), "a|bb");

    // A spanning cell 55 wider than its columns: 27 each, the last one 1 more.
    Render(L"<table><tr><td colspan=2 width=75>w</td></tr><tr><td>a</td><td>b</td></tr></table>");
    ASSERT_EQ(drawer->TableLayouts().size(), 1u);
    // A one-character column is 12 wide: 8 of text plus 2 on each side.
    EXPECT_EQ(drawer->TableLayouts()[0].columnWidths, (std::vector<int>{12 + 27, 12 + 28}));
    // Both columns count as fixed because the cell spanning them carries a width.
    EXPECT_EQ(drawer->TableLayouts()[0].fixedColumns, (std::vector<int>{1, 1}));

    // colspan and rowspan cover four positions; the next row's first free column is the third.
    Render(L"<table><tr><td colspan=2 rowspan=2>x</td><td>a</td></tr><tr><td>b</td></tr></table>");
    const TableLayout& grid = drawer->TableLayouts().at(0);
    ASSERT_EQ(grid.columns, 3);
    ASSERT_EQ(grid.rows, 2);
    TableLayout copy = grid;
    // The top-left cell of the 2 x 2 span holds the span counts, and the three positions it covers
    // read colSpan -1.
    EXPECT_EQ(copy.Cell(0, 0).colSpan, 2);
    EXPECT_EQ(copy.Cell(0, 0).rowSpan, 2);
    for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {1, 1}})
        EXPECT_EQ(copy.Cell(row, column).colSpan, -1) << row << "," << column;
    // The third column stays free in both rows and holds ordinary one-column cells.
    EXPECT_EQ(copy.Cell(0, 2).colSpan, 1);
    EXPECT_EQ(copy.Cell(1, 2).colSpan, 1);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2].x, parts[1].x) << "b lies below a, in the third column";
}

TEST_F(MarkupTest, FixedColumnsAndSurplus)
{
    // Measuring and rendering are called separately here, so the layout can be checked after
    // measuring and before drawing into a rectangle as wide as the wrap.
    drawer->SetWrapWidth(300);
    parts.clear();
    const SIZE size = drawer->MeasureMarkup(
        canvas->dc(), L"<table><tr><td width=100>aaaa bbbb cccc dddd eeee</td><td>x</td></tr></table>");
    // The width=100 column measures 104 and its text wraps to fit. The "x" column keeps its own 12
    // rather than taking the rest of the 300.
    EXPECT_EQ(drawer->TableLayouts().at(0).columnWidths, (std::vector<int>{104, 12}));
    // Three wrapped lines of 20, plus 4 of padding, plus 1.
    EXPECT_EQ(size.cy, 3 * 20 + 4 + 1) << "the fixed cell wraps at its width";
    drawer->RenderMarkup(canvas->dc(), RECT{0, 0, 300, size.cy});
    ASSERT_EQ(parts.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LE(parts[i].x + parts[i].width, 104) << WideToUtf8(parts[i].text);
    EXPECT_EQ(WideToUtf8(parts[3].text), "x");
    // The "x" text starts after the first column's 104, the 1-pixel gap and 2 of padding.
    EXPECT_EQ(parts[3].x, 104 + 1 + 2) << "the surplus goes to the other column only";
}

TEST_F(MarkupTest, NestedTablesAndBorders)
{
    const SIZE size =
        Render(L"<table border=1><tr><td><table><tr><td>a</td></tr><tr><td>b</td></tr></table></td></tr></table>");
    ASSERT_EQ(drawer->TableLayouts().size(), 2u);
    EXPECT_EQ(drawer->TableLayouts()[0].rows, 1) << "the nested rows are not the outer table's";
    EXPECT_EQ(drawer->TableLayouts()[1].rows, 2);
    // Inner cells: 8 + 2 x (2 + 1) wide (they inherit the border), 26 high;
    // the outer cell adds 3 on each side and the table its border.
    EXPECT_EQ(size.cx, (14 + 2) + 6 + 2 + 1);
    // Inner height: two rows of 26, one gap and 2 of border. The outer cell then adds 6, the outer
    // border 2, and the extra pixel 1.
    EXPECT_EQ(size.cy, (26 + 26 + 1 + 2) + 6 + 2 + 1);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].x, parts[1].x);
    EXPECT_GT(parts[1].y, parts[0].y);

    // A dotted border has width 1, whatever the "border" says (the cell
    // inside inherits it: row 1 is the cell's frame).
    canvas->Fill(0xFFFFFFFF);
    const SIZE dotted = Render(L"<table border=2 borderstyle=dotted bordercolor=red><tr><td>a</td></tr></table>");
    EXPECT_EQ(dotted.cx, 8 + 6 + 2 + 1);
    EXPECT_EQ(dotted.cy, 26 + 2 + 1);
    // The table's top row of pixels is read as '#' for red and '.' otherwise. A dotted border must
    // show both.
    std::string top;
    for (int x = 0; x < dotted.cx - 1; ++x)
        top += (canvas->at(x, 0) & 0xFFFFFF) == 0xFF0000 ? '#' : '.';
    EXPECT_NE(top.find('#'), std::string::npos) << top;
    EXPECT_NE(top.find('.'), std::string::npos) << "dotted: " << top;
}

TEST_F(MarkupTest, TableSearchAndGrid)
{
    // FindTag returns the index of the "<" that opens the named tag, and the text length when
    // there is none.
    EXPECT_EQ(CMarkupDrawer::FindTag(L"a <<table <table", L"table", 0), 10u) << "an escaped \"<\" is skipped";
    EXPECT_EQ(CMarkupDrawer::FindTag(L"<Table", L"table", 0), 6u) << "case-sensitive; nothing: the length";
    EXPECT_EQ(CMarkupDrawer::FindTag(L"<trx", L"tr", 0), 0u) << "a prefix";
    const std::wstring nested = L"<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>";
    // The inner table is skipped. The result is the index of the outer "</table>", the last 8
    // characters.
    EXPECT_EQ(CMarkupDrawer::FindTableEnd(nested, 0), nested.size() - 8);
    EXPECT_EQ(CMarkupDrawer::FindTableEnd(L"<table>", 0), 7u) << "no closing tag: the end of the text";
    // With no "</tr>" in the text, the search runs to the end, index 14.
    EXPECT_EQ(CMarkupDrawer::FindRowEnd(L"<tr><td>a</td>", 0), 14u);
    // Index 11 is the outer "<td>". The inner table is skipped, and the result is the outer
    // "</td>", which is 18 characters from the end ("</td></tr></table>").
    EXPECT_EQ(CMarkupDrawer::FindCellEnd(nested, 11), nested.size() - 18);
    // The columns come from the widest row counting colspan, here 3. A missing "</table>" still
    // gives both counts.
    const auto grid =
        CMarkupDrawer::CountTableGrid(L"<table><tr><td colspan=3>a</td></tr><tr><td>b</td><td>c</td></tr>");
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 2);
}

// Malformed tables lay out inside their grid and give finite sizes.
TEST_F(MarkupTest, MalformedTables)
{
    const std::vector<std::wstring> pieces = {L"<table",
                                              L"<table>",
                                              L"</table>",
                                              L"<tr>",
                                              L"</tr>",
                                              L"<td>",
                                              L"</td>",
                                              L"<td colspan=0>",
                                              L"<td colspan=-3>",
                                              L"<td colspan=1000>",
                                              L"<td rowspan=0>",
                                              L"<td rowspan=-3>",
                                              L"<td rowspan=1000 colspan=1000>",
                                              L"x",
                                              L"<<table",
                                              L"<t",
                                              L"<table border=1 borderstyle=double>",
                                              L"<td width=-50>",
                                              L"<tr bgcolor=red>",
                                              L"<table cellspacing=3 cellpadding=1000>"};
    // A fixed recurrence seeds the fragment picks, so every run builds the same 300 texts of 1 to
    // 14 pieces. Each text is rendered both unwrapped and at a wrap width of 50.
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % pieces.size();
    };
    for (int round = 0; round < 300; ++round) {
        std::wstring text;
        const int count = 1 + round % 14;
        for (int i = 0; i < count; ++i)
            text += pieces[next()];
        SCOPED_TRACE(WideToUtf8(text));
        for (int wrap : {0, 50}) {
            const SIZE size = Render(text, wrap);
            ASSERT_GE(size.cx, 0);
            ASSERT_GE(size.cy, 0);
            ASSERT_LT(size.cx, 200000);
            ASSERT_LT(size.cy, 200000);
        }
    }
    // These truncated openings only have to render without failing.
    for (const wchar_t* shortText : {L"<table", L"<tab", L"<table>x", L"<tr><td>", L"a<table"})
        Render(shortText);
}
