/*
 * Checks text drawing and fonts against an 8-pixel test face in which the tested letters draw as
 * solid boxes, so every expected pixel position can be worked out by hand. Helpers build fonts,
 * read their metrics in a throwaway memory DC, and reduce a canvas to the bounding box of one
 * colour. That box is printed as text, so a failure shows the coordinates. TextCanvas gives each
 * test a white surface with the test font selected and a transparent background, and it restores
 * the DC's previous font before deleting its own. The later tests cover face aliases, fallback
 * widths, enumeration, huge heights and when glyphs are actually rendered.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "tessel/gdi.h"
#include "testing/canvas.h"
#include "win/font.h"
#include "win/userdraw.h"

namespace {

// A negative height asks for a character height and a positive one for a cell height (see
// MetricsComeFromTheHeight). Only weight, underline and face vary; every other attribute keeps the
// value passed here.
HFONT Font(int height, const wchar_t* face = L"Tessel Box", int weight = FW_NORMAL, bool underline = false)
{
    return CreateFontW(height, 0, 0, 0, weight, 0, underline, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

TEXTMETRICW MetricsOf(HFONT font)
{
    // A memory DC is enough to read metrics. The old object is selected back before DeleteDC so
    // the caller's font is not left selected in a deleted DC and can be deleted afterwards.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    SelectObject(dc, previous);
    DeleteDC(dc);
    return tm;
}

// The bounds of the pixels of the colour (empty when there are none).
RECT Ink(const Canvas& canvas, uint32_t color = 0)
{
    // Starts inverted (left at the width, right at 0) so the first matching pixel sets every edge.
    // Right and bottom are exclusive, so a single pixel at (3,5) gives (3,5)-(4,6).
    RECT r{canvas.width(), canvas.height(), 0, 0};
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if ((canvas.at(x, y) & 0xFFFFFF) == color) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    // Right stays 0 only when no pixel matched; that case returns {0,0,0,0} instead of the
    // inverted start.
    return r.right ? r : RECT{0, 0, 0, 0};
}

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A white canvas with black text in the 8-pixel test font.
class TextCanvas : public Canvas {
public:
    // -8 is a character height; the test face then gives a cell of 10, ascent 8, descent 2 and an
    // average width of 4.
    TextCanvas(int width, int height) : Canvas(width, height, 0xFFFFFF), font_(Font(-8))
    {
        previous_ = SelectObject(dc(), font_);
        // Transparent mode leaves the white background under each glyph cell, so Ink finds only
        // glyph pixels.
        SetBkMode(dc(), TRANSPARENT);
    }
    ~TextCanvas()
    {
        // The DC's original font goes back first because font_ must not be deleted while it is
        // selected.
        SelectObject(dc(), previous_);
        DeleteObject(font_);
    }

private:
    HFONT font_;
    HGDIOBJ previous_;
};

}  // namespace

TEST(TestFont, MetricsComeFromTheHeight)
{
    // Each row pairs a requested height with the expected metrics. -16 and 20 give the same font:
    // cell 20 = ascent 16 + descent 4, and internal leading 4 = 20 - 16. A cell of 13 splits into
    // 11 + 2 with leading 3.
    struct Case {
        int height;
        LONG cell, ascent, descent, leading, average;
    } cases[] = {
        {-16, 20, 16, 4, 4, 8},  // a character height
        {20, 20, 16, 4, 4, 8},   // a cell height
        {-8, 10, 8, 2, 2, 4},
        {13, 13, 11, 2, 3, 5},
    };
    for (const Case& c : cases) {
        HFONT font = Font(c.height);
        TEXTMETRICW tm = MetricsOf(font);
        EXPECT_EQ(tm.tmHeight, c.cell) << c.height;
        EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
        EXPECT_EQ(tm.tmDescent, c.descent) << c.height;
        EXPECT_EQ(tm.tmInternalLeading, c.leading) << c.height;
        EXPECT_EQ(tm.tmAveCharWidth, c.average) << c.height;
        DeleteObject(font);
    }
}

TEST(TestFont, BoxesOnTheBaselineAndTheBackgroundCell)
{
    TextCanvas canvas(20, 12);
    SIZE size;
    // Letters advance 4 and the blank advances 2, so "ab c" is 4+4+2+4 = 14 wide. cy is the
    // 10-pixel cell, not the 8-pixel character height.
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), L"ab c", 4, &size));
    EXPECT_EQ(size.cx, 4 + 4 + 2 + 4);
    EXPECT_EQ(size.cy, 10);
    ASSERT_TRUE(TextOutW(canvas.dc(), 1, 1, L"ab", 2));
    // Each row is 20 characters plus a newline, so 21*9 keeps the first nine rows. Text at y=1
    // puts the boxes on rows 3-8: two rows of leading below the cell top, ending just above the
    // baseline at 1+8. Each box is 3 wide, with one blank column before the next 4-pixel advance.
    EXPECT_EQ(canvas.Picture({{0, '#'}, {0xFFFFFF, '.'}}).substr(0, 21 * 9), "....................\n"
                                                                             "....................\n"
                                                                             "....................\n"
                                                                             ".###.###............\n"
                                                                             ".###.###............\n"
                                                                             ".###.###............\n"
                                                                             ".###.###............\n"
                                                                             ".###.###............\n"
                                                                             ".###.###............\n");

    // OPAQUE fills the cell with the background colour; underline draws below the baseline.
    canvas.Fill(0xFFFFFF);
    // Same size and face with underline on, swapped in for the TextCanvas font.
    HFONT underlined = Font(-8, L"Tessel Box", FW_NORMAL, true);
    HGDIOBJ previous = SelectObject(canvas.dc(), underlined);
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 255, 0));
    ASSERT_TRUE(TextOutW(canvas.dc(), 0, 0, L"a", 1));
    EXPECT_EQ(Text(Ink(canvas, 0x00FF00)), "(0,0)-(4,9)") << "the cell, 10 high, under the box and the underline";
    EXPECT_EQ(Text(Ink(canvas, 0)), "(0,2)-(4,10)") << "box rows 2-7, underline at 9";
    // The underlined font is deselected before it is deleted. The TextCanvas destructor then
    // restores the DC's original font.
    SelectObject(canvas.dc(), previous);
    DeleteObject(underlined);
}

TEST(TestFont, AlignmentMovesTheReferencePoint)
{
    TextCanvas canvas(20, 20);
    // TA_RIGHT makes x the right end of the advance and TA_BASELINE makes y the baseline. "ab"
    // therefore spans x 4-12, with boxes on columns 4-6 and 8-10 and rows 4-9 above baseline 10,
    // giving (4,4)-(11,10).
    SetTextAlign(canvas.dc(), TA_RIGHT | TA_BASELINE);
    ASSERT_TRUE(TextOutW(canvas.dc(), 12, 10, L"ab", 2));
    EXPECT_EQ(Text(Ink(canvas)), "(4,4)-(11,10)");
    EXPECT_EQ(GetTextAlign(canvas.dc()), static_cast<UINT>(TA_RIGHT | TA_BASELINE));
}

TEST(DrawText, Formats)
{
    // "ab" is 8 wide, so centring puts it at (40-8)/2 = 16 and right alignment at 32. The return
    // value here is the bottom of the drawn text: 10 per line, and 15 when vertically centred at
    // offset (20-10)/2 = 5. In the word-break case "aa bb cc dd" is 38 and fits in 40; adding "
    // ee" makes 48, so "ee" wraps.
    struct Case {
        const wchar_t* text;
        UINT format;
        int result;
        const char* ink;
    } cases[] = {
        {L"ab", DT_LEFT | DT_SINGLELINE, 10, "(0,2)-(7,8)"},
        {L"ab", DT_CENTER | DT_SINGLELINE, 10, "(16,2)-(23,8)"},
        {L"ab", DT_RIGHT | DT_SINGLELINE, 10, "(32,2)-(39,8)"},
        {L"ab", DT_VCENTER | DT_SINGLELINE, 15, "(0,7)-(7,13)"},
        {L"ab", DT_BOTTOM | DT_SINGLELINE, 20, "(0,12)-(7,18)"},
        {L"ab\r\ncd", DT_LEFT, 20, "(0,2)-(7,18)"},
        {L"ab\ncd", DT_SINGLELINE, 10, "(0,2)-(15,8)"},
        {L"aa bb cc dd ee", DT_WORDBREAK, 20, "(0,2)-(37,18)"},
        {L"abcdefghijk", DT_SINGLELINE | DT_END_ELLIPSIS, 10, "(0,2)-(39,8)"},
        {L"abcdefghijk", DT_SINGLELINE, 10, "(0,2)-(39,8)"},  // "k" lies beyond the rectangle
    };
    // With DT_SINGLELINE, "ab\ncd" ends its ink at 15, which means four boxes: the line feed adds
    // no width.
    for (const Case& c : cases) {
        TextCanvas canvas(48, 20);
        // The rectangle is 40 wide on a 48-wide canvas, so ink past x=40 would show unless it is
        // clipped at the rectangle.
        RECT rect{0, 0, 40, 20};
        EXPECT_EQ(DrawTextW(canvas.dc(), c.text, -1, &rect, c.format), c.result) << canvas.Picture({});
        EXPECT_EQ(Text(Ink(canvas)), c.ink) << std::string(c.text, c.text + wcslen(c.text));
    }
}

TEST(DrawText, MeasuringBreaksAndEllipses)
{
    // With DT_CALCRECT the 20-pixel width is the wrapping limit and the 0 bottom is replaced by
    // the needed height. "aa bb" (18) fits but "aa bb cc" (28) does not, giving two lines and a
    // bottom of 20. DT_EDITCONTROL splits the 40-wide word into 5 letters per line. "&File"
    // measures "File" (16). "A&&B" shows a single &, giving 12. "a\nbb\n" makes three lines, 30
    // high, widest 8.
    struct Case {
        const wchar_t* text;
        UINT format;
        LONG right, bottom;
    } cases[] = {
        {L"aa bb cc", DT_WORDBREAK, 18, 20},                     // "aa bb" | "cc"
        {L"abcdefghij", DT_WORDBREAK, 40, 10},                   // a word longer than the line stays whole
        {L"abcdefghij", DT_WORDBREAK | DT_EDITCONTROL, 20, 20},  // or breaks where the line is full
        {L"abcdefgh", DT_SINGLELINE | DT_END_ELLIPSIS, 20, 10},  // "ab..."
        {L"&File", DT_SINGLELINE, 16, 10},
        {L"&File", DT_SINGLELINE | DT_NOPREFIX, 20, 10},
        {L"A&&B", DT_SINGLELINE, 12, 10},
        {L"a\nbb\n", DT_LEFT, 8, 30},
    };
    for (const Case& c : cases) {
        // The canvas is tiny because nothing should be drawn; a right edge of 0 from Ink means no
        // black pixel was found.
        TextCanvas canvas(8, 8);
        RECT rect{0, 0, 20, 0};
        DrawTextW(canvas.dc(), c.text, -1, &rect, c.format | DT_CALCRECT);
        EXPECT_EQ(rect.right, c.right) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(rect.bottom, c.bottom) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(Ink(canvas).right, 0) << "measuring draws nothing";
    }
}

TEST(DrawText, PrefixesEditControlsAndClipping)
{
    TextCanvas canvas(40, 20);
    RECT two{0, 0, 40, 20};
    // "a&bc" draws "abc", 12 wide (ink right 11). The & underlines b on row 9, which pushes the
    // ink bottom from 8 to 10; the next two checks place that underline under b and not under a.
    DrawTextW(canvas.dc(), L"a&bc", -1, &two, DT_SINGLELINE);
    EXPECT_EQ(Text(Ink(canvas)), "(0,2)-(11,10)") << "the underline below b reaches row 9";
    EXPECT_EQ(canvas.at(4, 9) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.at(0, 9) & 0xFFFFFF, 0xFFFFFFu);
    canvas.Fill(0xFFFFFF);
    // DT_HIDEPREFIX still drops the & but draws no underline.
    DrawTextW(canvas.dc(), L"a&bc", -1, &two, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(Text(Ink(canvas)), "(0,2)-(11,8)");

    // An edit control shows no line the rectangle cuts.
    canvas.Fill(0xFFFFFF);
    // At 15 high, the first line (rows 0-9) fits and the second (rows 10-19) is cut.
    RECT short_{0, 0, 40, 15};
    DrawTextW(canvas.dc(), L"ab\ncd", -1, &short_, DT_EDITCONTROL);
    EXPECT_EQ(Text(Ink(canvas)), "(0,2)-(7,8)");
    canvas.Fill(0xFFFFFF);
    // Without DT_EDITCONTROL the cut second line is still drawn, clipped at the rectangle.
    DrawTextW(canvas.dc(), L"ab\ncd", -1, &short_, 0);
    EXPECT_EQ(Text(Ink(canvas)), "(0,2)-(7,15)") << "clipped at the rectangle's bottom";
    canvas.Fill(0xFFFFFF);
    RECT narrow{0, 0, 10, 20};
    // "abcd" is 16 wide in a 10-wide rectangle. DT_NOCLIP lets "d" draw at columns 12-14, so the
    // ink right edge is 15.
    DrawTextW(canvas.dc(), L"abcd", -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(Ink(canvas).right, 15);
}

TEST(Justification, SpreadsItsPixelsOverTheBlanks)
{
    TextCanvas canvas(40, 12);
    SIZE size;
    // Five extra pixels are spread over two break characters.
    ASSERT_TRUE(SetTextJustification(canvas.dc(), 5, 2));
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), L"a b c", 5, &size));
    // 4+2+4+2+4 for the glyphs plus the whole 5 extra pixels.
    EXPECT_EQ(size.cx, 4 + 2 + 4 + 2 + 4 + 5);
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), L"a b c", 5, &size));
    EXPECT_EQ(size.cx, 21) << "measuring uses nothing up";

    // The first blank gets 3, the second 2: b starts at 4 + 2 + 3.
    ASSERT_TRUE(TextOutW(canvas.dc(), 0, 0, L"a b", 3));
    // (9,4) is b's first column inside box rows 2-7; (8,4) is still the widened blank.
    EXPECT_EQ(canvas.at(9, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.at(8, 4) & 0xFFFFFF, 0xFFFFFFu);
    // Drawing "a b" used the first blank's 3 pixels, so 2 are still pending for the next blank
    // that is measured.
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), L"c d", 3, &size));
    EXPECT_EQ(size.cx, 10 + 2) << "the second blank's pixels are still pending";
    // Drawing a lone blank uses the remaining 2 pixels.
    ASSERT_TRUE(TextOutW(canvas.dc(), 0, 0, L" ", 1));
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), L"c d", 3, &size));
    EXPECT_EQ(size.cx, 10) << "used up";
    // Clears the justification so no extra pixels stay on the DC.
    SetTextJustification(canvas.dc(), 0, 0);
}

namespace {

// The width of the 52 letters in the face at 11 pixels (the dialogs' 8 points).
int LettersWidth(const wchar_t* face, int weight = FW_NORMAL)
{
    // The size starts zeroed, so a failed measurement returns 0.
    HFONT font = Font(-11, face, weight);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return size.cx;
}

}  // namespace

TEST(Faces, AliasesCaseAndTheTestSwitch)
{
    HFONT segoe = Font(-12, L"Segoe UI");
    TEXTMETRICW real = MetricsOf(segoe);
    EXPECT_EQ(real.tmPitchAndFamily & TMPF_TRUETYPE, TMPF_TRUETYPE);
    EXPECT_GT(real.tmInternalLeading, 0) << "a character height leaves room in the cell";
    // The dialog faces share one family, matched without case.
    for (const wchar_t* face : {L"segoe ui", L"MS Shell Dlg", L"ms sans serif", L"TAHOMA", L"Arial"}) {
        HFONT font = Font(-12, face);
        TEXTMETRICW tm = MetricsOf(font);
        EXPECT_EQ(tm.tmHeight, real.tmHeight) << std::string(face, face + wcslen(face));
        EXPECT_EQ(tm.tmAveCharWidth, real.tmAveCharWidth);
        EXPECT_EQ(LettersWidth(face), LettersWidth(L"Segoe UI"));
        DeleteObject(font);
    }
    HFONT cell = Font(20, L"Tahoma");
    EXPECT_EQ(MetricsOf(cell).tmHeight, 20) << "a positive height is the cell";
    DeleteObject(cell);
    // The test face also ignores case. -12 gives a cell of 15, the same 5/4 ratio as -8 giving 10.
    HFONT box = Font(-12, L"tessel BOX");
    EXPECT_EQ(MetricsOf(box).tmHeight, 15);
    DeleteObject(box);

    // While the switch is on, new fonts get the test face whatever face they ask for. A Segoe UI
    // font at -12 therefore has a cell of 15, while segoe, created earlier, keeps its face.
    tessel::platform::UseTestFontForAllFaces(true);
    HFONT mapped = Font(-12, L"Segoe UI");
    EXPECT_EQ(MetricsOf(mapped).tmHeight, 15);
    EXPECT_EQ(MetricsOf(segoe).tmHeight, real.tmHeight) << "fonts made before keep their face";
    // Switched off again so fonts created afterwards get their requested faces.
    tessel::platform::UseTestFontForAllFaces(false);
    DeleteObject(mapped);

    LOGFONTW logFont;
    // The stored LOGFONT keeps the face name and height as requested.
    ASSERT_EQ(GetObjectW(segoe, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
    EXPECT_EQ(std::wstring(logFont.lfFaceName), L"Segoe UI");
    EXPECT_EQ(logFont.lfHeight, -12);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, segoe);
    FONTSIGNATURE signature;
    // ANSI is reported even though DEFAULT_CHARSET was requested.
    EXPECT_EQ(GetTextCharsetInfo(dc, &signature, 0), ANSI_CHARSET);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(segoe);

    ASSERT_TRUE(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont));
    EXPECT_EQ(std::wstring(logFont.lfFaceName), L"MS Shell Dlg");
}

// The dialog faces have the installed family of nearest widths, not DejaVu
// Sans: DejaVu Sans (any other name) is wider, in regular and bold alike.
TEST(Faces, DialogFacesHaveAFamilyOfTheirWidthsAndOtherNamesAreDejaVuSans)
{
    // Two unknown names measure the same, so they fall back to one face. The dialog faces must be
    // narrower than that fallback, in bold too, and bold Tahoma must still be wider than regular
    // Tahoma.
    const int other = LettersWidth(L"No Such Face");
    EXPECT_EQ(LettersWidth(L"Another Unknown Face"), other);
    EXPECT_LT(LettersWidth(L"Segoe UI"), other);
    EXPECT_LT(LettersWidth(L"Tahoma"), other);
    EXPECT_LT(LettersWidth(L"Tahoma", FW_BOLD), LettersWidth(L"No Such Face", FW_BOLD));
    EXPECT_LT(LettersWidth(L"Tahoma"), LettersWidth(L"Tahoma", FW_BOLD));
}

TEST(Faces, EnumerationListsTheAliases)
{
    struct Seen {
        std::vector<std::wstring> faces;
        int stopAfter = 100;
    };
    // Keeps one face name per call and returns nonzero while fewer than stopAfter have been
    // collected. EnumFontFamiliesExW returns the last callback's value, or 1 when no callback ran.
    auto collect = [](const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data) -> int {
        auto* seen = reinterpret_cast<Seen*>(data);
        EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
        EXPECT_GT(metrics->tmHeight, 0);
        seen->faces.push_back(font->lfFaceName);
        return static_cast<int>(seen->faces.size()) < seen->stopAfter;
    };
    LOGFONTW request{};
    request.lfCharSet = DEFAULT_CHARSET;
    Seen all;
    // An empty face name lists every face once, in this order.
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &request, collect, reinterpret_cast<LPARAM>(&all), 0), 1);
    EXPECT_EQ(all.faces, (std::vector<std::wstring>{L"Segoe UI", L"MS Shell Dlg", L"MS Sans Serif", L"Tahoma", L"Arial",
                                                    L"Marlett"}));
    Seen one;
    // Lookup ignores case, but the reported name is "Tahoma" as registered.
    wcscpy(request.lfFaceName, L"tahoma");
    EnumFontFamiliesExW(nullptr, &request, collect, reinterpret_cast<LPARAM>(&one), 0);
    EXPECT_EQ(one.faces, (std::vector<std::wstring>{L"Tahoma"}));
    Seen none;
    wcscpy(request.lfFaceName, L"DejaVu Sans");
    // The fallback face is not enumerated: no callback runs and the call returns 1.
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &request, collect, reinterpret_cast<LPARAM>(&none), 0), 1);
    EXPECT_TRUE(none.faces.empty());
    Seen stopped;
    stopped.stopAfter = 2;
    // Clearing the name lists every face again. The second callback returns 0 because 2 < 2 fails,
    // so enumeration stops and returns 0.
    request.lfFaceName[0] = 0;
    EXPECT_EQ(EnumFontFamiliesExW(nullptr, &request, collect, reinterpret_cast<LPARAM>(&stopped), 0), 0);
    EXPECT_EQ(stopped.faces.size(), 2u);
}

TEST(Faces, CellsTallerThanAScreenAreClampedAndMeasuringRendersNoGlyph)
{
    // A cell never exceeds 2160 pixels, the height of a 4K screen; the font
    // keeps the height it was asked for.
    constexpr LONG kMaxCell = 2160;
    // ±43691 and the int extremes are far over the limit. A character height of 2159 needs a
    // larger cell (about 2699 at the test face's 5/4 ratio), and 2161 is a cell just over the
    // limit. Every cell must land between 1944 (2160*9/10) and 2160.
    const int heights[] = {-43691, 43691, INT_MIN, INT_MAX, -(kMaxCell - 1), kMaxCell + 1};
    for (const wchar_t* face : {L"Segoe UI", L"Tessel Box", L"Marlett"}) {
        for (int height : heights) {
            SCOPED_TRACE(std::string(face, face + wcslen(face)) + " " + std::to_string(height));
            HFONT font = Font(height, face);
            TEXTMETRICW tm = MetricsOf(font);
            EXPECT_LE(tm.tmHeight, kMaxCell);
            EXPECT_GE(tm.tmHeight, kMaxCell * 9 / 10) << "a huge request still gives a huge face";
            EXPECT_GT(tm.tmAveCharWidth, 0);
            LOGFONTW logFont{};
            ASSERT_EQ(GetObjectW(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
            // Only the metrics are clamped; the LOGFONT keeps the height as asked.
            EXPECT_EQ(logFont.lfHeight, height);
            DeleteObject(font);
        }
    }
    HFONT cell = Font(kMaxCell, L"Arial");
    EXPECT_EQ(MetricsOf(cell).tmHeight, kMaxCell) << "the largest cell as asked";
    DeleteObject(cell);

    // The dialog manager's measure of a huge face: advances without a glyph image.
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The counter is a snapshot taken before measuring. Measuring a huge face must compute the
    // extent from advances without rendering a single glyph.
    const size_t rendered = tessel::platform::RenderedGlyphCount();
    HFONT huge = Font(-43691, L"Segoe UI");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, huge);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, kLetters, 52, &size));
    // More than 100 pixels per letter on average.
    EXPECT_GT(size.cx, 52 * 100);
    EXPECT_LE(size.cy, kMaxCell);
    EXPECT_EQ(tessel::platform::RenderedGlyphCount(), rendered);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(huge);

    // Drawing renders the glyphs, and their advances are the measured ones.
    HFONT small = Font(-17, L"Segoe UI");
    // A plain canvas with the default background mode; only glyph counts and widths are checked
    // here.
    Canvas canvas(200, 40, 0xFFFFFF);
    previous = SelectObject(canvas.dc(), small);
    SIZE measured{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), L"Wg&", 3, &measured));
    EXPECT_EQ(tessel::platform::RenderedGlyphCount(), rendered);
    TextOutW(canvas.dc(), 5, 5, L"Wg&", 3);
    // Drawing renders at least one glyph per character.
    EXPECT_GE(tessel::platform::RenderedGlyphCount(), rendered + 3);
    SIZE again{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), L"Wg&", 3, &again));
    // Rendering the glyphs leaves the measured advance unchanged.
    EXPECT_EQ(again.cx, measured.cx);
    SelectObject(canvas.dc(), previous);
    DeleteObject(small);
}
