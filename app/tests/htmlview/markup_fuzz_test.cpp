// A fuzz run of the markup drawer's measuring and drawing passes: texts made
// from a grammar of the markup language (tags, attributes, entities,
// tables, spans, escapes) with numbers from the edges of their ranges, a
// fixed number of them from a fixed seed, so that every run checks the same
// texts. Each text must measure and draw without a sanitizer report, inside
// the drawer's bounds, and measure the same twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/htmlview/MarkupInternal.h"
#include "support/markup_fixture.h"
#include "win/wtext.h"

using tessel::platform::WideToUtf8;

namespace {

// Builds random markup from one mt19937, so the texts depend only on the seed and on the order of
// the calls into it. Piece recurses through fonts, styles, spans, links and table cells, each one
// level deeper. Above depth 3 it chooses only kinds that do not recurse, so the call depth stays
// small while the text itself can still nest deeply.
class MarkupGrammar {
public:
    explicit MarkupGrammar(unsigned seed) : random_(seed) {}

    std::wstring Text()
    {
        std::wstring text;
        // Each text has 1 to 24 top-level pieces, and each piece starts at depth 0.
        const int pieces = Pick(1, 24);
        for (int i = 0; i < pieces; ++i)
            Piece(text, 0);
        return text;
    }

private:
    // Both bounds are inclusive. A new distribution is made on each call, but every call draws
    // from the same random_ stream.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // N is deduced from the array, so adding entries to a table needs no other change.
    template <class T, size_t N> const T& Any(const T (&items)[N]) { return items[Pick(0, static_cast<int>(N) - 1)]; }

    std::wstring Number()
    {
        // The values sit at and past the limits of int, and include signed, hex and leading-zero
        // forms, an empty value, a non-number and one too long for 64 bits. Together they exercise
        // every number reader the attributes reach.
        static const wchar_t* const kNumbers[] = {
            L"0",          L"1",          L"2",          L"7",
            L"12",         L"50",         L"100",        L"999",
            L"30000",      L"65535",      L"999999999",  L"2147483647",
            L"2147483648", L"4294967295", L"-1",         L"-2147483648",
            L"+5",         L"0x7fffffff", L"0xffffffff", L"0x00ff00",
            L"017",        L"",           L"abc",        L"99999999999999999999",
        };
        // The empty unit appears three times among twelve entries, so one number in four comes out
        // bare.
        static const wchar_t* const kUnits[] = {L"",   L"",   L"",   L"px", L"em", L"ex",
                                                L"in", L"cm", L"mm", L"pt", L"pc", L"%"};
        return std::wstring(Any(kNumbers)) + Any(kUnits);
    }

    std::wstring Color()
    {
        // Named, hex and plain-number colours, mixed with malformed ones: a short hex, a value too
        // wide, an empty string and non-hex digits.
        static const wchar_t* const kColors[] = {L"red", L"#ff9900", L"#12345",     L"255",    L"0xffffffffff",
                                                 L"",    L"Red",     L"buttonface", L"#gggggg"};
        return Any(kColors);
    }

    std::wstring Value()
    {
        // Results 0 and 1 each come up one time in six, giving a colour or a quoted pair of
        // numbers. Results 2 to 5, four times in six, give a single number.
        switch (Pick(0, 5)) {
        case 0:
            return Color();
        case 1:
            return L"\"" + Number() + L" " + Number() + L"\"";
        default:
            return Number();
        }
    }

    // Adds 0 to 4 attributes, with names drawn with replacement, so one attribute can appear twice
    // in a tag. The empty-list check keeps Pick's upper bound from becoming -1.
    std::wstring Attributes(std::initializer_list<const wchar_t*> names)
    {
        std::wstring text;
        const int count = Pick(0, 4);
        std::vector<const wchar_t*> list(names);
        for (int i = 0; i < count && !list.empty(); ++i)
            text += std::wstring(L" ") + list[static_cast<size_t>(Pick(0, static_cast<int>(list.size()) - 1))] + L"=" +
                    Value();
        return text;
    }

    void Words(std::wstring& text)
    {
        // Besides plain words, the table holds runs of blanks, unterminated "<" tags, known and
        // unknown entities, three kinds of line break and non-ASCII characters.
        static const wchar_t* const kWords[] = {L"a",    L"bb ",   L"Welcome ", L"x-y",         L"end.", L"  ",
                                                L"<<",   L"&amp;", L"&lt;",     L"&nbsp;",      L"\n",   L"\t",
                                                L"\r\n", L"<",     L"&bogus;",  L"\u00e9\u4e2d"};
        const int count = Pick(1, 6);
        for (int i = 0; i < count; ++i)
            text += Any(kWords);
    }

    // Builds 0 to 4 rows of 0 to 4 cells, so tables with no rows or no cells occur. Each closing
    // tag is left out one time in ten, which tests unclosed cells, rows and tables.
    void Table(std::wstring& text, int depth)
    {
        text += L"<table" +
                Attributes({L"border", L"cellpadding", L"cellspacing", L"width", L"bgcolor", L"bgeffect",
                            L"borderstyle", L"align", L"background"}) +
                L">";
        const int rows = Pick(0, 4);
        for (int r = 0; r < rows; ++r) {
            text += L"<tr" + Attributes({L"valign", L"bgcolor", L"height"}) + L">";
            const int cells = Pick(0, 4);
            for (int c = 0; c < cells; ++c) {
                text += L"<td" +
                        Attributes({L"colspan", L"rowspan", L"width", L"height", L"border", L"bgeffect", L"bgcolor",
                                    L"valign", L"align", L"bordercolor"}) +
                        L">";
                // A cell's content is one level deeper, so tables inside cells stop at the same
                // depth limit as every other recursion.
                Piece(text, depth + 1);
                if (Pick(0, 9) != 0)
                    text += L"</td>";
            }
            if (Pick(0, 9) != 0)
                text += L"</tr>";
        }
        if (Pick(0, 9) != 0)
            text += L"</table>";
    }

    void Piece(std::wstring& text, int depth)
    {
        // At depth 4 or more only kinds 0 to 2 can come up, and none of them recurses, so the
        // recursion ends there. At depth 3 or less, the default branch takes kinds 9 to 12, so a
        // table comes up 4 times in 13.
        const int kind = depth > 3 ? Pick(0, 2) : Pick(0, 12);
        switch (kind) {
        case 0:
        case 1:
            Words(text);
            break;
        case 2:
            // A break or tab stop with a count drawn from the edge-case numbers.
            text += Pick(0, 1) ? L"<br=" + Number() + L">" : L"<t=" + Number() + L">";
            break;
        case 3:
            text += L"<font" + Attributes({L"size", L"color", L"face", L"weight", L"style", L"bkgnd"}) + L">";
            Piece(text, depth + 1);
            if (Pick(0, 3) != 0)
                text += L"</font>";
            break;
        case 4:
            text += L"<hr" + Attributes({L"width", L"size", L"color"}) + L">";
            break;
        case 5: {
            static const wchar_t* const kStyled[] = {L"b",      L"i",     L"u",       L"s",   L"h1",     L"h6",
                                                     L"big",    L"small", L"sub",     L"sup", L"code",   L"pre",
                                                     L"center", L"right", L"justify", L"top", L"bottom", L"vcenter"};
            const std::wstring name = Any(kStyled);
            // One time in six the opening tag is repeated 1 to 400 times, but at most one closing
            // tag follows. This drives style nesting far past what the recursion builds.
            const int times = Pick(0, 5) == 0 ? Pick(1, 400) : 1;
            for (int i = 0; i < times; ++i)
                text += L"<" + name + L">";
            Piece(text, depth + 1);
            if (Pick(0, 3) != 0)
                text += L"</" + name + L">";
            break;
        }
        case 6:
            // Class "up" matches the named style set in the test; "nothing" matches no rule.
            text += L"<span class=" + std::wstring(Pick(0, 1) ? L"up" : L"nothing") + L">";
            Piece(text, depth + 1);
            text += L"</span>";
            break;
        case 7:
            text += L"<a" + Attributes({L"href", L"msg"}) + L">";
            Piece(text, depth + 1);
            text += L"</a>";
            break;
        case 8: {
            static const wchar_t* const kImages[] = {L"bmp", L"icon", L"ilst"};
            text += std::wstring(L"<") + Any(kImages) +
                    Attributes({L"iddll", L"idres", L"index", L"width", L"height", L"cx", L"cy", L"speed", L"style",
                                L"mask", L"handle"}) +
                    L">";
            break;
        }
        default:
            Table(text, depth);
            break;
        }
    }

    std::mt19937 random_;
};

// The upper bound for a measured size: kMaxCoordinate plus one, the same bound the hostile tests
// use.
constexpr long long kFuzzMost = markup::kMaxCoordinate + 1;

}  // namespace

TEST_F(MarkupTest, FuzzMeasureAndRenderGrammarTexts)
{
    GalleryPictures pictures;
    drawer->SetResourceModule(pictures.module());
    // The rule carries extreme values, so every "<span class=up>" the grammar makes also passes
    // them through the style sheet.
    drawer->SetNamedStyle(L".up", L"text-transform: uppercase; font-size: 999999999%; margin: 2147483647px");
    // A fixed seed gives every run the same 200 texts, so a failure can be reproduced from its
    // input number.
    MarkupGrammar grammar(20261213);
    const int kInputs = 200;
    for (int input = 0; input < kInputs; ++input) {
        const std::wstring text = grammar.Text();
        SCOPED_TRACE(::testing::Message() << "input " << input << ": " << WideToUtf8(text));
        // The wrap width cycles 0, 1, 137, 400 with input % 4. For example, input 6 gives 6 % 4 =
        // 2 and a wrap width of 137.
        const int wrap = input % 4 == 0 ? 0 : input % 4 == 1 ? 1 : input % 4 == 2 ? 137 : 400;
        // Every seventh input draws disabled (input % 7 == 0), starting with input 0.
        drawer->SetEnabled(input % 7 != 0);
        // Clearing the parts here means the check after drawing sees only parts from this input.
        parts.clear();
        drawer->SetWrapWidth(wrap);
        const SIZE size = drawer->MeasureMarkup(canvas->dc(), text);
        ASSERT_GE(size.cx, 0);
        ASSERT_LE(size.cx, kFuzzMost);
        ASSERT_GE(size.cy, 0);
        ASSERT_LE(size.cy, kFuzzMost);
        // RenderMarkup takes no text, so it draws the layout the measuring call just built.
        drawer->RenderMarkup(canvas->dc(), RECT{0, 0, 400, 300});
        // A part lies at most a few lines past the saturated layout.
        for (const MarkupTextPart& part : parts) {
            ASSERT_LE(std::abs(static_cast<long long>(part.x)), 2 * markup::kMaxCoordinate);
            ASSERT_LE(std::abs(static_cast<long long>(part.y)), 2 * markup::kMaxCoordinate);
        }
        // Measuring the same text a second time must give the same size. A difference would mean
        // the drawing pass or the first measure left state that changes the layout.
        const SIZE again = drawer->MeasureMarkup(canvas->dc(), text);
        ASSERT_EQ(again.cx, size.cx);
        ASSERT_EQ(again.cy, size.cy);
    }
}
