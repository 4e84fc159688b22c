// Hostile markup: numbers at the edges of int and texts built to make the
// passes work without end. Every value a text gives is brought into its
// range where it is read, the layout's positions saturate, and the work of
// both passes follows what the text holds within the drawer's bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/htmlview/MarkupInternal.h"
#include "support/markup_fixture.h"
#include "win/wtext.h"

using tessel::platform::WideToUtf8;

namespace {

std::wstring HostileRepeat(const std::wstring& piece, size_t times)
{
    std::wstring text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

constexpr long long kHostileMost = markup::kMaxCoordinate + 1;  // a measured size, plus the one added

}  // namespace

// Numbers from a text, each at or past the limits of int: read into their
// ranges, the geometry they make saturates instead of overflowing, and a
// rule, border or picture they size costs no more than what can be seen.
TEST_F(MarkupTest, HostileNumbersStayInTheirRanges)
{
    GalleryPictures pictures;
    ASSERT_NE(pictures.module(), nullptr);
    drawer->SetResourceModule(pictures.module());
    const wchar_t* const cases[] = {
        L"Welcome<br=999999999>x",
        L"Welcome<br=2147483647>x<br=99999999999999>y",
        L"a<t=999999999>b<t=999999999>c",
        L"<hr size=999999999>",
        L"<hr size=0x00ff00>",
        L"<hr width=99999999%>",
        L"<hr width=999999999in size=999999999em>",
        L"<hr width=50%><hr width=999999999%><hr width=999999999%>",
        L"<font size=999999999em>x</font><font size=-999999999px>y</font><font size=999999999%>z",
        L"<font weight=999999999 size=4294967295>x",
        L"<table cellpadding=999999999 cellspacing=999999999 border=2147483647><tr><td>a</td></tr></table>",
        L"<table cellpadding=-999999999 cellspacing=-999999999><tr><td>a</td><td>b</td></tr></table>",
        L"<table border=5000><tr><td>a</td></tr></table>",
        L"<table borderstyle=double border=999999999><tr><td>a</td></tr></table>",
        L"<table><tr><td width=999999999 height=999999999>a</td><td width=999999999>b</td></tr>"
        L"<tr><td height=999999999>c</td></tr></table>",
        L"<table><tr><td colspan=999999999 rowspan=999999999>a</td></tr><tr><td>b</td></tr></table>",
        L"<table><tr><td width=999999999%>a</td></tr></table>",
        L"<table width=2147483647 height=2147483647 bgcolor=red bgeffect=noise><tr><td>a</td></tr></table>",
        L"<table><tr><td width=30000 height=30000 bgeffect=noise>a</td><td bgeffect=metal height=30000>b</td>"
        L"<td bgeffect=hardbump width=30000>c</td></tr></table>",
        L"<bmp iddll=2 width=99999999% height=99999999%>",
        L"<bmp iddll=2 width=999999999 height=999999999 style=s>",
        L"<icon iddll=4 width=999999999% height=999999999%>",
    };
    for (const wchar_t* text : cases) {
        SCOPED_TRACE(WideToUtf8(text));
        for (int wrap : {0, 300}) {
            const SIZE size = Render(text, wrap, 400);
            EXPECT_GE(size.cx, 1);
            EXPECT_LE(size.cx, kHostileMost);
            EXPECT_GE(size.cy, 1);
            EXPECT_LE(size.cy, kHostileMost);
            // A part lies at most a few lines past the saturated layout.
            for (const MarkupTextPart& part : parts) {
                EXPECT_LE(std::abs(static_cast<long long>(part.x)), 2 * markup::kMaxCoordinate);
                EXPECT_LE(std::abs(static_cast<long long>(part.y)), 2 * markup::kMaxCoordinate);
            }
        }
    }
}

// The same values through the style sheet, whose rules every table, row
// and cell applies.
TEST_F(MarkupTest, HostileRulesStayInTheirRanges)
{
    drawer->SetNamedStyle(L"td", L"margin: 999999999px; padding: 999999999em; border-width: 999999999px; "
                                 L"font-size: 999999999pt");
    drawer->SetNamedStyle(L"table", L"border-width: thick; border-style: double; margin: 999999999%");
    drawer->SetNamedStyle(L"hr", L"font-size: 999999999in");
    for (const wchar_t* text : {L"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>x<hr>",
                                L"<h1>a</h1><span class=x>b</span>"}) {
        SCOPED_TRACE(WideToUtf8(text));
        const SIZE size = Render(text, 0, 400);
        EXPECT_LE(size.cx, kHostileMost);
        EXPECT_LE(size.cy, kHostileMost);
    }
}

// The readers of numbers: the range of each.
TEST_F(MarkupTest, LengthsAndCountsAreReadIntoTheirRanges)
{
    const struct {
        const wchar_t* value;
        int current;
        bool fontSize;
        int expected;
    } cases[] = {
        {L"999999999px", 0, false, markup::kMaxLength},
        {L"999999999em", 0, false, markup::kMaxLength},
        {L"999999999ex", 0, false, markup::kMaxLength},
        {L"999999999in", 0, false, markup::kMaxLength},
        {L"999999999cm", 0, false, markup::kMaxLength},
        {L"999999999pt", 0, false, markup::kMaxLength},
        {L"4294967295", 0, false, markup::kMaxLength},
        {L"0xffffffffffff", 0, true, markup::kMaxLength},
        {L"999999999%", 16, true, 16 * markup::kMaxPercent / 100},
        {L"999999999%", -16, true, -16 * markup::kMaxPercent / 100},
        {L"-999999999px", 5, false, markup::kMaxLength},
        // Ordinary values as they were.
        {L"3", 16, true, 12},
        {L"3", 16, false, 3},
        {L"150%", 16, true, 24},
        {L"12px", 0, false, 12},
        {L"2em", 0, false, 40},
    };
    for (const auto& c : cases) {
        Render(L"x");  // the drawer's font: 20 pixels
        EXPECT_EQ(drawer->ParseLength(c.value, c.current, c.fontSize), c.expected) << WideToUtf8(c.value);
    }
    // "<br=N>" and "<t=N>" count at most kMaxCount lines and tab stops.
    EXPECT_EQ(Render(L"a<br=999999999>b").cy, 20 * (markup::kMaxCount + 1) + 1);
    Render(L"a<t=999999999>b");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].x, 32 * markup::kMaxCount);
}

// Tables: the grid is bounded, and a few KB of spans no longer make a
// grid of 100,000 columns.
TEST_F(MarkupTest, TableGridsAreBounded)
{
    const struct {
        std::wstring text;
        int columns, rows;
    } cases[] = {
        {L"<table><tr>" + HostileRepeat(L"<td colspan=1000>x</td>", 100) + L"</tr></table>", markup::kMaxTableColumns,
         1},
        {L"<table><tr>" + HostileRepeat(L"<td>x</td>", 20000) + L"</tr></table>", markup::kMaxTableColumns, 1},
        {L"<table>" + HostileRepeat(L"<tr><td>x</td></tr>", 20000) + L"</table>", 1, markup::kMaxTableRows},
        // 4,096 rows of 256 positions: the grid keeps kMaxTableCells of them.
        {L"<table>" + HostileRepeat(L"<tr><td colspan=256>x</td></tr>", 5000) + L"</table>", markup::kMaxTableColumns,
         static_cast<int>(markup::kMaxTableCells / markup::kMaxTableColumns)},
        {L"<table>" + HostileRepeat(L"<tr><td>x", 5000) + L"</table>", 1, 1},
        {L"<table>" + HostileRepeat(L"<tr><td>x</tr>", 5000) + L"</table>", 1, markup::kMaxTableRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text.substr(0, 40)));
        const SIZE size = Render(c.text, 0, 400);
        ASSERT_EQ(drawer->TableLayouts().size(), 1u);
        EXPECT_EQ(drawer->TableLayouts()[0].columns, c.columns);
        EXPECT_EQ(drawer->TableLayouts()[0].rows, c.rows);
        EXPECT_LE(size.cx, kHostileMost);
        EXPECT_LE(size.cy, kHostileMost);
    }
}

// Nesting: tags with a label nest kMaxStyleDepth deep, tables
// kMaxTableDepth deep; deeper ones are left out instead of exhausting the
// stack or the memory.
TEST_F(MarkupTest, NestingIsBounded)
{
    // The block's own "body" record takes one place: of kMaxStyleDepth
    // "<i>" the last is past the bound, so italic was switched over an odd
    // number of times.
    for (size_t depth : {markup::kMaxStyleDepth - 1, markup::kMaxStyleDepth, markup::kMaxStyleDepth + 1}) {
        Render(HostileRepeat(L"<i>", depth) + L"x");
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].style.italic, 1) << depth;
    }

    // 30,000 deep (a text of 210,002 characters, within kMaxText).
    Render(HostileRepeat(L"<b>", 30000) + L"x" + HostileRepeat(L"</b>", 30000) + L"y");
    EXPECT_EQ(Texts(), "x|y");

    Render(HostileRepeat(L"<table><tr><td>", 2000) + L"x" + HostileRepeat(L"</td></tr></table>", 2000), 0, 400);
    EXPECT_EQ(drawer->TableLayouts().size(), static_cast<size_t>(markup::kMaxTableDepth));
    EXPECT_TRUE(parts.empty()) << "the innermost text lies deeper than the bound";
    Render(HostileRepeat(L"<table><tr><td>", 3) + L"x" + HostileRepeat(L"</td></tr></table>", 3), 0, 400);
    EXPECT_EQ(Texts(), "x");
}

// Long texts: the text laid out is bounded, and long runs, many entities
// and many "<" without ">" take passes linear in the text.
TEST_F(MarkupTest, LongTextsAreBounded)
{
    // One line of 1 MB is laid out up to kMaxText characters.
    const SIZE line = Render(std::wstring(1 << 20, L'a'));
    EXPECT_EQ(line.cx, 8 * static_cast<long long>(markup::kMaxText) + 1);
    EXPECT_EQ(line.cy, 21);

    // Wrapped: full lines of 37 characters (296 of 300 pixels).
    const size_t length = 30000;
    const SIZE wrapped = Render(std::wstring(length, L'a'), 300, 300);
    const long long lines = (length + 36) / 37;
    EXPECT_EQ(wrapped.cy, 20 * lines + 1);
    EXPECT_EQ(parts.size(), static_cast<size_t>(lines));

    // Words: each line breaks at a blank.
    Render(HostileRepeat(L"abc de ", 20000), 300, 300);
    EXPECT_GT(parts.size(), 1000u);
    for (const MarkupTextPart& part : parts)
        ASSERT_LE(part.x + part.width, 300);

    // 50,000 entities: each replaced.
    Render(HostileRepeat(L"&amp;", 50000));
    EXPECT_EQ(Texts(), std::string(50000, '&'));

    // "<" without a ">": each dropped.
    Render(HostileRepeat(L"<a", 100000));
    EXPECT_EQ(Texts(), std::string(100000, 'a'));
}
