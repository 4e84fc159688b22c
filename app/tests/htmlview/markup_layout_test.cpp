#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/markup_fixture.h"
#include "win/wtext.h"

using tessel::platform::WideToUtf8;

namespace {

// The left edges of the glyph boxes in a row of the canvas: where a run of
// non-white pixels starts.
std::vector<int> BoxStarts(const Canvas& canvas, int y)
{
    std::vector<int> starts;
    const std::vector<uint32_t> row = canvas.Row(y);
    for (size_t x = 0; x < row.size(); ++x)
        if (row[x] != 0xFFFFFF && (x == 0 || row[x - 1] == 0xFFFFFF))
            starts.push_back(static_cast<int>(x));
    return starts;
}

struct Placed {
    std::string text;
    int x, y;
    bool operator==(const Placed&) const = default;
    friend void PrintTo(const Placed& placed, std::ostream* out)
    {
        *out << placed.text << "@" << placed.x << "," << placed.y;
    }
};

std::vector<Placed> Places(const std::vector<MarkupTextPart>& parts)
{
    std::vector<Placed> places;
    for (const MarkupTextPart& part : parts)
        places.push_back({WideToUtf8(part.text), part.x, part.y});
    return places;
}

}  // namespace

TEST_F(MarkupTest, LinesBreaksAndWrapping)
{
    const struct {
        const wchar_t* text;
        int wrap;
        SIZE size;
        std::vector<Placed> places;
    } cases[] = {
        {L"a<br>bb", 0, {16 + 1, 40 + 1}, {{"a", 0, 0}, {"bb", 0, 20}}},
        {L"a<br=3>b", 0, {8 + 1, 80 + 1}, {{"a", 0, 0}, {"b", 0, 60}}},
        {L"a</br>b", 0, {8 + 1, 40 + 1}, {{"a", 0, 0}, {"b", 0, 20}}},
        {L"aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa",
         0,
         {3 * 80 + 2 * 4 + 1, 21},
         {{"aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa", 0, 0}}},
        // A word wider than the wrap width is split by characters, never
        // leaving an empty line.
        {L"abcdefghijklmnopq", 100, {96 + 1, 40 + 1}, {{"abcdefghijkl", 0, 0}, {"mnopq", 0, 20}}},
        {L"ab abcdefghijklmnopq", 100, {96 + 1, 60 + 1}, {{"ab", 0, 0}, {"abcdefghijkl", 0, 20}, {"mnopq", 0, 40}}},
        // Break characters: blank, "-", "." and the others end the part.
        {L"aaaa-bbbb.cccc dddd",
         60,
         {40 + 1, 80 + 1},
         {{"aaaa-", 0, 0}, {"bbbb.", 0, 20}, {"cccc", 0, 40}, {"dddd", 0, 60}}},
        {L"<t>x", 0, {33 + 8, 21}, {{"x", 32, 0}}},
        {L"<font size=50>ab<t>x", 0, {64 + 20 + 1, 51}, {{"ab", 0, 0}, {"x", 64, 0}}},
        {L"a<t=2>b", 0, {64 + 8 + 1, 21}, {{"a", 0, 0}, {"b", 64, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        const SIZE size = Render(c.text, c.wrap);
        EXPECT_EQ(size.cx, c.size.cx);
        EXPECT_EQ(size.cy, c.size.cy);
        EXPECT_EQ(Places(parts), c.places);
    }
    EXPECT_EQ(Render(L"").cx, 0);
    const SIZE nothing = Render(L"<b></b>");
    EXPECT_EQ(nothing.cx, 1);
    EXPECT_EQ(nothing.cy, 1);
    drawer->RenderMarkup(canvas->dc(), RECT{0, 0, 100, 100});
    EXPECT_TRUE(parts.empty()) << "the emptied text draws nothing";
}

TEST_F(MarkupTest, AlignmentAndJustification)
{
    // Line 1 "aa bb cc dd ee" is 96 wide with 4 blanks; drawn 100 wide each
    // blank gets one pixel more. The last line is not stretched.
    Render(L"<justify>aa bb cc dd ee ff gg", 100, 100);
    EXPECT_EQ(BoxStarts(*canvas, 10), (std::vector<int>{0, 8, 21, 29, 42, 50, 63, 71, 84, 92}));
    EXPECT_EQ(BoxStarts(*canvas, 30), (std::vector<int>{0, 8, 20, 28}));

    // A line ended by a break is not stretched either.
    canvas->Fill(0xFFFFFFFF);
    Render(L"<justify>aa bb cc dd<br>ee ff gg hh ii jj", 100, 100);
    EXPECT_EQ(BoxStarts(*canvas, 10), (std::vector<int>{0, 8, 20, 28, 40, 48, 60, 68}));

    // Each centred or right-aligned line by its own width.
    Render(L"<center>aaaa<br>bb<br></center><right>cc", 0, 100);
    EXPECT_EQ(Places(parts), (std::vector<Placed>{{"aaaa", 34, 0}, {"bb", 42, 20}, {"cc", 84, 40}}));
}

// A centred or right-aligned line starts right of the left edge when it is
// drawn: a word wider than the wrap width still splits as measured, on its
// measured lines and inside the rectangle.
TEST_F(MarkupTest, AlignedWordWiderThanTheWrapWidth)
{
    for (const wchar_t* align : {L"<center>", L"<right>"}) {
        SCOPED_TRACE(WideToUtf8(align));
        const SIZE size = Render(std::wstring(align) + L"abcdefghijklmnopq", 100, 100);
        EXPECT_EQ(size.cy, 41);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(WideToUtf8(parts[0].text), "abcdefghijkl");
        EXPECT_EQ(parts[0].y, 0);
        EXPECT_EQ(WideToUtf8(parts[1].text), "mnopq");
        EXPECT_EQ(parts[1].y, 20);
        for (const MarkupTextPart& part : parts) {
            EXPECT_GE(part.x, 0);
            EXPECT_LE(part.x + part.width, 100);
        }
    }
    // Drawn narrower than measured: more lines than records, none read past them.
    Render(L"<center>aaaa bbbb cccc dddd eeee ffff gggg", 200, 40);
    EXPECT_EQ(drawer->LineRecords().at(0).size(), 2u);
    EXPECT_GT(parts.size(), 2u);
}

TEST_F(MarkupTest, RulesBaselinesAndOverlines)
{
    // A percentage rule measures 1 pixel on its line (the block then counts
    // its share of the widest line, 1 + 50 % of 1) and draws its share of
    // the rectangle, in the middle of its 9-pixel line.
    EXPECT_EQ(Render(L"<hr width=50% color=red>", 0, 200).cx, 2 + 1);
    EXPECT_EQ(drawer->LineRecords().at(0).at(0).width, 1);
    EXPECT_EQ(canvas->at(0, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas->at(99, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas->at(100, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Render(L"<hr width=30>").cx, 30 + 1);

    // Two sizes on one line share the baseline (ascents 16 and 32).
    Render(L"a<font size=40px>b");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].y + 16, parts[1].y + 32);
    EXPECT_EQ(parts[1].y, 0);
    // A subscript (65 %: a 13-pixel cell, ascent 11) sits on the line's bottom edge (20).
    Render(L"a<sub>b</sub>");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].style.fontSize, 13);
    EXPECT_EQ(parts[1].y + 11, 20);

    // Overline: a pen of 1 pixel, 2 from weight 700 (the layer's wide pen
    // covers a row on either side), along the top of the text.
    // The second line's glyphs cover rows 24 to 35; column 12 is white above them.
    for (const auto& [text, thickness] :
         {std::pair<const wchar_t*, int>{L"x<br><font style=o>ab", 1}, {L"x<br><b><font style=o>ab", 2}}) {
        canvas->Fill(0xFFFFFFFF);
        Render(text);
        int dark = 0;
        for (int y = 14; y < 24; ++y)
            dark += (canvas->at(12, y) & 0xFFFFFF) == 0;
        EXPECT_EQ(dark > 1, thickness > 1) << WideToUtf8(text);

        EXPECT_EQ(canvas->at(12, 20) & 0xFFFFFF, 0u) << WideToUtf8(text);
    }

    // Text transforms.
    drawer->SetNamedStyle(L".up", L"text-transform: uppercase");
    drawer->SetNamedStyle(L".cap", L"text-transform: capitalize");
    Render(L"<span class=up>ab cd</span><span class=cap>eF gh</span>");
    EXPECT_EQ(Texts(), "AB CD|Ef Gh");
}

TEST_F(MarkupTest, PassesLeaveTheDcAsTheyFoundIt)
{
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tessel Box");
    HGDIOBJ previous = SelectObject(canvas->dc(), font);
    SetBkMode(canvas->dc(), OPAQUE);
    SetTextColor(canvas->dc(), RGB(1, 2, 3));
    SetBkColor(canvas->dc(), RGB(4, 5, 6));
    Render(L"<b>a</b><font color=red bkgnd=blue>b<hr><table border=1><tr><td>c</td></tr></table>");
    EXPECT_EQ(GetCurrentObject(canvas->dc(), OBJ_FONT), font);
    EXPECT_EQ(GetBkMode(canvas->dc()), OPAQUE);
    EXPECT_EQ(GetTextColor(canvas->dc()), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(canvas->dc()), RGB(4, 5, 6));
    SelectObject(canvas->dc(), previous);
    DeleteObject(font);
}
