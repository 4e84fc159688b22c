/*
 * Tests the UTF-8, UTF-16 and locale-dependent narrow conversions, along with the converter
 * classes built on them. iconv serves as the independent reference: the helpers convert between
 * UTF-8 and UTF-16LE bytes and pack each byte pair into one wide unit. The ANSI tests set the C
 * runtime locale with a scope object. In the C locale, bytes map one to one onto U+0001 to U+00FF.
 * In the user locale, the test expects UTF-8 behaviour. The failure contracts differ: a failed UTF
 * conversion leaves an empty target, while a failed ANSI conversion keeps the old text.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hfdll/HFStringConversion.h"
#include "hfdll/HFStringConverters.h"
#include "support/CrtLocaleScope.h"

using HalvernFramework::HFAnsi2Wide;
using HalvernFramework::HFAnsi2WideEx;
using HalvernFramework::HFStringConversion;
using HalvernFramework::HFUtf82Wide;
using HalvernFramework::HFWide2Ansi;
using HalvernFramework::HFWide2AnsiEx;
using HalvernFramework::HFWide2Utf8;
using HalvernFramework::HFWide2Utf8Ex;
using HalvernFramework::HFWide2WideEx;
using HalvernFramework::Inner::THFString;

namespace {

std::wstring W(const THFString<wchar_t>& s)
{
    // Reads from the first element up to the first terminator, so an empty string must still
    // expose a terminator at index 0, as the failed-conversion checks rely on.
    return std::wstring(&s[0]);
}
std::string A(const THFString<char>& s)
{
    return std::string(&s[0]);
}

// iconv as the independent reference. Wide text is UTF-16 code units, so the
// reference converts to UTF-16LE bytes and widens unit by unit.
bool iconvConvert(const char* to, const char* from, const std::string& in, std::string& out)
{
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as (iconv_t)-1, not as a null handle.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four output bytes per input byte, plus slack, covers every direction used here: UTF-8 to
    // UTF-16LE at most doubles, UTF-32LE to UTF-8 never grows, and UTF-16LE to UTF-8 grows by at
    // most half.
    std::vector<char> buf(in.size() * 4 + 16);
    // The const_cast only matches iconv's char** source parameter.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Either an error return or unconsumed input counts as rejection, which the strict UTF-8 table
    // relies on for sequences truncated at the end.
    if (rc == static_cast<size_t>(-1) || srcLeft != 0)
        return false;
    // The written length is the buffer size less the space iconv left unused.
    out.assign(buf.data(), buf.size() - dstLeft);
    return true;
}

bool referenceUtf8ToUtf16(const std::string& utf8, std::wstring& wide)
{
    std::string bytes;
    if (!iconvConvert("UTF-16LE", "UTF-8", utf8, bytes))
        return false;
    wide.clear();
    // Joins each little-endian byte pair into one unit, low byte first; for example, bytes 3D D8
    // give 0xD83D. A surrogate pair therefore stays two units, matching wide text as UTF-16.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return true;
}

bool referenceUtf16ToUtf8(const std::wstring& wide, std::string& utf8)
{
    std::string bytes;
    // Each unit is written low byte first and truncated to 16 bits; a lone surrogate is written
    // unchanged so that iconv can reject it.
    for (wchar_t unit : wide) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    return iconvConvert("UTF-8", "UTF-16LE", bytes, utf8);
}

}  // namespace

TEST(HFStringConversion, Utf8RoundTripsAndAgreesWithIconv)
{
    // Boundaries of every sequence length and of the surrogate range, plus a random sample.
    std::vector<uint32_t> codePoints = {0x01,   0x41,   0x7F,   0x80,   0xE9,    0x7FF,   0x800,   0xD7FF,
                                        0xE000, 0x20AC, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
    // A fixed seed gives the same sample on every run, so a failure can be reproduced.
    std::mt19937 random(2024);
    std::uniform_int_distribution<uint32_t> any(1, 0x10FFFF);
    while (codePoints.size() < 2000) {
        const uint32_t cp = any(random);
        // Surrogate code points are skipped because they have no UTF-32 or UTF-8 form that iconv
        // accepts.
        if (cp < 0xD800 || cp > 0xDFFF)
            codePoints.push_back(cp);
    }
    std::string utf32;
    // Each code point is serialized as four UTF-32LE bytes, low byte first, to let iconv build the
    // UTF-8 input.
    for (uint32_t cp : codePoints)
        for (int i = 0; i < 4; ++i)
            utf32.push_back(static_cast<char>((cp >> (8 * i)) & 0xFF));
    std::string utf8;
    ASSERT_TRUE(iconvConvert("UTF-8", "UTF-32LE", utf32, utf8));
    std::wstring expectedWide;
    ASSERT_TRUE(referenceUtf8ToUtf16(utf8, expectedWide));

    THFString<wchar_t> wide;
    // The input is read to its terminator, which works because code point 0 is never generated
    // (both the list and the distribution start at 1).
    ASSERT_TRUE(HFStringConversion::Utf82WString(wide, utf8.c_str()));
    EXPECT_EQ(W(wide), expectedWide);

    THFString<char> back;
    // Converting back must reproduce the original UTF-8 bytes exactly, including every surrogate
    // pair produced for code points above U+FFFF.
    ASSERT_TRUE(HFStringConversion::Wide2Utf8String(back, &wide[0]));
    EXPECT_EQ(A(back), utf8);
}

TEST(HFStringConversion, StrictUtf8RejectsWhatIconvRejects)
{
    struct Case {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xED\x9F\xBF", true},       // U+D7FF
        {"\xC0\x80", false},          // over-long
        {"\xC1\xBF", false},          // over-long
        {"\xE0\x9F\xBF", false},      // over-long three-byte form
        {"\xF0\x8F\xBF\xBF", false},  // over-long four-byte form
        {"\xED\xA0\x80", false},      // encoded high surrogate
        {"\xED\xBF\xBF", false},      // encoded low surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xF8\x88\x80\x80\x80", false},      // five-byte sequence
        {"\xFC\x84\x80\x80\x80\x80", false},  // six-byte sequence
        {"\x80", false},                      // lone continuation byte
        {"\xC3\x28", false},                  // broken continuation
        {"\xE2\x82", false},                  // truncated at the end
        {"a\xE2\x82\xAC\xF0\x9F", false},
        {"\xFF", false},
    };
    for (const Case& c : cases) {
        std::wstring reference;
        // This first checks that iconv gives the expected verdict, so the table itself is
        // validated against the reference.
        EXPECT_EQ(referenceUtf8ToUtf16(c.bytes, reference), c.valid) << "iconv disagrees on " << c.bytes;

        // The target starts with text so the test can see what a failure does to existing
        // contents.
        THFString<wchar_t> out(L"previous text");
        EXPECT_EQ(HFStringConversion::Utf82WString(out, c.bytes), c.valid);
        if (c.valid)
            EXPECT_EQ(W(out), reference);
        else
            EXPECT_TRUE(out.isInline()) << "a failed conversion leaves an empty target";
    }
}

TEST(HFStringConversion, StrictUtf16RejectsLoneSurrogates)
{
    struct Case {
        std::wstring wide;
        bool valid;
    } cases[] = {
        {{0xD83D, 0xDE00}, true},
        {{L'a', 0xD800, 0xDC00, L'b'}, true},
        {{0xDC00}, false},        // low surrogate on its own
        {{0xD83D}, false},        // high surrogate at the end
        {{0xD83D, L'a'}, false},  // high surrogate without its low half
        {{0xD83D, 0xD83D, 0xDE00}, false},
    };
    for (const Case& c : cases) {
        std::string reference;
        // The reference must reject each lone surrogate that the routine under test rejects.
        EXPECT_EQ(referenceUtf16ToUtf8(c.wide, reference), c.valid);
        THFString<char> out("previous");
        // The explicit count is the std::wstring length, so conversion stops at the end of the
        // case's units.
        EXPECT_EQ(HFStringConversion::Wide2Utf8String(out, c.wide.c_str(), static_cast<unsigned>(c.wide.size())),
                  c.valid);
        // A failed conversion must leave the narrow target empty, which A reads as the empty
        // string.
        EXPECT_EQ(A(out), c.valid ? reference : std::string());
    }
    THFString<char> out;
    // Without a count, the wide text is read to its terminator.
    ASSERT_TRUE(HFStringConversion::Wide2Utf8String(out, std::wstring{0xD83D, 0xDE00}.c_str()));
    EXPECT_EQ(A(out), "\xF0\x9F\x98\x80");
}

TEST(HFStringConversion, Utf8IntoLongerTextAndEmptyInputs)
{
    THFString<wchar_t> out(L"a much longer previous text");
    // The target held longer text; since W reads to the first terminator, any leftover characters
    // would show up after the new one.
    ASSERT_TRUE(HFStringConversion::Utf82WString(out, "\xC3\xA9"));
    EXPECT_EQ(W(out), std::wstring(1, wchar_t(0xE9)));

    // A null source counts as success with an empty result, unlike the ANSI routines below, which
    // fail on it.
    EXPECT_TRUE(HFStringConversion::Utf82WString(out, nullptr));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(HFStringConversion::Utf82WString(out, "", 0));
    EXPECT_TRUE(out.isEmpty());

    // A counted text stops at its count; an embedded terminator ends the text there.
    ASSERT_TRUE(HFStringConversion::Utf82WString(out, "abcdef", 3));
    EXPECT_EQ(W(out), L"abc");
    THFString<char> narrow;
    // With count 2, only "ab" is converted even though the source continues.
    ASSERT_TRUE(HFStringConversion::Wide2Utf8String(narrow, L"abcdef", 2));
    EXPECT_EQ(A(narrow), "ab");
}

TEST(HFStringConversion, AnsiInTheCLocaleMapsBytesOneToOne)
{
    // The C locale makes each byte map to the code point of the same value, which every check in
    // this test depends on.
    CrtLocaleScope locale(CrtLocaleScope::C);

    THFString<wchar_t> wide;
    ASSERT_TRUE(HFStringConversion::Ansi2WString(wide, "caf\xE9"));
    EXPECT_EQ(W(wide), std::wstring(L"caf") + wchar_t(0xE9));

    // Every byte 0x01-0xFF and back.
    std::string all;
    // Byte 0 is left out because it would end the text.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    ASSERT_TRUE(HFStringConversion::Ansi2WString(wide, all.c_str()));
    for (int b = 1; b < 256; ++b)
        ASSERT_EQ(static_cast<int>(wide[b - 1]), b);
    THFString<char> narrow;
    ASSERT_TRUE(HFStringConversion::Wide2AString(narrow, &wide[0]));
    EXPECT_EQ(A(narrow), all);

    // A character above U+00FF has no narrow form: false, the target keeps its text.
    narrow = "kept";
    EXPECT_FALSE(HFStringConversion::Wide2AString(narrow, L"\x20AC"));
    EXPECT_EQ(A(narrow), "kept");

    // The empty text (only its terminator) and a null text fail and change nothing.
    wide = L"kept";
    EXPECT_FALSE(HFStringConversion::Ansi2WString(wide, "", 1));
    EXPECT_FALSE(HFStringConversion::Ansi2WString(wide, nullptr));
    EXPECT_FALSE(HFStringConversion::Wide2AString(narrow, nullptr));
    // Only wide is checked here; narrow still holds "kept" from the failed conversion above.
    EXPECT_EQ(W(wide), L"kept");

    // A counted text without terminator is converted from a terminated copy;
    // a new shorter text over a longer one reads exactly.
    wide = L"longer previous";
    ASSERT_TRUE(HFStringConversion::Ansi2WString(wide, "xyz!!", 3));
    EXPECT_EQ(W(wide), L"xyz");

    wchar_t buf[8] = {};
    // The buffer form returns the number of wide characters produced, 3 for these three bytes.
    EXPECT_EQ(HFStringConversion::Ansi2Wide(buf, "ab\xE9", 8), 3u);
    EXPECT_EQ(std::wstring(buf), std::wstring(L"ab") + wchar_t(0xE9));
    // A null source and a zero buffer size both report npos.
    EXPECT_EQ(HFStringConversion::Ansi2Wide(buf, nullptr, 8), HFStringConversion::npos);
    EXPECT_EQ(HFStringConversion::Ansi2Wide(buf, "ab", 0), HFStringConversion::npos);
    char nbuf[8] = {};
    // So does a character with no single-byte form in the C locale.
    EXPECT_EQ(HFStringConversion::Wide2Ansi(nbuf, L"\x20AC", 8), HFStringConversion::npos);
}

TEST(HFStringConversion, AnsiFollowsUtf8AfterTheLocaleSwitch)
{
    // In the user locale, the test expects narrow text to be UTF-8, so multi-byte sequences decode
    // to one or two wide units.
    CrtLocaleScope locale(CrtLocaleScope::User);

    THFString<wchar_t> wide;
    ASSERT_TRUE(HFStringConversion::Ansi2WString(wide, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    // The four-byte sequence becomes the surrogate pair D83D DE00, giving nine wide units in all.
    EXPECT_EQ(W(wide), (std::wstring{L'c', L'a', L'f', 0xE9, L' ', 0x20AC, L' ', 0xD83D, 0xDE00}));

    THFString<char> narrow;
    ASSERT_TRUE(HFStringConversion::Wide2AString(narrow, &wide[0]));
    EXPECT_EQ(A(narrow), "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");

    // A lone 0xE9 is no longer a character.
    wide = L"kept";
    EXPECT_FALSE(HFStringConversion::Ansi2WString(wide, "\xE9"));
    EXPECT_EQ(W(wide), L"kept");
}

TEST(HFStringConversion, ConverterClasses)
{
    CrtLocaleScope locale(CrtLocaleScope::C);

    THFString<wchar_t> wide(L"previous");
    // Each converter object is a temporary used as a statement; its only visible effect is the
    // text written into the target.
    HFAnsi2Wide(wide, "abc");
    EXPECT_EQ(W(wide), L"abc");
    HFAnsi2Wide(wide, "xyzzy", 2);
    EXPECT_EQ(W(wide), L"xy");
    THFString<char> narrow;
    HFWide2Ansi(narrow, L"wide");
    EXPECT_EQ(A(narrow), "wide");
    HFUtf82Wide(wide, "\xC0\x80");  // failed: only the target shows it
    EXPECT_TRUE(wide.isEmpty());
    HFWide2Utf8(narrow, L"\x00E9");
    EXPECT_EQ(A(narrow), "\xC3\xA9");

    HFAnsi2WideEx ex("owned");
    // Copies of the Ex converters own separate buffers: a copy or assignment holds the same text
    // at a different address.
    HFAnsi2WideEx copy(ex);
    HFAnsi2WideEx assigned("other");
    assigned = ex;
    EXPECT_STREQ(static_cast<const wchar_t*>(copy), L"owned");
    EXPECT_STREQ(static_cast<const wchar_t*>(assigned), L"owned");
    EXPECT_NE(static_cast<const wchar_t*>(copy), static_cast<const wchar_t*>(ex));
    // The temporaries are read within the full expression, before they are destroyed.
    EXPECT_STREQ(static_cast<const char*>(HFWide2AnsiEx(L"narrow")), "narrow");
    EXPECT_STREQ(static_cast<const char*>(HFWide2Utf8Ex(L"\x20AC")), "\xE2\x82\xAC");

    // The same-encoding forms hand back the caller's pointer.
    const wchar_t* text = L"mine";
    EXPECT_EQ(static_cast<const wchar_t*>(HFWide2WideEx(text)), text);
}
