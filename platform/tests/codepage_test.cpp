// MultiByteToWideChar / WideCharToMultiByte, checked against glibc's iconv.
#include <gtest/gtest.h>

#include <iconv.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "win/codepage.h"
#include "win/error.h"

namespace {

// iconv's conversion of the whole input, or nothing when it refuses it.
std::optional<std::string> Iconv(const char* to, const char* from, std::string_view input)
{
    // A failed open means iconv does not know one of the encodings, which counts as a refusal.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in(input);
    // Four output bytes per input byte plus slack, enough for the conversions made here between
    // UTF-8, UTF-16, UTF-32 and one-byte code pages.
    std::string out(4 * in.size() + 16, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // An error, or any input left unconverted, counts as a refusal of the whole input.
    if (done == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    // Trims the buffer to what iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

std::wstring WideOfUtf16Le(const std::string& bytes)
{
    std::wstring wide;
    // Records a test failure when the conversion reports false, then returns what it holds.
    EXPECT_TRUE(tessel::platform::Utf16LeToWide(bytes, wide));
    return wide;
}

std::string Utf16LeOfWide(std::wstring_view wide)
{
    return tessel::platform::WideToUtf16Le(wide, false);
}

struct Converted {
    std::optional<std::wstring> wide;
    std::optional<std::string> narrow;
    // GetLastError after the size query; 0 when that succeeded, since the helpers clear it first.
    DWORD error = 0;
    // -1 is neither TRUE nor FALSE, so a value still at -1 shows the function never wrote the
    // flag.
    BOOL usedDefault = -1;
};

// Asks for the size, then converts into a buffer of exactly that size; the
// two counts must agree.
Converted ToWide(UINT codePage, DWORD flags, std::string_view input)
{
    Converted result;
    // Cleared so that error holds only what this call set.
    SetLastError(0);
    const int size = MultiByteToWideChar(codePage, flags, input.data(), static_cast<int>(input.size()), nullptr, 0);
    result.error = GetLastError();
    // Size 0 means failure: wide stays empty and only error is kept.
    if (size == 0)
        return result;
    std::wstring out(size, L'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, flags, input.data(), static_cast<int>(input.size()), out.data(), size),
              size);
    result.wide = out;
    return result;
}

Converted ToNarrow(UINT codePage, DWORD flags, std::wstring_view input, const char* defaultChar = nullptr,
                   bool askUsedDefault = false)
{
    Converted result;
    // The flag is passed only when the test asks for it, and the same pointer goes to both calls.
    BOOL* used = askUsedDefault ? &result.usedDefault : nullptr;
    SetLastError(0);
    const int size = WideCharToMultiByte(codePage, flags, input.data(), static_cast<int>(input.size()), nullptr, 0,
                                         defaultChar, used);
    result.error = GetLastError();
    if (size == 0)
        return result;
    std::string out(size, '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, flags, input.data(), static_cast<int>(input.size()), out.data(), size,
                                  defaultChar, used),
              size);
    result.narrow = out;
    return result;
}

// The five bytes to which code page 1252 assigns no character.
bool Is1252Undefined(int byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

TEST(CodePage1252, EveryByteMatchesIconvAndRoundTrips)
{
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string narrow(1, static_cast<char>(byte));
        // MB_ERR_INVALID_CHARS is passed, yet each of the 256 bytes must still convert to exactly
        // one wide character.
        const Converted wide = ToWide(1252, MB_ERR_INVALID_CHARS, narrow);
        ASSERT_TRUE(wide.wide);
        ASSERT_EQ(wide.wide->size(), 1u);
        const std::optional<std::string> reference = Iconv("UTF-16LE", "WINDOWS-1252", narrow);
        if (Is1252Undefined(byte)) {
            // glibc refuses the five undefined bytes; Windows maps them to the C1 controls.
            EXPECT_FALSE(reference);
            EXPECT_EQ((*wide.wide)[0], byte);
        } else {
            ASSERT_TRUE(reference);
            EXPECT_EQ(*wide.wide, WideOfUtf16Le(*reference));
            // glibc's two names for the code page must give the same result.
            EXPECT_EQ(Iconv("UTF-16LE", "CP1252", narrow), reference);
        }
        // Converting back must give the same byte without the default character, the five C1
        // controls included.
        const Converted back = ToNarrow(1252, 0, *wide.wide, nullptr, true);
        EXPECT_EQ(back.narrow, narrow);
        EXPECT_EQ(back.usedDefault, FALSE);
    }
}

TEST(CodePage1252, CharactersWithoutAByteBecomeTheDefaultCharacter)
{
    struct Case {
        std::wstring wide;
        const char* defaultChar;
        std::string narrow;
        BOOL used;
    } cases[] = {
        {L"caf\u00E9 \u20AC5", nullptr,
         "caf\xE9 \x80"
         "5",
         FALSE},
        {L"\u0100\u4E2D", nullptr, "??", TRUE},                // no best fit: A-macron does not become A
        {L"x\u0080", "#", "x#", TRUE},                         // U+0080 is not the byte 0x80
        {{L'a', 0xD83D, 0xDE00, L'b'}, nullptr, "a?b", TRUE},  // a surrogate pair is one character
        {{0xDC00, 0xD800}, "*", "**", TRUE},                   // lone surrogates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow);
        // A null defaultChar expects '?' in place of each character that has no byte.
        const Converted result = ToNarrow(1252, 0, c.wide, c.defaultChar, true);
        EXPECT_EQ(result.narrow, c.narrow);
        EXPECT_EQ(result.usedDefault, c.used);
    }
}

TEST(CodePageUtf8, ManyStringsMatchIconvBothWays)
{
    // Code points from every UTF-8 length, surrogate pairs included.
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x01, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
    // A fixed seed gives the same 500 random strings on every run.
    std::mt19937 random(1252);
    for (int round = 0; round < 500; ++round) {
        std::u32string text;
        const int length = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            const auto& range = ranges[random() % std::size(ranges)];
            // The ranges start at U+0001 and skip U+D800..U+DFFF. So no string contains a NUL, and
            // the terminated counts below include exactly one terminator.
            text += static_cast<char32_t>(range.first + random() % (range.second - range.first + 1));
        }
        // The code points are read as UTF-32LE bytes for iconv, which supplies the reference UTF-8
        // and UTF-16.
        const std::string utf32(reinterpret_cast<const char*>(text.data()), text.size() * 4);
        const std::optional<std::string> utf8 = Iconv("UTF-8", "UTF-32LE", utf32);
        const std::optional<std::string> utf16 = Iconv("UTF-16LE", "UTF-32LE", utf32);
        ASSERT_TRUE(utf8 && utf16);
        const std::wstring wide = WideOfUtf16Le(*utf16);

        // CP_ACP must give the same results as CP_UTF8.
        for (UINT codePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
            const Converted toWide = ToWide(codePage, MB_ERR_INVALID_CHARS, *utf8);
            ASSERT_EQ(toWide.wide, wide) << *utf8;
            // The input has no lone surrogates, so strict mode must succeed.
            const Converted toNarrow = ToNarrow(codePage, WC_ERR_INVALID_CHARS, wide);
            ASSERT_EQ(toNarrow.narrow, utf8);
        }
        // The terminated form converts and counts the terminator.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8->c_str(), -1, nullptr, 0), static_cast<int>(wide.size()) + 1);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr),
                  static_cast<int>(utf8->size()) + 1);
    }
}

TEST(CodePageUtf8, IllFormedBytesBecomeReplacementOrFailWhenStrict)
{
    const std::string cases[] = {
        "\x80",              // stray continuation byte
        "a\xC3",             // cut short
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong, three bytes
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF8\x88\x80\x80\x80",
        "\xE2\x82x",
        "\xFF",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // Each case is ill-formed to iconv as well.
        EXPECT_FALSE(Iconv("UTF-16LE", "UTF-8", bytes));
        const Converted lenient = ToWide(CP_UTF8, 0, bytes);
        ASSERT_TRUE(lenient.wide);
        // Without the strict flag the bad sequence becomes at least one U+FFFD.
        EXPECT_NE(lenient.wide->find(L'\uFFFD'), std::wstring::npos);
        const Converted strict = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, bytes);
        EXPECT_FALSE(strict.wide);
        EXPECT_EQ(strict.error, ERROR_NO_UNICODE_TRANSLATION);
    }
}

TEST(CodePageUtf8, LoneSurrogatesBecomeReplacementOrFailWhenStrict)
{
    const std::wstring cases[] = {{0xD800}, {L'a', 0xDC00}, {0xDE00, 0xD83D}, {0xD83D, L'x'}};
    for (const std::wstring& wide : cases) {
        // Pairs in the wrong order, or cut short, are lone surrogates, which iconv refuses.
        EXPECT_FALSE(Iconv("UTF-8", "UTF-16LE", Utf16LeOfWide(wide)));
        const Converted lenient = ToNarrow(CP_UTF8, 0, wide);
        ASSERT_TRUE(lenient.narrow);
        // The UTF-8 bytes of U+FFFD.
        EXPECT_NE(lenient.narrow->find("\xEF\xBF\xBD"), std::string::npos);
        const Converted strict = ToNarrow(CP_UTF8, WC_ERR_INVALID_CHARS, wide);
        EXPECT_FALSE(strict.narrow);
        EXPECT_EQ(strict.error, ERROR_NO_UNICODE_TRANSLATION);
    }
}

TEST(CodePage, ExplicitLengthsAndEmbeddedNulls)
{
    wchar_t wide[8];
    std::fill(std::begin(wide), std::end(wide), L'#');
    // An explicit length converts exactly those bytes: no terminator is added.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab\0c", 4, wide, 8), 4);
    // Only four elements are written; the fifth still holds '#'.
    EXPECT_EQ(std::wstring(wide, 5), std::wstring(L"ab\0c#", 5));
    std::fill(std::begin(wide), std::end(wide), L'#');
    // A length of 2 stops before 'c'.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 2, wide, 8), 2);
    EXPECT_EQ(std::wstring(wide, 3), L"ab#");

    char narrow[8];
    std::fill(std::begin(narrow), std::end(narrow), '#');
    // With an explicit length, the wide null is converted like any other character.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\u00E9\0x", 3, narrow, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(narrow, 4), std::string("\xE9\0x#", 4));
    // An empty terminated string gives only its terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"", -1, narrow, 8, nullptr, nullptr), 1);
    EXPECT_EQ(narrow[0], '\0');
}

TEST(CodePage, TooSmallOutputFailsWithoutSplittingACharacter)
{
    // "a" U+1F600 "b": four UTF-16 units, six UTF-8 bytes.
    const char* utf8 = "a\xF0\x9F\x98\x80"
                       "b";
    const wchar_t wideText[] = {L'a', 0xD83D, 0xDE00, L'b', 0};
    struct Case {
        int size;
        int filled;  // elements written before the failure
    } wideCases[] = {{1, 1}, {2, 1}, {3, 3}};
    // Size 2 has room for 'a' and only half of the surrogate pair, so only 'a' is written; size 3
    // fits the pair but not 'b'.
    for (const Case& c : wideCases) {
        wchar_t out[4] = {L'#', L'#', L'#', L'#'};
        SetLastError(0);
        // The call fails with ERROR_INSUFFICIENT_BUFFER but keeps the whole characters that fit.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, 6, out, c.size), 0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(std::wstring(out, c.filled), std::wstring(wideText, c.filled)) << c.size;
        EXPECT_EQ(out[c.filled], L'#') << c.size;
    }
    wchar_t exact[4];
    // Four units fit exactly.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, 6, exact, 4), 4);

    Case narrowCases[] = {{1, 1}, {4, 1}, {5, 5}};
    // Size 4 leaves three bytes after 'a' for U+1F600's four, so only 'a' is written; size 5 fits
    // it but not 'b'.
    for (const Case& c : narrowCases) {
        char out[6] = {'#', '#', '#', '#', '#', '#'};
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wideText, 4, out, c.size, nullptr, nullptr), 0);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(std::string(out, c.filled), std::string(utf8, c.filled)) << c.size;
        EXPECT_EQ(out[c.filled], '#') << c.size;
    }
    // The terminated form needs room for the terminator too.
    char out[6];
    // Six bytes of text plus the terminator need 7.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wideText, -1, out, 6, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePage, BadArgumentsAreRefused)
{
    wchar_t wide[4];
    char narrow[4];
    BOOL used = -1;
    const char defaultChar[] = "?";
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    } cases[] = {
        {"null input", [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"zero length", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"length -2", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", -2, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"negative size", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, wide, -1); }, ERROR_INVALID_PARAMETER},
        {"null output", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 4); }, ERROR_INVALID_PARAMETER},
        {"code page 932", [&] { return MultiByteToWideChar(932, 0, "a", 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"UTF-7", [&] { return MultiByteToWideChar(CP_UTF7, 0, "a", 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"Mac code page", [&] { return MultiByteToWideChar(CP_MACCP, 0, "a", 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"MB_PRECOMPOSED on UTF-8", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"unknown flag", [&] { return MultiByteToWideChar(1252, 0x100, "a", 1, wide, 4); }, ERROR_INVALID_FLAGS},
        {"wide null input", [&] { return WideCharToMultiByte(CP_UTF8, 0, nullptr, 1, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"wide zero length", [&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", 0, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"wide null output", [&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", 1, nullptr, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 default char",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", 1, narrow, 4, defaultChar, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 used flag", [&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", 1, narrow, 4, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"strict flag on 1252",
         [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, L"a", 1, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {"code page 437", [&] { return WideCharToMultiByte(437, 0, L"a", 1, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    // Each bad call must return 0 and set its listed error.
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // None of the failing calls wrote the used-default flag.
    EXPECT_EQ(used, -1);
}

TEST(CodePage, AnsiCodePageIsUtf8WithTheAnsiArgumentRules)
{
    // Code written for an ANSI code page passes MB_PRECOMPOSED and asks for
    // the used-default flag; here the ANSI code page is UTF-8.
    wchar_t wide[4];
    // MB_PRECOMPOSED is refused for CP_UTF8 but accepted for CP_ACP; the count 2 is U+00E9 plus
    // the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "\xC3\xA9", -1, wide, 4), 2);
    EXPECT_EQ(std::wstring(wide), L"\u00E9");
    char narrow[8];
    BOOL used = -1;
    // A default character and the used flag are refused for CP_UTF8 but accepted for CP_OEMCP; 4
    // is the three bytes of U+20AC plus the terminator, and used stays FALSE.
    EXPECT_EQ(WideCharToMultiByte(CP_OEMCP, 0, L"\u20AC", -1, narrow, 8, "?", &used), 4);
    EXPECT_EQ(std::string(narrow), "\xE2\x82\xAC");
    EXPECT_EQ(used, FALSE);
    // 0xE2 opens a UTF-8 sequence, yet neither it nor 0x81 in code page 1252 counts as a DBCS lead
    // byte.
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_ACP, 0xE2));
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x81));
}
