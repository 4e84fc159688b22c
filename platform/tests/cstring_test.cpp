// CString: searches, pieces, trimming, editing, tokens, buffers and Format
// with the original's wide printf conventions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <map>

#include "win/codepage.h"
#include "win/cstring.h"
#include "win/wtext.h"

namespace {

// Converts the CString's exact length of wide text to UTF-8 for gtest failure messages, so a
// failing Format case prints what it actually produced.
std::string Show(const CString& text)
{
    return tessel::platform::WideToUtf8(std::wstring_view(text.GetString(), text.GetLength()));
}

TEST(CString, Searches)
{
    const CString text(L"a,b;;c,d");
    // Each case is evaluated when the array is built; the loop below only compares, and its index
    // names the case that failed.
    const struct {
        int got;
        int expected;
    } cases[] = {
        {text.Find(L','), 1},         {text.Find(L',', 2), 6},
        {text.Find(L',', 7), -1},     {text.Find(L'a', 8), -1},  // at the end
        {text.Find(L'a', -1), -1},                               // negative start
        {text.Find(L";;"), 3},        {text.Find(L";;", 4), -1},
        {text.Find(L"", 8), 8},  // an empty text is found where the search starts
        {text.Find(L"x", 9), -1},     {text.ReverseFind(L','), 6},
        {text.ReverseFind(L'x'), -1}, {text.FindOneOf(L";d"), 3},
        {text.FindOneOf(L"xyz"), -1}, {CString().Find(L'a'), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

// Start and count are clamped to the text, so out-of-range arguments give a shorter or empty
// result. For example, Mid(-3, 2) starts at 0 and gives "fi", and Mid(6, 10) stops at the end with
// "re".
TEST(CString, PiecesClampToTheText)
{
    const CString text(L"firmware");
    const struct {
        CString got;
        const wchar_t* expected;
    } cases[] = {
        {text.Mid(4), L"ware"},
        {text.Mid(4, 2), L"wa"},
        {text.Mid(-3, 2), L"fi"},
        {text.Mid(6, 10), L"re"},
        {text.Mid(9), L""},
        {text.Mid(2, -1), L""},
        {text.Left(4), L"firm"},
        {text.Left(20), L"firmware"},
        {text.Left(-1), L""},
        {text.Right(4), L"ware"},
        {text.Right(20), L"firmware"},
        {text.Right(-2), L""},
        {text.SpanIncluding(L"firm"), L"firm"},
        {text.SpanExcluding(L"aw"), L"firm"},
        {text.SpanIncluding(L"x"), L""},
        {text.SpanExcluding(L"x"), L"firmware"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_STREQ(cases[i].got, cases[i].expected) << "case " << i;
}

TEST(CString, TrimmingAndEditing)
{
    // The surrounding whitespace includes tab, carriage return and line feed, and all of them are
    // trimmed. The double space inside the text is kept.
    CString text(L" \t Model  Series \r\n");
    EXPECT_STREQ(CString(text).TrimLeft(), L"Model  Series \r\n");
    EXPECT_STREQ(CString(text).TrimRight(), L" \t Model  Series");
    EXPECT_STREQ(text.Trim(), L"Model  Series");
    EXPECT_STREQ(CString(L"xxabxx").Trim(L'x'), L"ab");
    EXPECT_STREQ(CString(L"[{ab}]").Trim(L"[]{}"), L"ab");
    EXPECT_STREQ(CString(L"..a.").TrimLeft(L'.'), L"a.");
    EXPECT_STREQ(CString(L"....").Trim(L'.'), L"");

    CString edit(L"USB001");
    // Replace returns how many replacements it made. An empty search text matches nothing and
    // returns 0.
    EXPECT_EQ(edit.Replace(L'0', L'o'), 2);
    EXPECT_STREQ(edit, L"USBoo1");
    EXPECT_EQ(edit.Replace(L"oo", L"0"), 1);
    EXPECT_STREQ(edit, L"USB01");
    EXPECT_EQ(edit.Replace(L"", L"x"), 0);
    EXPECT_EQ(CString(L"aaa").Replace(L"a", L"aa"), 3);  // the replacement is not searched again
    EXPECT_EQ(edit.Remove(L'B'), 1);
    EXPECT_STREQ(edit, L"US01");
    // Insert returns the new length. "US01" becomes "USB-01" (6), an index past the end appends
    // "!" (7), and a negative index inserts at the front (8).
    EXPECT_EQ(edit.Insert(2, L"B-"), 6);
    EXPECT_EQ(edit.Insert(99, L'!'), 7);
    EXPECT_EQ(edit.Insert(-5, L'<'), 8);
    EXPECT_STREQ(edit, L"<USB-01!");
    // Delete also returns the new length. Removing '-' gives "<USB01!" (7), and the count of 100
    // is clamped to the end, leaving "<USB0" (5). A start of 50 is past the end, so nothing
    // changes.
    EXPECT_EQ(edit.Delete(4, 1), 7);
    EXPECT_EQ(edit.Delete(5, 100), 5);
    EXPECT_EQ(edit.Delete(50), 5);
    EXPECT_STREQ(edit, L"<USB0");
    EXPECT_STREQ(edit.MakeReverse(), L"0BSU<");

    CString chars(L"ab");
    chars.SetAt(1, L'c');
    chars.SetAt(5, L'x');  // past the end: ignored
    EXPECT_EQ(chars.GetAt(1), L'c');
    // Index 2 equals the length, so the read gives the terminator rather than failing.
    EXPECT_EQ(chars[2], L'\0');
    EXPECT_STREQ(chars, L"ac");
}

TEST(CString, CaseFollowsTheRuntimeLocale)
{
    CString text(L"Caf\u00e9 mod\u00e8le");
    EXPECT_STREQ(CString(text).MakeUpper(), L"CAF\u00e9 MOD\u00e8LE");  // the C locale folds A-Z only
    // Under the C locale, é and É are different characters, so the texts do not compare equal.
    EXPECT_EQ(text.CompareNoCase(L"CAF\u00c9 MOD\u00c8LE") == 0, false);
    EXPECT_EQ(text.CompareNoCase(L"cAF\u00e9 MOD\u00e8le"), 0);
    // The expectations below require the user locale to fold accented letters as well. Both case
    // mapping and CompareNoCase follow the switch.
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::User);
    EXPECT_STREQ(CString(text).MakeUpper(), L"CAF\u00c9 MOD\u00c8LE");
    EXPECT_STREQ(CString(L"\u00c9T\u00c9").MakeLower(), L"\u00e9t\u00e9");
    EXPECT_EQ(text.CompareNoCase(L"CAF\u00c9 MOD\u00c8LE"), 0);
    // Restores the C locale so that the later tests see only A-Z folding.
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::C);
    EXPECT_LT(CString(L"a").Compare(L"b"), 0);
    // 'b' (0x62) is above 'B' (0x42), so an ordinal comparison puts it after.
    EXPECT_GT(CString(L"b").Compare(L"B"), 0);  // ordinal
    EXPECT_TRUE(CString(L"x") == L"x");
    EXPECT_TRUE(L"x" != CString(L"y"));
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
}

TEST(CString, Tokenize)
{
    const struct {
        const wchar_t* text;
        const wchar_t* delimiters;
        std::vector<std::wstring> tokens;
    } cases[] = {
        {L"192.168.1.5", L".", {L"192", L"168", L"1", L"5"}},
        {L";;a;;b;", L";", {L"a", L"b"}},  // empty fields are skipped
        {L"a, b", L", ", {L"a", L"b"}},
        {L"", L";", {}},
        {L";;;", L";", {}},
        {L"whole", L"", {L"whole"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tessel::platform::WideToUtf8(c.text));
        const CString text(c.text);
        std::vector<std::wstring> tokens;
        int position = 0;
        // The guard caps the loop at ten tokens, so a position that never reaches -1 fails the
        // case instead of hanging.
        for (int guard = 0; guard < 10; ++guard) {
            CString token = text.Tokenize(c.delimiters, position);
            // A position of -1 marks the end, and the token returned with it is not collected.
            if (position == -1)
                break;
            tokens.emplace_back(token.GetString());
            if (!*c.delimiters)
                break;  // without delimiters the start does not move
        }
        EXPECT_EQ(tokens, c.tokens);
    }
    // A start past the end gives an empty token and sets the position to -1 at once.
    int position = 3;
    EXPECT_STREQ(CString(L"ab").Tokenize(L";", position), L"");
    EXPECT_EQ(position, -1);
}

TEST(CString, Buffers)
{
    CString text;
    // GetBuffer(16) gives room for 16 characters. ReleaseBuffer with no length scans for the
    // terminator, which sets the length to 7.
    wcscpy(text.GetBuffer(16), L"written");
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), 7);
    EXPECT_STREQ(text, L"written");
    // GetBufferSetLength(3) cuts the text to "wri" before the first letter is overwritten.
    wchar_t* buffer = text.GetBufferSetLength(3);
    buffer[0] = L'W';
    text.ReleaseBuffer();
    EXPECT_STREQ(text, L"Wri");
    text.GetBuffer(10);
    // An explicit length to ReleaseBuffer overrides the terminator scan.
    text.ReleaseBuffer(2);
    EXPECT_STREQ(text, L"Wr");
    text.Truncate(1);
    EXPECT_STREQ(text, L"W");

    BSTR copy = CString(L"sys").AllocSysString();
    EXPECT_EQ(SysStringLen(copy), 3u);
    // SetSysString replaces the BSTR that copy points to, so only the final string is freed below.
    CString(L"other").SetSysString(&copy);
    EXPECT_STREQ(copy, L"other");
    SysFreeString(copy);
}

TEST(CString, NarrowTextUsesTheAnsiCodePage)
{
    // The UTF-8 bytes decode to é, so the ANSI code page here behaves as UTF-8.
    EXPECT_STREQ(CString("caf\xc3\xa9"), L"caf\u00e9");
    // The length counts narrow characters: two of "abc".
    EXPECT_STREQ(CString("abc", 2), L"ab");
    CString text(L"x");
    text += "\xe2\x82\xac";
    text += L'!';
    EXPECT_STREQ(text, L"x\u20ac!");
    EXPECT_STREQ(CString(L'-', 3), L"---");
    EXPECT_STREQ(CString(static_cast<const wchar_t*>(nullptr)), L"");
    EXPECT_STREQ(L"<" + CString(L"a") + L'>', L"<a>");

    // std::map orders its keys with CString's operator<, so USB001 sorts first whatever the
    // insertion order.
    std::map<CString, int> ports{{CString(L"USB002"), 2}, {CString(L"USB001"), 1}};
    EXPECT_STREQ(ports.begin()->first, L"USB001");
}

TEST(CString, FormatFollowsTheWidePrintfConventions)
{
    const int32_t negative = -5;
    const uint32_t big = 4294967295u;
    const int64_t huge = -9000000000LL;
    const wchar_t* null = nullptr;
    const struct {
        CString got;
        const wchar_t* expected;
    } cases[] = {
        {[] {
             CString s;
             // In %05d, the sign counts toward the width: -42 becomes "-0042".
             s.Format(L"%d|%5d|%-5d|%05d|%+d|% d", 42, 42, 42, -42, 7, 7);
             return s;
         }(),
         L"42|   42|42   |-0042|+7| 7"},
        {[&] {
             CString s;
             // Here %ld and %lu take 32-bit arguments, and %lu and %u print the same unsigned
             // value.
             s.Format(L"%ld %lu %u", negative, big, big);
             return s;
         }(),
         L"-5 4294967295 4294967295"},
        {[&] {
             CString s;
             // %I64u reinterprets -9000000000 as 2^64 - 9000000000 = 18446744064709551616.
             s.Format(L"%I64d %lld %I64u", huge, huge, static_cast<uint64_t>(huge));
             return s;
         }(),
         L"-9000000000 -9000000000 18446744064709551616"},
        {[] {
             CString s;
             // %#o prefixes a 0, so 8 becomes "010". %04X pads 10 to "000A".
             s.Format(L"%x %X %#x %04X %o %#o", 255, 255, 255, 10, 8, 8);
             return s;
         }(),
         L"ff FF 0xff 000A 10 010"},
        {[] {
             CString s;
             // In a wide format, %s takes a wide string and %S a narrow one. The h prefix forces
             // narrow, and l or w forces wide, whichever letter follows.
             s.Format(L"%s|%S|%hs|%ls|%ws", L"wide", "narrow", "h", L"l", L"w");
             return s;
         }(),
         L"wide|narrow|h|l|w"},
        {[] {
             CString s;
             // Likewise %c takes a wide character and %C a narrow one.
             s.Format(L"[%c%C%hc%lc]", L'\u00e9', 'A', 'b', L'c');
             return s;
         }(),
         L"[\u00e9Abc]"},
        {[] {
             CString s;
             // Precision truncates a string and width pads what is left: "abcdef" with %8.3s gives
             // five spaces and then "abc".
             s.Format(L"%.3s|%8.3s|%-6s|", L"abcdef", L"abcdef", L"ab");
             return s;
         }(),
         L"abc|     abc|ab    |"},
        {[&] {
             CString s;
             // Null pointers of either width print "(null)".
             s.Format(L"%s %S", null, static_cast<const char*>(nullptr));
             return s;
         }(),
         L"(null) (null)"},
        {[] {
             CString s;
             // Each * reads an int argument before the value. %.*d with precision 3 pads 5 to
             // "005".
             s.Format(L"%*d|%-*d|%.*d", 4, 1, 3, 2, 3, 5);
             return s;
         }(),
         L"   1|2  |005"},
        {[] {
             CString s;
             // Precision is the minimum number of digits, so zero with %.0d prints nothing, and
             // 171 (0xab) already has two.
             s.Format(L"%.0d|%.2x|[%.2x]", 0, 10, 171);
             return s;
         }(),
         L"|0a|[ab]"},
        {[] {
             CString s;
             s.Format(L"%f %.2f %8.3f %e %g", 1.5, 2.375, -1.0, 12345.678, 0.0001);
             return s;
         }(),
         L"1.500000 2.38   -1.000 1.234568e+04 0.0001"},
        {[] {
             CString s;
             s.Format(L"100%% %d.%d.%d.%d", 192, 168, 1, 5);
             return s;
         }(),
         L"100% 192.168.1.5"},
        {[] {
             CString s;
             s.Format(L"%s%03d", L"USB", 1);
             return s;
         }(),
         L"USB001"},
        {[] {
             CString s;
             // %p prints 16 uppercase hex digits, zero-padded.
             s.Format(L"%p", reinterpret_cast<void*>(0xABCDEF));
             return s;
         }(),
         L"0000000000ABCDEF"},
        {[] {
             CString s;
             // h truncates to 16 bits (70000 - 65536 = 4464), and hh truncates to 8 bits (0x1ff
             // becomes ff).
             s.Format(L"%hd %hu %hhx", 70000, 70000, 0x1ff);
             return s;
         }(),
         L"4464 4464 ff"},
        {[] {
             CString s;
             // An unknown conversion and a trailing lone % are copied as they are.
             s.Format(L"%y|%");
             return s;
         }(),
         L"%y|%"},
        {[] {
             // AppendFormat adds to the existing text instead of replacing it.
             CString s(L"a=");
             s.AppendFormat(L"%d;", 1);
             s.AppendFormat(L"%s", L"b");
             return s;
         }(),
         L"a=1;b"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_STREQ(cases[i].got, cases[i].expected) << "case " << i << ": " << Show(cases[i].got);

    // Under the user locale, %S decodes bytes as UTF-8. Precision counts decoded characters, so
    // %.1S of "ab" gives "a".
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::User);
    CString utf8;
    utf8.Format(L"%S|%.1S", "caf\xc3\xa9", "ab");
    EXPECT_STREQ(utf8, L"caf\u00e9|a");
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::C);
    CString latin;
    latin.Format(L"%S", "caf\xe9");  // the C locale maps bytes to the same code
    EXPECT_STREQ(latin, L"caf\u00e9");
}

}  // namespace
