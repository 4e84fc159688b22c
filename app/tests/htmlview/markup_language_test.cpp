/*
 * Checks how the markup drawer turns marked-up text into styled runs: entity and line-end
 * preparation, tag splitting, the nesting of bold and italic, colour and length parsing, style
 * sheets and the properties read from style text. Each test either calls a drawer method such as
 * PrepareText, ParseColor or WidthFromStyleText directly, or uses the fixture's Render. Render
 * fills parts with one record per drawn run, and Texts joins their texts with "|". Title point
 * mode is switched off again at the end of the test that turns it on.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/markup_fixture.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

using tessel::platform::WideToUtf8;

// PrepareText replaces entities and line ends before any tag is read. A "<" that comes from an
// entity is written as the escape "<<", which later renders as a plain "<". An unknown name such
// as "&foo;" is kept as written, "&nbsp;" becomes a blank, CR LF becomes "<br>" and a tab becomes
// "<t>".
TEST_F(MarkupTest, EntitiesAndLineEnds)
{
    const struct {
        const wchar_t* text;
        const wchar_t* prepared;
    } cases[] = {
        {L"&amp;lt;", L"<<"},  // a replacement forms an entity of a later name
        {L"&amp;gt;", L">"},
        {L"&LT; &Amp;", L"&LT; &Amp;"},  // names are case-sensitive
        {L"&foo; &nbsp;&quot;", L"&foo;  \""},
        {L"&bull;&copy;&euro;&iquest;&para;&pound;&reg;&trade;", L"\u2022\u00A9\u20AC\u00BF\u00B6\u00A3\u00AE\u2122"},
        {L"a\r\nb\tc", L"a<br>b<t>c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideToUtf8(drawer->PrepareText(c.text)), WideToUtf8(c.prepared)) << WideToUtf8(c.text);
    // With newline tags off, CR, LF and tab are dropped instead of becoming tags, and the setting
    // stays off for the rest of this test.
    drawer->SetNewlineTags(false);
    EXPECT_EQ(WideToUtf8(drawer->PrepareText(L"a\r\nb\tc")), "abc");
}

// Each expected string lists the runs joined by "|". In "a < b >c", " b " between "<" and ">" is
// read as a tag, which vanishes and splits the text into "a " and "c". A trailing "a<" has no tag
// after it and stays literal.
TEST_F(MarkupTest, RunsAndTags)
{
    const struct {
        const wchar_t* text;
        const char* parts;
    } cases[] = {
        {L"a << b", "a < b"}, {L"&lt;b>", "<b>"}, {L"a < b >c", "a |c"},  // a lone "<" with a later ">" starts a tag
        {L"x<y", "xy"},                                                   // a "<" without a ">" is dropped
        {L"<>z", "z"},        {L"a<", "a<"},      {L"<B>x</B>", "x"},     // unknown tags are ignored
        {L"<b=1>x", "x"},
    };
    for (const auto& c : cases) {
        Render(c.text);
        EXPECT_EQ(Texts(), c.parts) << WideToUtf8(c.text);
    }
}

// The weight starts at 400: one <b> makes it 800, a second makes it 900. A nested <i> turns italic
// off for its contents. A closing tag pops only when it matches the top of the stack. In "<font
// style=...>", "b" sets 700, "-b" removes it and "+iu" adds italic and underline.
TEST_F(MarkupTest, StyleStack)
{
    const struct {
        const wchar_t* text;
        std::vector<int> weights, italics;
    } cases[] = {
        {L"<B>x", {400}, {0}},
        {L"<b>x</b>y", {800, 400}, {0, 0}},
        {L"<b><b>x", {900}, {0}},
        {L"<i>a<i>b</i>c</i>d", {400, 400, 400, 400}, {1, 0, 1, 0}},
        {L"<b>x</i>y</b>z", {800, 800, 400}, {0, 0, 0}},  // "</i>" does not match the top
        {L"<font style=b>a<font style=-b+iu>b", {700, 400}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        Render(c.text);
        ASSERT_EQ(parts.size(), c.weights.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].style.fontWeight, c.weights[i]) << i;
            EXPECT_EQ(parts[i].style.italic, c.italics[i]) << i;
        }
    }
    // Underline is checked in a render of its own, because the loop above compares only weight and
    // italic.
    Render(L"<font style=-b+iu>b");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].style.underline, 1);
}

// ParseColor returns the fallback it is given whenever a value isn't understood. A "#" value needs
// exactly six hex digits. A bare number is taken as the COLORREF value itself, with C prefixes:
// "0xFF" is 255, pure red, and "010" is octal 8. Names are matched exactly against a fixed list,
// so "lightgrey" is known but not "lightgray", "Red" or "rebeccapurple".
TEST_F(MarkupTest, Colours)
{
    const COLORREF kept = RGB(1, 2, 3);
    const struct {
        const wchar_t* value;
        COLORREF expected;
    } cases[] = {
        {L"#FF8000", RGB(255, 128, 0)},
        {L"#12345", kept},
        {L"#12345G", kept},
        {L"255", RGB(255, 0, 0)},
        {L"0xFF", RGB(255, 0, 0)},
        {L"010", 8},
        {L"red", RGB(255, 0, 0)},
        {L"Red", kept},  // names are case-sensitive in tags
        {L"lightgrey", RGB(211, 211, 211)},
        {L"lightgray", kept},
        {L"", kept},
        {L"rebeccapurple", kept},
        {L"yellowgreen", RGB(154, 205, 50)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawer->ParseColor(c.value, kept), c.expected) << WideToUtf8(c.value);
    // A system colour name is answered from GetSysColor at call time.
    EXPECT_EQ(drawer->ParseColor(L"buttonface", kept), GetSysColor(COLOR_BTNFACE));
    // While the drawer is disabled, a named colour comes back as the greyed colour instead.
    drawer->SetGreyedColor(RGB(9, 9, 9));
    drawer->SetEnabled(false);
    EXPECT_EQ(drawer->ParseColor(L"red", kept), RGB(9, 9, 9));

    // In a rule the name is lower-cased first.
    drawer->SetEnabled(true);
    // An h1 rule is appended to the fixture sheet. The font tag's "Red" fails and leaves black
    // text, while the rule's "Red" gives red.
    drawer->SetStyleSheet((std::wstring(kSheet) + L"h1 {color:Red}").c_str());
    Render(L"<font color=Red>a</font><h1>b");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].style.textColor, RGB(0, 0, 0));
    EXPECT_EQ(parts[1].style.textColor, RGB(255, 0, 0));
}

// The default size here is 20 pixels, so an empty or unreadable value gives 20, and 150%, 2em and
// 2ex give 30, 40 and 40. Units convert at 96 per inch and truncate: 2cm is 75.6 so 75, 10mm is
// 37.8 so 37, 12pt is 16, 2pc is 32. A sign is dropped, so both +5px and -5px give 5. Bare 1 to 7
// are size steps (3 is 12, 7 is 36), while 20 and 0x10 are pixels.
TEST_F(MarkupTest, LengthsAndSizes)
{
    const struct {
        const wchar_t* size;
        int expected;
    } cases[] = {
        {L"12px", 12}, {L"1in", 96}, {L"2cm", 75}, {L"10mm", 37}, {L"12pt", 16}, {L"2pc", 32},
        {L"+5px", 5},  {L"-5px", 5}, {L"3", 12},   {L"7", 36},    {L"20", 20},   {L"0x10", 16},
        {L"150%", 30}, {L"2em", 40}, {L"2ex", 40}, {L"many", 20}, {L"", 20},
    };
    for (const auto& c : cases) {
        Render(std::wstring(L"<font size=") + c.size + L">x");
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].style.fontSize, c.expected) << WideToUtf8(c.size);
    }
    // "size" of a rule is no font size: 3 is a thickness of 3, and the line
    // is at least thickness + 8 high.
    EXPECT_EQ(Render(L"<hr size=3>").cy, 11 + 1);
    EXPECT_EQ(Render(L"<hr size=4>").cy, 12 + 1);

    // In title point mode, "12pt" and the bare 20 both become -24, while a size step and a pixel
    // size stay as they were.
    SetTitlePointMode(true);
    for (const auto& c : {std::pair<const wchar_t*, int>{L"12pt", -24}, {L"20", -24}, {L"3", 12}, {L"12px", 12}}) {
        Render(std::wstring(L"<font size=") + c.first + L">x");
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].style.fontSize, c.second) << WideToUtf8(c.first);
    }
    // Switched off so that later tests measure in pixels.
    SetTitlePointMode(false);
}

// Rules are stored under lower-cased selectors and looked up in any case. The body between the
// braces is kept as written. A rule without "{" is skipped without swallowing the next one, and a
// later rule with the same selector replaces the earlier one.
TEST_F(MarkupTest, StyleSheets)
{
    drawer->SetStyleSheet(L"H1{color:red} h2 color:blue} h3 {x}");
    EXPECT_EQ(WideToUtf8(drawer->GetNamedStyle(L"h1")), "color:red");
    EXPECT_EQ(drawer->GetNamedStyle(L"h2"), nullptr);  // no "{": not stored
    EXPECT_EQ(WideToUtf8(drawer->GetNamedStyle(L"h3")), "x");
    drawer->SetStyleSheet(L"p {color:red}\np {color:blue}");
    EXPECT_EQ(WideToUtf8(drawer->GetNamedStyle(L"P")), "color:blue");
    drawer->SetNamedStyle(L"Q", L"font-size: 9px");
    EXPECT_EQ(WideToUtf8(drawer->GetNamedStyle(L"q")), "font-size: 9px");
    drawer->RemoveNamedStyle(L"q");
    EXPECT_EQ(drawer->GetNamedStyle(L"q"), nullptr);

    const std::wstring sheet = L"body {font-size: 10pt; color:black; font-family:Segoe UI}\r\n"
                               L"p {font-size: 10pt; color:black; font-family:Segoe UI; font-weight:bold}\r\n"
                               L"h1 {font-size: 14pt; color:black; font-family:Segoe UI; font-weight:bold}\r\n"
                               L"h2 {font-size: 13pt; color:#ff9900; font-family:Segoe UI; font-weight:bold}\r\n"
                               L"h3 {font-size: 12pt; color:#ff9900; font-family:Segoe UI; font-weight:bold}\r\n"
                               L"h4 {font-size: 10pt; color:black; font-family:Segoe UI; font-weight:bold}\r\n"
                               L"h5 {font-size: 9pt; color:#ff9900; font-family:Segoe UI; font-weight:bold}\r\n"
                               L"h6 {font-size: 65%; color:#626262; font-family:Segoe UI; font-weight:normal}\r\n"
                               L"pre {font-size: 9pt; font-family:\"Segoe UI\"; background-color:#fbedbb}\r\n"
                               L"code {color:#990000; font-family:Segoe UI}\r\n"
                               L"a:link {text-decoration:none; color:blue}\r\n"
                               L"a:hover {text-decoration:underline; color:blue}\r\n"
                               L"sub {font-size:65%; vertical-align:bottom}\r\n"
                               L"sup {font-size:65%; vertical-align:top}\r\n"
                               L"big {font-size:125%}\r\n"
                               L"small {font-size:75%}\r\n"
                               L".cpp-comment {color:green; font-style:italic}\r\n";
    // SetStyleSheet(nullptr) installs this default sheet, and GetStyleSheet then returns it
    // character for character, CR LF included.
    EXPECT_EQ(WideToUtf8(CMarkupDrawer::DefaultStyleSheet()), WideToUtf8(sheet));
    drawer->SetStyleSheet(nullptr);
    EXPECT_EQ(WideToUtf8(drawer->GetStyleSheet()), WideToUtf8(sheet));
    EXPECT_EQ(WideToUtf8(drawer->GetNamedStyle(L"pre")),
              "font-size: 9pt; font-family:\"Segoe UI\"; background-color:#fbedbb");
    EXPECT_EQ(WideToUtf8(drawer->GetNamedStyle(L".cpp-comment")), "color:green; font-style:italic");
}

// Property names match in any case, and unknown properties are ignored. 150% of the style's
// starting size gives 24, "oblique" counts as italic, "bolder" gives 900, and "border-color" sets
// both the light and the dark border colour.
TEST_F(MarkupTest, StyleProperties)
{
    MarkupStyle style;
    drawer->ApplyStyleText(L"Font-Size: 150%; font-family:\"Tessel Box\"; font-style: oblique; font-weight: bolder; "
                           L"text-align: right; text-transform: capitalize; color: #102030; "
                           L"background-color: lime; text-decoration: underline, overline; vertical-align: middle; "
                           L"border-color: red; border-style: dotted; margin: 5px; padding: 7px; unknown: 1",
                           style);
    EXPECT_EQ(style.fontSize, 24);
    EXPECT_EQ(WideToUtf8(style.fontFace), "tessel box");  // the body is lower-cased
    EXPECT_EQ(style.italic, 1);
    EXPECT_EQ(style.fontWeight, 900);
    EXPECT_EQ(style.hAlign, kMarkupRight);
    EXPECT_EQ(style.textTransform, kMarkupCapitalize);
    EXPECT_EQ(style.textColor, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(style.backMode, kMarkupBackOpaque);
    EXPECT_EQ(style.backColor, RGB(0, 255, 0));
    EXPECT_EQ(style.underline, 1);
    EXPECT_EQ(style.overline, 1);
    EXPECT_EQ(style.vAlign, kMarkupMiddle);
    EXPECT_EQ(style.borderLight, RGB(255, 0, 0));
    EXPECT_EQ(style.borderDark, RGB(255, 0, 0));
    EXPECT_EQ(style.borderStyle, kLineDot);
    EXPECT_EQ(style.borderWidth, 1);  // a style without a width has width 1
    EXPECT_EQ(style.cellPadding, 5);  // "margin"
    EXPECT_EQ(style.cellSpacing, 7);  // "padding"

    // A border width of 0 turns the border style off, "none" clears all three decorations, and
    // "transparent" switches the back mode.
    drawer->ApplyStyleText(L"border-width: 0; text-decoration: none; background-color: transparent", style);
    EXPECT_EQ(style.borderStyle, kLineNone);
    EXPECT_EQ(style.underline + style.overline + style.strikeOut, 0);
    EXPECT_EQ(style.backMode, kMarkupBackTransparent);
    // A "size" property brings the border back as a solid line.
    drawer->ApplyStyleText(L"size: 4px", style);
    EXPECT_EQ(style.borderStyle, kLineSolid);
    // The keyword "thick" becomes a width of 5.
    drawer->ApplyStyleText(L"border-width: thick", style);
    EXPECT_EQ(style.borderWidth, 5);

    // Each row gives the style text, the current width, the reference width, the scale flag and
    // the expected result. Without any width attribute the current width comes back unchanged
    // (300). The attribute name matches in any case and may be quoted: 50% of the current 300
    // gives 150.
    const struct {
        const wchar_t* text;
        int current, reference;
        bool scale;
        int expected;
    } widths[] = {
        {L"height=5 width=200", 0, 100, false, 200}, {L"WIDTH=\"50%\"", 300, 100, false, 150},
        {L"width=50%", 300, 100, true, 200},         {L"width=150%", 300, 100, true, 150},
        {L"width=150%", 300, 100, false, 300},       {L"width=20 width=500", 0, 100, false, 100},
        {L"nothing", 300, 100, false, 300},          {L"width", 50, 100, false, 100},
    };
    for (const auto& w : widths)
        EXPECT_EQ(drawer->WidthFromStyleText(w.text, w.current, w.reference, w.scale), w.expected)
            << WideToUtf8(w.text);
}
