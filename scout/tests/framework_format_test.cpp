// The framework's wide printf, number parser, case-blind search and
// UTF-16/UTF-8 conversion, and the text conversions at its edges.
#include <gtest/gtest.h>

#include <cstdarg>
#include <random>
#include <string>
#include <vector>

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "scout/framework/Cmn/Common/SStringConverters.h"
#include "win/codepage.h"

using namespace HalvernFramework;
using R = HFStringRoutines;

namespace {

std::wstring Format(const wchar_t* format, ...)
{
    wchar_t buffer[256];
    va_list args;
    va_start(args, format);
    const int n = R::VSprintf(buffer, format, args);
    va_end(args);
    EXPECT_EQ(static_cast<size_t>(n), std::wcslen(buffer));
    return buffer;
}

}  // namespace

// The cases pin the padding rules: zero fill goes in front of the sign ("00-42"), and a
// left-justified field with the 0 flag pads with zeros after the digits ("-4200"). The + flag is
// dropped for zero and for %x, but %u honours it.
TEST(FrameworkFormat, IntegersPadBeforeTheSignAndPrintZeroBare)
{
    EXPECT_EQ(Format(L"[%5d]", -42), L"[  -42]");
    EXPECT_EQ(Format(L"[%05d]", -42), L"[00-42]");
    EXPECT_EQ(Format(L"[%-5d]", -42), L"[-42  ]");
    EXPECT_EQ(Format(L"[%-05d]", -42), L"[-4200]");
    EXPECT_EQ(Format(L"[%+d]", 0), L"[0]");
    EXPECT_EQ(Format(L"[%+d|%+u|%+x]", 7, 7u, 7u), L"[+7|+7|7]");
    // The # prefix is written even for a zero value, so 0 prints as "0x0", "00" and "0X0".
    EXPECT_EQ(Format(L"[%#x|%#o|%#X]", 0u, 0u, 0u), L"[0x0|00|0X0]");
    // The prefix counts toward the width, and the zero fill goes before it: four zeros plus "0X1F"
    // make the eight characters.
    EXPECT_EQ(Format(L"[%#08X]", 31u), L"[00000X1F]");
    // %O prints octal like %o (9 prints as "11"). The most negative int and the largest unsigned
    // value both print in full.
    EXPECT_EQ(Format(L"[%#o|%O|%i|%u]", 8u, 9u, -2147483647 - 1, 4294967295u), L"[010|11|-2147483648|4294967295]");
    EXPECT_EQ(Format(L"[%5.3d]", 12), L"[   12]");  // precision does not touch integers
}

TEST(FrameworkFormat, TextCharactersAndUnknownConversions)
{
    const wchar_t* none = nullptr;
    const char* narrowNone = nullptr;
    // A null pointer prints "(null)" through %ls, but prints nothing through %ts or through the
    // narrow %s.
    EXPECT_EQ(Format(L"[%ls|%ts|%s]", none, none, narrowNone), L"[(null)||]");
    EXPECT_EQ(Format(L"[%ls|%ts|%-4s|%4s]", L"wide", L"copy", "ab", "cd"), L"[wide|copy|ab  |  cd]");
    EXPECT_EQ(Format(L"[%s]", "\xCE\xA9mega"), L"[\x03A9mega]");  // narrow text is UTF-8
    EXPECT_EQ(Format(L"[%c|%lc|%tc]", 'a', L'\x0416', L'b'), L"[a|\x0416|b]");
    // An unknown conversion is echoed as "%q" with its flags and width dropped, and it takes no
    // argument, so the 3 still reaches %d.
    EXPECT_EQ(Format(L"[%-5q|%d]", 3), L"[%q|3]");  // no argument taken
    EXPECT_EQ(Format(L"100%%"), L"100%");
    // A lone % at the very end of the format is dropped rather than printed.
    EXPECT_EQ(Format(L"end %"), L"end ");
    // The + flag applies to floating values too. The width of 8 pads "-0.500" (six characters)
    // with two leading spaces.
    EXPECT_EQ(Format(L"[%.2f|%.0f|%+.1f|%8.3f]", 3.14159, 2.9, 1.25, -0.5), L"[3.14|2|+1.3|  -0.500]");
    // Rounding at the precision carries into the integer part: 0.999 at two places becomes "1.00".
    EXPECT_EQ(Format(L"[%.2f]", 0.999), L"[1.00]");
}

TEST(FrameworkFormat, BoundedFormattingStopsAtTheLimit)
{
    wchar_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // The limit counts the terminator: a limit of 5 leaves room for 4 characters. The return value
    // is the count actually written, not the length the whole text would need.
    EXPECT_EQ(R::Snprintf(buffer, 5, L"%ls", L"0123456789"), 4);
    EXPECT_EQ(std::wstring(buffer), L"0123");
    // Width padding is cut at the limit as well: "ab" plus the padded "    1" stops after two
    // spaces.
    EXPECT_EQ(R::Snprintf(buffer, 5, L"ab%5d", 1), 4);
    EXPECT_EQ(std::wstring(buffer), L"ab  ");
    buffer[0] = L'#';
    // A limit of zero writes nothing at all, not even a terminator, so the marker character
    // survives.
    EXPECT_EQ(R::Snprintf(buffer, 0, L"abc"), 0);
    EXPECT_EQ(buffer[0], L'#');
    // A limit of one has room only for the terminator, and the return value is 0.
    EXPECT_EQ(R::Snprintf(buffer, 1, L"abc"), 0);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST(FrameworkFormat, StrToUInt32)
{
    // A maxChars of 0 means the whole string is read, while a nonzero value reads at most that
    // many characters: "987" with 2 gives 98.
    struct Case {
        const wchar_t* text;
        unsigned maxChars;
        unsigned char base;
        uint32_t expected;
    };
    // Any character that is not a digit of the base makes the whole result 0 rather than a partial
    // value. So do overflow past 32 bits, a base of 0 or 17, and a leading minus. In base 16 a
    // leading "0x" is accepted.
    const Case cases[] = {
        {L"0x1F", 0, 16, 31},
        {L"1f", 0, 16, 31},
        {L"12a", 0, 10, 0},
        {L"987", 2, 10, 98},
        {L"", 0, 10, 0},
        {L"4294967295", 0, 10, 4294967295u},
        {L"4294967296", 0, 10, 0},
        {L"1FFFFFFFF", 0, 16, 0},
        {L"99999999999", 0, 10, 0},
        {L"FFFFFFFF", 0, 16, 0xFFFFFFFFu},
        {L"777", 0, 8, 511},
        {L"8", 0, 8, 0},
        {L"12", 0, 0, 0},
        {L"12", 0, 17, 0},
        {L"-1", 0, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::StrToUInt32(c.text, c.maxChars, c.base), c.expected) << c.text << " base " << int(c.base);
    EXPECT_EQ(R::StrToUInt32(nullptr, 0, 10), 0u);
}

TEST(FrameworkFormat, CaseBlindComparisonAndSearch)
{
    EXPECT_EQ(R::CompareCaseInsensitive(L"Printer", L"pRINTER"), ECompareResult::EQUAL);
    EXPECT_EQ(R::CompareCaseInsensitive(L"a", L"B"), ECompareResult::LESS);
    // The third argument limits the comparison to three characters, so the differing fourth
    // character is ignored.
    EXPECT_EQ(R::CompareCaseInsensitive(L"abcX", L"ABCy", 3), ECompareResult::EQUAL);
    // Accented Latin-1 letters fold across case in both directions within one string.
    EXPECT_EQ(R::CompareCaseInsensitive(L"\x00C9t\x00E9", L"\x00E9T\x00C9"), ECompareResult::EQUAL);
    EXPECT_EQ(R::CompareCaseInsensitive(L"\x0416", L"\x0436"), ECompareResult::EQUAL);  // beyond Latin-1

    const wchar_t* text = L"aAb";
    // The result points into the searched text. "aA" does not match "ab", so the first match
    // starts at index 1 ("Ab").
    EXPECT_EQ(R::FindSubstrInsensitive(text, L"ab"), text + 1);
    // An empty or null pattern matches at the start of the text.
    EXPECT_EQ(R::FindSubstrInsensitive(text, L""), text);
    EXPECT_EQ(R::FindSubstrInsensitive(text, nullptr), text);
    // An empty text has nothing to match a non-empty pattern, so the search gives nullptr.
    EXPECT_EQ(R::FindSubstrInsensitive(L"", L"a"), nullptr);
    EXPECT_EQ(R::FindSubstrInsensitive(text, L"abc"), nullptr);
}

namespace {

struct Utf8Result {
    R::EConversionResult result;
    std::wstring text;
    size_t consumed;
};

// The buffer holds room+1 units, but the converter's end is out.data()+room, so at most room units
// are written. Both input and output pointers are passed by address and advanced by the converter.
// The text is taken up to where target stopped, and consumed is how far in moved.
Utf8Result FromUtf8(const std::string& bytes, size_t room, R::EConversionMode mode)
{
    std::vector<wchar_t> out(room + 1);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
    wchar_t* target = out.data();
    const R::EConversionResult result = R::ConvertUTF8toUTF16(&in, in + bytes.size(), &target, out.data() + room, mode);
    return {result, std::wstring(out.data(), target),
            static_cast<size_t>(in - reinterpret_cast<const unsigned char*>(bytes.data()))};
}

struct Utf16Result {
    R::EConversionResult result;
    std::string bytes;
    size_t consumed;
};

// Works like FromUtf8 in the other direction: room is a byte limit, and consumed counts UTF-16
// units read.
Utf16Result FromUtf16(const std::wstring& text, size_t room, R::EConversionMode mode)
{
    std::vector<unsigned char> out(room + 1);
    const wchar_t* in = text.data();
    unsigned char* target = out.data();
    const R::EConversionResult result =
        R::ConvertUTF16toUTF8(&in, text.data() + text.size(), &target, out.data() + room, mode);
    return {result, std::string(out.data(), target), static_cast<size_t>(in - text.data())};
}

}  // namespace

TEST(FrameworkUtf, Utf8ToUtf16Results)
{
    struct Case {
        std::string bytes;
        size_t room;
        R::EConversionMode mode;
        R::EConversionResult result;
        std::wstring text;
        size_t consumed;
    };
    // On an error the input pointer is left at the start of the offending sequence, so consumed
    // counts only the complete sequences before it. A cut-off sequence is SOURCE_EXHAUSTED even in
    // lenient mode, and a five-byte form is illegal in either mode. With room 3, "ab" leaves one
    // unit, which is too few for the pair.
    const Case cases[] = {
        {"A\xC3\xA9\xE2\x82\xAC", 8, R::STRICT_CONVERSION, R::CONVERSION_OK, L"A\x00E9\x20AC", 6},
        {"\xF0\x9F\x98\x80", 8, R::STRICT_CONVERSION, R::CONVERSION_OK, L"\xD83D\xDE00", 4},
        {"\xC0\x80", 8, R::STRICT_CONVERSION, R::SOURCE_ILLEGAL, L"", 0},    // overlong NUL
        {"\xE2\x82", 8, R::STRICT_CONVERSION, R::SOURCE_EXHAUSTED, L"", 0},  // cut off
        {"a\xE2\x82", 8, R::LENIENT_CONVERSION, R::SOURCE_EXHAUSTED, L"a", 1},
        {"\xED\xA0\x80", 8, R::STRICT_CONVERSION, R::SOURCE_ILLEGAL, L"", 0},            // encoded surrogate
        {"\x80", 8, R::STRICT_CONVERSION, R::SOURCE_ILLEGAL, L"", 0},                    // lone continuation
        {"\xF4\x90\x80\x80", 8, R::STRICT_CONVERSION, R::SOURCE_ILLEGAL, L"", 0},        // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", 8, R::LENIENT_CONVERSION, R::SOURCE_ILLEGAL, L"", 0},   // five bytes
        {"ab\xF0\x9F\x98\x80", 3, R::STRICT_CONVERSION, R::TARGET_EXHAUSTED, L"ab", 2},  // the pair needs two
        {"abc", 2, R::STRICT_CONVERSION, R::TARGET_EXHAUSTED, L"ab", 2},
    };
    for (const Case& c : cases) {
        const Utf8Result r = FromUtf8(c.bytes, c.room, c.mode);
        // PrintToString shows the raw bytes escaped, so a failing case can be identified.
        EXPECT_EQ(r.result, c.result) << testing::PrintToString(c.bytes);
        EXPECT_EQ(r.text, c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(r.consumed, c.consumed) << testing::PrintToString(c.bytes);
    }
    const unsigned char whole[] = {0xE2, 0x82, 0xAC};
    // isLegalUTF8Sequence judges the single sequence between the two pointers: the full three
    // bytes pass, two of them do not, and the overlong E0 80 80 form fails.
    EXPECT_TRUE(R::isLegalUTF8Sequence(whole, whole + 3));
    EXPECT_FALSE(R::isLegalUTF8Sequence(whole, whole + 2));
    const unsigned char overlong[] = {0xE0, 0x80, 0x80};
    EXPECT_FALSE(R::isLegalUTF8Sequence(overlong, overlong + 3));
}

TEST(FrameworkUtf, Utf16ToUtf8Results)
{
    struct Case {
        std::wstring text;
        size_t room;
        R::EConversionMode mode;
        R::EConversionResult result;
        std::string bytes;
        size_t consumed;
    };
    // A high surrogate as the last unit is SOURCE_EXHAUSTED after "a" is written. A high surrogate
    // followed by a non-low unit is illegal in both modes. A lone low surrogate is illegal under
    // strict mode but is encoded as a three-byte sequence under lenient mode. With room 3, the
    // euro sign needs three bytes but only two remain after "a".
    const Case cases[] = {
        {L"A\x00E9\x20AC", 8, R::STRICT_CONVERSION, R::CONVERSION_OK, "A\xC3\xA9\xE2\x82\xAC", 3},
        {L"\xD83D\xDE00", 8, R::STRICT_CONVERSION, R::CONVERSION_OK, "\xF0\x9F\x98\x80", 2},
        {L"a\xD83D", 8, R::STRICT_CONVERSION, R::SOURCE_EXHAUSTED, "a", 1},  // high surrogate last
        {L"\xD83Dx", 8, R::STRICT_CONVERSION, R::SOURCE_ILLEGAL, "", 0},     // unpaired high
        {L"\xD83Dx", 8, R::LENIENT_CONVERSION, R::SOURCE_ILLEGAL, "", 0},
        {L"a\xDE00", 8, R::STRICT_CONVERSION, R::SOURCE_ILLEGAL, "a", 1},              // lone low
        {L"a\xDE00", 8, R::LENIENT_CONVERSION, R::CONVERSION_OK, "a\xED\xB8\x80", 2},  // encoded as it stands
        {L"a\x20AC", 3, R::STRICT_CONVERSION, R::TARGET_EXHAUSTED, "a", 1},
    };
    for (const Case& c : cases) {
        const Utf16Result r = FromUtf16(c.text, c.room, c.mode);
        EXPECT_EQ(r.result, c.result) << testing::PrintToString(c.bytes);
        EXPECT_EQ(r.bytes, c.bytes) << testing::PrintToString(c.bytes);
        EXPECT_EQ(r.consumed, c.consumed) << testing::PrintToString(c.bytes);
    }
}

TEST(FrameworkUtf, RandomTextRoundTripsAsTheLayersCodePageConversion)
{
    // A fixed seed makes each of the 500 rounds repeat exactly from run to run.
    std::mt19937 random(20260417);
    // The four choices draw from the one-, two-, three- and four-byte UTF-8 ranges: below 0x80,
    // 0x80 to 0x7FF, 0x800 to 0xFFFF, and 0x10000 to 0x10FFFF.
    std::uniform_int_distribution<uint32_t> plane(0, 3);
    for (int round = 0; round < 500; ++round) {
        std::wstring text;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            uint32_t cp;
            do {
                switch (plane(random)) {
                case 0:
                    cp = random() % 0x80;
                    break;
                case 1:
                    cp = 0x80 + random() % 0x780;
                    break;
                case 2:
                    cp = 0x800 + random() % 0xF800;
                    break;
                default:
                    cp = 0x10000 + random() % 0x100000;
                    break;
                }
            } while ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0);
            // Supplementary points are split into a surrogate pair. For 0x1F600, the offset 0xF600
            // gives a high unit of 0xD800+0x3D=0xD83D and a low unit of 0xDC00+0x200=0xDE00.
            if (cp >= 0x10000) {
                text += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
                text += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                text += static_cast<wchar_t>(cp);
            }
        }
        // Four bytes per UTF-16 unit is always enough, since a single unit needs at most three
        // bytes and a pair of units needs four.
        const Utf16Result utf8 = FromUtf16(text, text.size() * 4, R::STRICT_CONVERSION);
        ASSERT_EQ(utf8.result, R::CONVERSION_OK);
        std::string expected(text.size() * 4, '\0');
        // The platform layer's WideCharToMultiByte serves as the reference, and the framework's
        // bytes must match it exactly.
        const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), expected.data(),
                                          static_cast<int>(expected.size()), nullptr, nullptr);
        expected.resize(static_cast<size_t>(n));
        ASSERT_EQ(utf8.bytes, expected);

        // Decoding never yields more UTF-16 units than the original text had, so text.size() is
        // enough room.
        const Utf8Result back = FromUtf8(utf8.bytes, text.size(), R::STRICT_CONVERSION);
        ASSERT_EQ(back.result, R::CONVERSION_OK);
        std::wstring layer(text.size(), L'\0');
        const int m = MultiByteToWideChar(CP_UTF8, 0, utf8.bytes.data(), static_cast<int>(utf8.bytes.size()),
                                          layer.data(), static_cast<int>(layer.size()));
        layer.resize(static_cast<size_t>(m));
        ASSERT_EQ(back.text, layer);
        ASSERT_EQ(back.text, text);
    }
}

TEST(FrameworkConverters, NarrowTextIsTheUsersLocaleWhateverTheProcessSwitchSays)
{
    using namespace HalvernFramework::Inner;
    // With the C runtime locale forced to C, the expected results below show the narrow
    // conversions still produce and read the same UTF-8 bytes.
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::C);
    // The target starts out non-empty, so a successful conversion must replace its content rather
    // than append to it.
    HFNarrowString narrow("kept");
    ASSERT_TRUE(WideToNarrow(L"\x041F\x0440\x0438\x043D\x0442\x0435\x0440", narrow));
    EXPECT_EQ(narrow.view(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBD\xD1\x82\xD0\xB5\xD1\x80");
    HFString wide;
    ASSERT_TRUE(NarrowToWide(narrow.c_str(), wide));
    EXPECT_EQ(wide.view(), L"\x041F\x0440\x0438\x043D\x0442\x0435\x0440");

    // Failures leave the target or empty it, as each conversion promises.
    narrow = "kept";
    // WideToNarrow returns false on an unpaired surrogate and also on empty input, and in both
    // cases the old content remains.
    EXPECT_FALSE(WideToNarrow(L"a\xD800", narrow));
    EXPECT_EQ(narrow.view(), "kept");
    EXPECT_FALSE(WideToNarrow(L"", narrow));
    EXPECT_EQ(narrow.view(), "kept");
    // The UTF-8 conversions instead empty their target when they fail.
    EXPECT_FALSE(WideToUtf8(L"a\xDC00", narrow));
    EXPECT_TRUE(narrow.empty());
    wide = L"kept";
    EXPECT_FALSE(Utf8ToWide("\xC0\x80", wide));
    EXPECT_TRUE(wide.empty());
    ASSERT_TRUE(WideToUtf8(L"\xD83D\xDE00", narrow));
    EXPECT_EQ(narrow.view(), "\xF0\x9F\x98\x80");
}
