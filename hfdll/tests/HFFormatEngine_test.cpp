/*
 * Checks the framework's printf-style engine in narrow and wide form, against fixed texts and,
 * where it is meant to agree, against snprintf. Small helpers pass variable arguments to each
 * entry point: an unbounded buffer, a bounded buffer, a stream or standard output. The tests cover
 * integers, fixed point with exact binary expansions, text and characters under the C and user
 * locales, unknown or cut-off conversions, truncation and the counts returned.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hfdll/HFStringRoutines.h"
#include "support/CrtLocaleScope.h"

using HalvernFramework::HFStringRoutines;

namespace {

// N and Wd format without a bound, so callers must keep the output under 1024 characters.
std::string N(const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    HFStringRoutines::VSprintf(buf, fmt, ap);
    va_end(ap);
    return buf;
}

std::wstring Wd(const wchar_t* fmt, ...)
{
    wchar_t buf[1024];
    va_list ap;
    va_start(ap, fmt);
    HFStringRoutines::VSprintf(buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Returns VSnprintf's result, the number of characters written without the terminator, as
// BoundedBuffer checks.
template <typename T> int Bounded(T* buf, unsigned size, const T* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = HFStringRoutines::VSnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

template <typename T> int ToStream(FILE* f, const T* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = HFStringRoutines::VFprintf(f, fmt, ap);
    va_end(ap);
    return n;
}

template <typename T> int ToConsole(const T* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = HFStringRoutines::VPrintf(fmt, ap);
    va_end(ap);
    return n;
}

// Rewinds first, so the whole file is read whatever was written last.
std::string readAll(FILE* f)
{
    std::string text;
    rewind(f);
    int ch;
    while ((ch = fgetc(f)) != EOF)
        text.push_back(static_cast<char>(ch));
    return text;
}

// Widens each byte as its own code, which only suits the ASCII formats used here.
std::wstring widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

}  // namespace

TEST(HFFormatEngine, Integers)
{
    // With %05d the zeros go before the sign, so -42 gives 00-42.
    EXPECT_EQ(N("%d|%5d|%-5d|%05d", 42, 42, 42, -42), "42|   42|42   |00-42");
    // A plus sign is added only to values other than zero.
    EXPECT_EQ(N("%+d %+d %+d", 0, 5, -5), "0 +5 -5");
    EXPECT_EQ(N("%u %+u %+u", -1, 0, 7), "4294967295 0 +7");
    EXPECT_EQ(N("%i %d", INT32_MIN, INT32_MAX), "-2147483648 2147483647");
    // The # prefix is written even for zero, giving 0x0, and %+x ignores the plus.
    EXPECT_EQ(N("%#x %#X %#x %+x", 0, 255, 31, 31), "0x0 0XFF 0x1f 1f");
    // %#o gives 00 for zero, and uppercase %O is read as octal too.
    EXPECT_EQ(N("%#o %#o %o %O", 8, 0, 8, 8), "010 00 10 10");
    // Zero padding goes before sign and prefix; left-justified zero padding goes after.
    EXPECT_EQ(N("%#06x|%06d|%-06d|%-+6d|", 31, -12, -12, 12), "000x1f|000-12|-12000|+12   |");
    // A width narrower than the text never cuts it.
    EXPECT_EQ(N("%2d|%-2d|%1x", -123, -123, 0xABC), "-123|-123|abc");
    // Integers are read as 32 bits: %ld and %d agree, a wider argument is cut.
    EXPECT_EQ(N("%ld %d", 0x100000005LL, 0x100000005LL), "5 5");
}

TEST(HFFormatEngine, FixedPoint)
{
    // Each case gives the format, the double and the expected text.
    struct Case {
        const char* fmt;
        double value;
        const char* text;
    } cases[] = {
        {"%.2f", 1.005, "1.00"},  // the double lies just below 1.005
        {"%.1f", 1.96, "2.0"},
        {"%.1f", 9.96, "10.0"},  // the carry runs into the integer part
        {"%.2f", 99.999, "100.00"},
        {"%.0f", 2.7, "2"},
        {"%f", 1.0, "1"},
        {"%f", 2.5, "2.5"},
        {"%f", 0.5, "0.5"},
        {"%f", 1.25, "1.25"},
        {"%f", 0.1, "0.1"},
        {"%f", 2.0 / 3.0, "0.66666666666666660745477201999165117740631103515625"},
        {"%+f", 0.0, "+0"},
        {"%f", -0.0, "0"},
        {"%f", -1.5, "-1.5"},
        {"%.3f", -2.25, "-2.250"},
        {"%08.2f", -3.14159, "000-3.14"},
        {"%-8.1f|", -3.14159, "-3.1    |"},
        {"%.f", 0.25, "0.25"},    // a point without digits gives no precision
        {"%.5.1f", 0.25, "0.3"},  // a further point starts the precision again
        {"%f", 4294967296.5, "4294967296.5"},
    };
    // Without a precision the fraction is printed exactly with trailing zeros dropped. So 1.0
    // gives 1, 2.0/3.0 gives its full binary expansion, and negative zero prints as 0.
    for (const Case& c : cases)
        EXPECT_EQ(N(c.fmt, c.value), c.text) << c.fmt << " " << c.value;

    // Texts that would be longer than 121 characters are cut at that bound.
    EXPECT_EQ(N("%f", std::ldexp(1.0, -600)).size(), 121u);
    EXPECT_EQ(N("%.300f", 1.0).size(), 121u);
    EXPECT_LE(N("%f", 1e300).size(), 121u);
    // Infinity and NaN are spelled in lower case.
    EXPECT_EQ(N("%f %f", INFINITY, NAN), "inf nan");
}

TEST(HFFormatEngine, TextsAndCharacters)
{
    // The C locale fixes how narrow and wide text convert in the cases below.
    CrtLocaleScope locale(CrtLocaleScope::C);

    // The narrow engine: %s narrow, %ls and %ts wide (converted).
    EXPECT_EQ(N("[%s|%ls|%ts]", "a", L"b", L"c"), "[a|b|c]");
    // In the narrow engine only a null %s prints (null), and null wide texts print nothing. The
    // wide engine prints (null) only for %ls.
    EXPECT_EQ(N("[%s|%ls|%ts]", nullptr, nullptr, nullptr), "[(null)||]");
    EXPECT_EQ(N("[%c|%lc|%tc|%c]", 'x', L'y', 0x1234, 0), "[x|y||]");  // U+1234 has no narrow form
    // U+20AC has no narrow form in the C locale, so it drops out.
    EXPECT_EQ(N("[%ls]", L"\x20AC"), "[]");
    // Zero padding applies to %s too, and a precision does not cut a text: %.1s still gives abc.
    EXPECT_EQ(N("%5s|%-5s|%05s|%.1s", "ab", "ab", "ab", "abc"), "   ab|ab   |000ab|abc");

    // The wide engine: %s narrow (converted), %ls wide, %ts wide (converted).
    EXPECT_EQ(Wd(L"[%s|%ls|%ts]", "a\xE9", L"b", L"c"), std::wstring(L"[a") + wchar_t(0xE9) + L"|b|c]");
    EXPECT_EQ(Wd(L"[%s|%ls|%ts]", nullptr, nullptr, nullptr), L"[|(null)|]");
    // %c uses only the low byte of 0x1E9, giving U+00E9, while %lc keeps U+20AC whole; a zero
    // character adds nothing.
    EXPECT_EQ(Wd(L"[%c|%lc|%c]", 0x1E9, 0x20AC, 0), std::wstring(L"[") + wchar_t(0xE9) + L"|\x20AC|]");
}

TEST(HFFormatEngine, TextsAfterTheLocaleSwitch)
{
    CrtLocaleScope locale(CrtLocaleScope::User);
    // Here U+20AC goes out as the three UTF-8 bytes and is read back from them.
    EXPECT_EQ(N("[%ls]", L"\x20AC"), "[\xE2\x82\xAC]");
    EXPECT_EQ(Wd(L"[%s]", "\xE2\x82\xAC"), L"[\x20AC]");
    EXPECT_EQ(Wd(L"[%c]", 0xE9), L"[]");  // a lone lead byte is no character
}

TEST(HFFormatEngine, UnrecognisedAndPartialSpecifications)
{
    // An unknown conversion prints as % plus its letter, with flags, width and precision dropped.
    // %% gives one %, and a lone % at the end gives nothing.
    EXPECT_EQ(N("%k|%5k|%-+#05.3tlk|%% %"), "%k|%k|%k|% ");
    EXPECT_EQ(N("abc%"), "abc");
    EXPECT_EQ(N("abc%-05.2l"), "abc");  // ends inside a conversion
    EXPECT_EQ(N("%+-d", 5), "%-d");     // flags out of order end the conversion
    // A space is no flag here, so % d stays as written.
    EXPECT_EQ(N("% d", 5), "% d");
    EXPECT_EQ(N("%e %d", 7), "%e 7");  // no argument is taken for an unknown conversion
    // The wide engine follows the same rules for unknown and unfinished conversions.
    EXPECT_EQ(Wd(L"%k%"), L"%k");
}

TEST(HFFormatEngine, AgreesWithTheCLibraryWhereMeantTo)
{
    const char* intFormats[] = {"%d", "%i", "%7d", "%-7d|", "%012d", "%u", "%3u",  "%-12u|", "%010u",
                                "%x", "%X", "%9x", "%-9X|", "%09x",  "%o", "%11o", "%-11o|"};
    // Every format and value here is compared with snprintf in both engines.
    const int values[] = {1, 7, 42, 255, 4096, 65535, 123456789, 2147483647};
    for (const char* fmt : intFormats)
        for (int v : values) {
            char expected[64];
            snprintf(expected, sizeof(expected), fmt, v);
            EXPECT_EQ(N(fmt, v), expected) << fmt << " " << v;
            EXPECT_EQ(Wd(widen(fmt).c_str(), v), widen(expected)) << fmt << " " << v;
        }
    // These formats leave out the zero flag, which the engine places before the sign.
    const char* signedFormats[] = {"%d", "%+d", "%6d", "%-6d|", "%+8i"};
    for (const char* fmt : signedFormats)
        for (int v : {-1, -42, -100000, INT32_MIN, 3}) {
            char expected[64];
            snprintf(expected, sizeof(expected), fmt, v);
            EXPECT_EQ(N(fmt, v), expected) << fmt << " " << v;
        }
    // Zero is left out because the engine prefixes it, giving 0x0.
    const char* altFormats[] = {"%#x", "%#X", "%#o", "%#10x", "%-#10X|"};
    for (const char* fmt : altFormats)
        for (int v : {1, 8, 31, 0x7FFFFFFF}) {
            char expected[64];
            snprintf(expected, sizeof(expected), fmt, v);
            EXPECT_EQ(N(fmt, v), expected) << fmt << " " << v;
        }
    const char* strFormats[] = {"%s", "%12s", "%-12s|", "%c"};
    for (const char* fmt : strFormats) {
        char expected[64];
        if (fmt[std::strlen(fmt) - 1] == 'c') {
            snprintf(expected, sizeof(expected), fmt, 'Q');
            EXPECT_EQ(N(fmt, 'Q'), expected);
        } else {
            snprintf(expected, sizeof(expected), fmt, "printer");
            EXPECT_EQ(N(fmt, "printer"), expected);
        }
    }
    // Without a precision the engine prints a binary fraction exactly, as
    // the C library does with enough digits.
    for (int k = 1; k < 4096; k += 37) {
        // k/4096 has at most twelve binary fraction digits, so %.12f is exact. For example, k = 1
        // gives 1234.000244140625, and cutting trailing zeros leaves the engine's form.
        const double v = 1234.0 + k / 4096.0;
        char expected[64];
        snprintf(expected, sizeof(expected), "%.12f", v);
        std::string trimmed(expected);
        trimmed.erase(trimmed.find_last_not_of('0') + 1);
        EXPECT_EQ(N("%f", v), trimmed) << v;
    }
}

TEST(HFFormatEngine, BoundedBuffer)
{
    char buf[8];
    std::memset(buf, 'Z', sizeof(buf));
    // A bound of 4 leaves room for three characters and the terminator, and the return counts the
    // three.
    EXPECT_EQ(Bounded(buf, 4, "abcdef"), 3);
    EXPECT_STREQ(buf, "abc");

    std::memset(buf, 'Z', sizeof(buf));
    // A bound of 0 writes nothing, not even a terminator.
    EXPECT_EQ(Bounded(buf, 0, "abcdef"), 0);
    EXPECT_EQ(buf[0], 'Z');

    // Output stops inside a conversion and is still terminated.
    EXPECT_EQ(Bounded(buf, 6, "%d-%s", 1234, "xyz"), 5);
    EXPECT_STREQ(buf, "1234-");
    // The padding after -7 is cut, leaving two characters.
    EXPECT_EQ(Bounded(buf, 3, "%-5d", -7), 2);
    EXPECT_STREQ(buf, "-7");
    // A bound of 1 holds only the terminator.
    EXPECT_EQ(Bounded(buf, 1, "%d", 5), 0);
    EXPECT_STREQ(buf, "");

    wchar_t wbuf[8];
    // The bound counts wide characters: five hold wide and its terminator.
    EXPECT_EQ(Bounded(wbuf, 5, L"%ls!", L"wide text"), 4);
    EXPECT_STREQ(wbuf, L"wide");
}

TEST(HFFormatEngine, StreamAndConsole)
{
    CrtLocaleScope locale(CrtLocaleScope::C);

    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    // The return is the number of characters written, four for n=5;.
    EXPECT_EQ(ToStream(f, "%s=%d;", "n", 5), 4);
    // In the C locale U+00E9 goes out as the single byte 0xE9, so six characters make six bytes.
    EXPECT_EQ(ToStream(f, L"%ls=%X;", L"w\xE9", 0xAB), 6);
    EXPECT_EQ(readAll(f), "n=5;w\xE9=AB;");
    fclose(f);

    // The C locale cannot write U+20AC: formatting stops there.
    f = tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ToStream(f, L"ab\x20AC"
                          L"cd"),
              2);
    EXPECT_EQ(readAll(f), "ab");
    fclose(f);

    // The console is standard output.
    fflush(stdout);
    FILE* capture = tmpfile();
    ASSERT_NE(capture, nullptr);
    // Standard output is flushed before descriptor 1 is pointed at the temporary file and again
    // before it is restored, so only the engine's output lands there.
    const int saved = dup(1);
    dup2(fileno(capture), 1);
    const int narrow = ToConsole("[%d]", 1);
    const int wide = ToConsole(L"[%ls]", L"2");
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(narrow, 3);
    EXPECT_EQ(wide, 3);
    EXPECT_EQ(readAll(capture), "[1][2]");
    fclose(capture);
}

TEST(HFFormatEngine, WideStreamWritesUtf8AfterTheLocaleSwitch)
{
    CrtLocaleScope locale(CrtLocaleScope::User);
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    const wchar_t text[] = {L'<', 0x20AC, 0xD83D, 0xDE00, L'>', 0};
    // The return counts the five wide units, the surrogate pair as two, while the pair becomes one
    // four-byte UTF-8 sequence.
    EXPECT_EQ(ToStream(f, text), 5);
    EXPECT_EQ(readAll(f), "<\xE2\x82\xAC\xF0\x9F\x98\x80>");
    fclose(f);
}
