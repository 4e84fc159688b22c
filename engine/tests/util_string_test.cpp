/*
 * Unit tests of the wide and narrow string helpers and of WideText, each calling the free
 * functions directly with fixed inputs and comparing exact results. Locale-dependent checks switch
 * the CRT locale and set it back to C afterwards, so later tests are unaffected.
 * ReplaceAllFromStart is checked against ScanFromStart, a bounded reference that replaces the
 * first match from the start again and again, over both fixed and random inputs. Fields is the
 * vector type that Split returns and Tokenize appends to.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/util/StringUtil.h"
#include "engine/util/WideText.h"
#include "win/codepage.h"
#include "win/wtext.h"

using Fields = std::vector<std::wstring>;

TEST(StringUtil, CompareNoCaseFoldsOnlyAscii)
{
    // ASCII letters fold, but É and é stay different.
    EXPECT_EQ(CompareNoCase(L"TRUE", L"true"), 0);
    EXPECT_LT(CompareNoCase(L"abc", L"ABD"), 0);
    EXPECT_NE(CompareNoCase(L"\u00C9", L"\u00E9"), 0);
    // Also when another part of the process has switched to the user's locale.
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::User);
    EXPECT_NE(CompareNoCase(L"\u00C9", L"\u00E9"), 0);
    // Restores the C locale for the rest of the tests.
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::C);
}

TEST(StringUtil, WideToNarrowKeepsLatin1OrGivesNothing)
{
    EXPECT_EQ(WideToNarrow(L"1F2e"), "1F2e");
    EXPECT_EQ(WideToNarrow(L"caf\u00e9"), "caf\xe9");
    // One character above U+00FF empties the whole result instead of cutting it short.
    EXPECT_EQ(WideToNarrow(L"x\u0100y"), "");
    EXPECT_EQ(WideToNarrow(L""), "");
    EXPECT_EQ(NarrowToWide("caf\xe9"), L"caf\u00e9");
    // The length limits the input to three characters, and a null pointer gives an empty string.
    EXPECT_EQ(NarrowToWide("abcdef", 3), L"abc");
    EXPECT_EQ(NarrowToWide(nullptr, 4), L"");
}

// In the user's locale a character takes up to four bytes: the buffers are
// sized by the conversions' own length queries, so nothing is cut off.
TEST(StringUtil, ConversionsInTheUsersLocaleKeepEveryCharacter)
{
    using tessel::platform::CrtLocale;
    const std::wstring text = L"Gr\u00fc\u00dfe \u6771\u4eac";
    const std::string utf8 = "Gr\xc3\xbc\xc3\x9f"
                             "e \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x96\xa8";
    EXPECT_EQ(WideToNarrow(tessel::platform::Utf8ToWide(utf8), CrtLocale::User), utf8);
    EXPECT_EQ(NarrowToWide(utf8, CrtLocale::User), tessel::platform::Utf8ToWide(utf8));
    EXPECT_EQ(WideToNarrow(text.substr(0, 5), CrtLocale::C), "Gr\xfc\xdf"
                                                             "e");
    // The full text holds CJK characters that the C locale cannot encode, so the result is empty.
    EXPECT_EQ(WideToNarrow(text, CrtLocale::C), "");
    EXPECT_EQ(NarrowToWide("", CrtLocale::User), L"");
}

TEST(StringUtil, CodePageConversions)
{
    // The explicit length keeps the embedded NUL.
    EXPECT_EQ(MultiByteToWide(std::string("a\0\xC3\xA9", 4), CP_UTF8), std::wstring(L"a\0\u00e9", 3));
    // On this platform layer CP_ACP encodes as UTF-8.
    EXPECT_EQ(WideToMultiByte(L"\u00e9", CP_ACP), "\xC3\xA9");
    // An unknown code page gives an empty result.
    EXPECT_EQ(WideToMultiByte(L"x", 12345), "");

    wchar_t* wide = nullptr;
    // The return value counts characters without the terminator (2 for "hé"), and the buffer is
    // freed with delete[].
    ASSERT_EQ(MultiByteToWideAlloc("h\xC3\xA9", &wide, CP_UTF8), 2);
    EXPECT_STREQ(wide, L"h\u00e9");
    delete[] wide;
    char* narrow = nullptr;
    ASSERT_EQ(WideToMultiByteAlloc(L"h\u00e9", &narrow, CP_UTF8), 3);
    EXPECT_STREQ(narrow, "h\xC3\xA9");
    delete[] narrow;
    narrow = nullptr;
    // On failure the call returns zero or less and leaves the pointer null.
    EXPECT_LE(WideToMultiByteAlloc(L"x", &narrow, 12345), 0);
    EXPECT_EQ(narrow, nullptr);
}

TEST(StringUtil, TrimmingAndRemoving)
{
    std::wstring text = L"  \"quoted text\"   ";
    // Surrounding spaces and then the quotes are removed.
    TrimQuotes(text);
    EXPECT_EQ(text, L"quoted text");
    text = L"xxx";
    // Trimming a string made only of the trimmed character leaves it empty.
    TrimChar(text, L'x');
    EXPECT_EQ(text, L"");
    text = L"--a-b--";
    TrimChar(text, L'-');
    EXPECT_EQ(text, L"a-b");
    EXPECT_EQ(RemoveColons(L"00:11:22"), L"001122");
    EXPECT_EQ(RemoveSeparators(L"00:11 22.33"), L"00112233");
    EXPECT_TRUE(IsAscii(L"plain ~"));
    EXPECT_FALSE(IsAscii(L"caf\u00e9"));
}

TEST(StringUtil, ReplaceAll)
{
    EXPECT_EQ(ReplaceAll(L"a.b.c", L".", L"::"), L"a::b::c");
    // A replacement shorter than the searched text skips nothing.
    EXPECT_EQ(ReplaceAll(L"aaaa", L"aa", L"b"), L"bb");
    // An empty search text returns the input unchanged instead of looping.
    EXPECT_EQ(ReplaceAll(L"abc", L"", L"x"), L"abc");
}

namespace {

// Each scan from the beginning, as written down; nullopt when it has not
// ended within the given work.
std::optional<std::wstring> ScanFromStart(std::wstring text, const std::wstring& search,
                                          const std::wstring& replacement, size_t steps, size_t length)
{
    // Each pass looks for the first match from the start, so "aab" with ab→ba goes aab, aba, baa.
    for (size_t at = text.find(search); at != std::wstring::npos; at = text.find(search)) {
        // Both checks come before a replacement, so with 300 steps up to 300 replacements are
        // allowed, and a 301st pending match, or text longer than length, gives nullopt.
        if (steps-- == 0 || text.size() > length)
            return std::nullopt;
        text.replace(at, search.size(), replacement);
    }
    return text;
}

}  // namespace

TEST(StringUtil, ReplaceAllFromStartEndsAndKeepsEveryResultThatEnds)
{
    struct Case {
        const wchar_t* source;
        const wchar_t* search;
        const wchar_t* replacement;
        const wchar_t* result;
    } cases[] = {
        {L"aaab", L"ab", L"b", L"b"},         {L"aab", L"ab", L"ba", L"baa"},  // same length: each scan starts again
        {L"aab", L"ab", L"bba", L"bbbbaa"},                                    // longer, and still ends
        {L"ab", L"b", L"bb", L"ab"},           // the replacement holds the searched text
        {L"bbaab", L"ab", L"bbaa", L"bbaab"},  // grows for ever
        {L"abc", L"", L"x", L"abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAllFromStart(c.source, c.search, c.replacement), c.result) << c.source << " " << c.search;
    // 90 000 scans of one length, each from the beginning.
    EXPECT_EQ(ReplaceAllFromStart(std::wstring(300, L'a') + std::wstring(300, L'b'), L"ab", L"ba"),
              std::wstring(300, L'b') + std::wstring(300, L'a'));
    // A result of exponential length is refused like one that never comes.
    const std::wstring doubling = std::wstring(40, L'a') + L"b";
    // Each "a" before the "b"s roughly doubles them, so 40 of them would need about 2^40
    // characters; the input comes back unchanged.
    EXPECT_EQ(ReplaceAllFromStart(doubling, L"ab", L"bba"), doubling);

    // Random rules over two letters: every call returns, and wherever the
    // plain scans end within their work the results agree.
    std::mt19937 random(20240611);
    auto word = [&](size_t low, size_t high) {
        std::wstring text(std::uniform_int_distribution<size_t>(low, high)(random), L'a');
        for (wchar_t& c : text)
            c = random() % 2 ? L'a' : L'b';
        return text;
    };
    int compared = 0, unending = 0;
    for (int i = 0; i < 1000; ++i) {
        // Sources are 0–12 letters, search texts 1–3, and replacements 0–5, so empty replacements
        // occur.
        const std::wstring source = word(0, 12), search = word(1, 3), replacement = word(0, 5);
        const std::wstring result = ReplaceAllFromStart(source, search, replacement);
        if (std::optional<std::wstring> expected = ScanFromStart(source, search, replacement, 300, 300)) {
            EXPECT_EQ(result, *expected) << source << " " << search << " " << replacement;
            ++compared;
        } else {
            // When the reference gives up, the result must be the unchanged source or a text with
            // no match left.
            EXPECT_TRUE(result == source || result.find(search) == std::wstring::npos) << source;
            ++unending;
        }
    }
    // Both branches must be reached often enough for the comparison to mean something.
    EXPECT_GT(compared, 500);
    EXPECT_GT(unending, 100);
}

TEST(StringUtil, ByteRenderings)
{
    const BYTE hex[] = {0x01, 0xAB};
    // The spaced form puts a space after every byte, trailing one included.
    EXPECT_EQ(HexEncode(hex, 2, true), L"01 ab ");
    EXPECT_EQ(HexEncode(hex, 2, false), L"01ab");
    EXPECT_EQ(HexEncode(nullptr, 2, false), L"");

    const BYTE text[] = {'A', '\n', 'B'};
    // With true, characters are separated by spaces and the newline shows as '.'.
    EXPECT_EQ(BytesToText(text, 3, true), L"A . B");
    const BYTE high[] = {0x80, 0xFF, 0x00, 0x08, 0x0C, 0x0D, 0x09};
    // 0x80 gives U+FF80 and 0xFF gives U+FFFF. NUL, backspace, form feed and CR show as '.', while
    // tab stays.
    EXPECT_EQ(BytesToText(high, 7, false), std::wstring(L"\uFF80\uFFFF....\t"));
}

TEST(StringUtil, HexDumpLayout)
{
    std::vector<BYTE> bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>('a' + i);
    bytes[1] = 0x07;
    // Lines hold 16 bytes: a four-digit hex offset, four groups of four bytes, and a text column
    // where 0x07 shows as '.'.
    const std::wstring dump = HexDump(bytes.data(), bytes.size());
    const size_t newline = dump.find(L'\n');
    ASSERT_NE(newline, std::wstring::npos);
    EXPECT_EQ(dump.find(L'\n', newline + 1), std::wstring::npos);
    const std::wstring first = dump.substr(0, newline);
    const std::wstring second = dump.substr(newline + 1);
    EXPECT_EQ(first, L"0000   61 07 63 64  65 66 67 68  69 6a 6b 6c  6d 6e 6f 70   a.cdefghijklmnop");
    // The short last line is padded with 42 spaces so its text column lines up, and it ends
    // without a newline.
    EXPECT_EQ(second, L"0010   71 72 73 74" + std::wstring(42, L' ') + L"qrst");
    // Zero bytes give an empty dump.
    EXPECT_EQ(HexDump(bytes.data(), 0), L"");
}

TEST(StringUtil, HexToInt)
{
    struct Case {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"0x1F", 31},
        {L"1f", 31},
        {L"0X1F", 31},
        {L"zz1", 1},
        {L"", 0},
        {L"FFFFFFFF", -1},
        // Nine digits: the leading one does not fit in 32 bits.
        {L"0x123456789", 0x23456789},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
}

TEST(StringUtil, SplitAndTokenize)
{
    // Empty input gives no fields. A separator at either end gives an empty field there, and every
    // character of the separator text splits.
    EXPECT_EQ(Split(L"", L","), Fields{});
    EXPECT_EQ(Split(L",a,b", L","), (Fields{L"", L"a", L"b"}));
    EXPECT_EQ(Split(L"a;b,", L",;"), (Fields{L"a", L"b", L""}));
    EXPECT_EQ(Split(L"abc", L","), (Fields{L"abc"}));

    Fields all{L"x"};
    // Tokenize appends to what the vector already holds and keeps empty fields unless the last
    // argument is true.
    Tokenize(L"a,,b", L",", all);
    EXPECT_EQ(all, (Fields{L"x", L"a", L"", L"b"}));
    Fields nonEmpty;
    Tokenize(L",a,,b,", L",", nonEmpty, true);
    EXPECT_EQ(nonEmpty, (Fields{L"a", L"b"}));
}

TEST(WideText, ValuesAsText)
{
    // Floats print with six decimals. A non-null pointer prints as 0x and eight upper-case hex
    // digits, and a negative number in base 16 prints as its 32-bit pattern.
    EXPECT_EQ(WideText(1.5f), L"1.500000");
    EXPECT_EQ(WideText(static_cast<const void*>(nullptr)), L"");
    EXPECT_EQ(WideText(reinterpret_cast<const void*>(0xAB12)), L"0x0000AB12");
    EXPECT_EQ(WideText(255u, 16), L"ff");
    EXPECT_EQ(WideText(-12, 10), L"-12");
    EXPECT_EQ(WideText(-1, 16), L"ffffffff");
    EXPECT_EQ(WideText(5L, 2), L"101");
    EXPECT_EQ(WideText(true), L"true");
    EXPECT_EQ(WideText(static_cast<const wchar_t*>(nullptr)), L"<null>");
    EXPECT_EQ(WideText(static_cast<const char*>(nullptr)), L"<null>");
    // A null char* prints nothing, while null wchar_t* and const char* print "<null>".
    EXPECT_EQ(WideText(static_cast<char*>(nullptr)), L"");
    EXPECT_EQ(WideText("caf\xe9"), L"caf\u00e9");
    const BYTE bytes[] = {0x0F, 0xA0};
    EXPECT_EQ(WideText(bytes, 2), L"0fa0");

    WideText text(L"n=");
    // Chars and unsigned chars stream as numbers, so -1 and 200 appear, not characters. The null
    // wide pointer adds nothing here.
    text << 7 << static_cast<short>(-3) << static_cast<unsigned char>(200) << static_cast<char>(-1) << false
         << static_cast<const wchar_t*>(nullptr) << "!" << std::string("?") << std::wstring(L".");
    EXPECT_EQ(text, L"n=7-3200-1false!?.");
    // Concat keeps the same split: a null const char* gives "<null>" and a null char* gives
    // nothing.
    EXPECT_EQ(Concat(static_cast<const char*>(nullptr), L"x"), L"<null>x");
    EXPECT_EQ(Concat(static_cast<char*>(nullptr), L"x"), L"x");
}
