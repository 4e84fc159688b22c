// The C-runtime-style conversions and case folding in both locales.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cwctype>
#include <string>

#include "win/codepage.h"

using tessel::platform::CrtLocale;
namespace crt = tessel::crt;

namespace {

// Each test starts in the C locale and leaves the process in it.
class CrtText : public testing::Test {
protected:
    void TearDown() override { tessel::platform::SetCrtLocale(CrtLocale::C); }
};

const size_t kFailed = static_cast<size_t>(-1);

}  // namespace

TEST_F(CrtText, CLocaleMapsBytesOneToOne)
{
    EXPECT_EQ(tessel::platform::GetCrtLocale(), CrtLocale::C);
    std::string bytes;
    std::wstring wide;
    for (int b = 1; b < 256; ++b) {
        bytes += static_cast<char>(b);
        wide += static_cast<wchar_t>(b);
    }
    EXPECT_EQ(crt::mbstowcs(nullptr, bytes.c_str(), 0), 255u);
    std::wstring toWide(256, L'#');
    EXPECT_EQ(crt::mbstowcs(toWide.data(), bytes.c_str(), 256), 255u);
    EXPECT_EQ(toWide, wide + L'\0');

    std::string toNarrow(256, '#');
    EXPECT_EQ(crt::wcstombs(nullptr, wide.c_str(), 0), 255u);
    EXPECT_EQ(crt::wcstombs(toNarrow.data(), wide.c_str(), 256), 255u);
    EXPECT_EQ(toNarrow, bytes + '\0');

    // A wide character above 0xFF has no byte.
    errno = 0;
    EXPECT_EQ(crt::wcstombs(nullptr, L"a\u0100", 0), kFailed);
    EXPECT_EQ(errno, EILSEQ);
    char narrow[4];
    EXPECT_EQ(crt::wcstombs(narrow, L"\u20AC", 4), kFailed);
}

TEST_F(CrtText, UserLocaleFollowsUtf8)
{
    tessel::platform::SetCrtLocale(CrtLocale::User);
    // "é€" U+1F600: 1 + 2 + 3 + 4 bytes, 1 + 1 + 1 + 2 units.
    const char* utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::wstring wide = {L'a', 0xE9, 0x20AC, 0xD83D, 0xDE00};
    EXPECT_EQ(crt::mbstowcs(nullptr, utf8, 0), 5u);
    EXPECT_EQ(crt::wcstombs(nullptr, wide.c_str(), 0), 10u);

    struct Case {
        size_t count;
        size_t units;  // written; a pair that does not fit whole is left out
    } cases[] = {{6, 5}, {5, 5}, {4, 3}, {3, 3}, {2, 2}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::wstring toWide(6, L'#');
        EXPECT_EQ(crt::mbstowcs(toWide.data(), utf8, c.count), c.units);
        EXPECT_EQ(toWide.substr(0, c.units), wide.substr(0, c.units));
        // The terminator is written only when there is room for it.
        EXPECT_EQ(toWide[c.units], c.units < c.count ? L'\0' : L'#');
    }
    struct NarrowCase {
        size_t count;
        size_t bytes;  // written; a sequence that does not fit whole is left out
    } narrowCases[] = {{11, 10}, {10, 10}, {9, 6}, {6, 6}, {5, 3}, {1, 1}};
    for (const NarrowCase& c : narrowCases) {
        SCOPED_TRACE(c.count);
        std::string toNarrow(11, '#');
        EXPECT_EQ(crt::wcstombs(toNarrow.data(), wide.c_str(), c.count), c.bytes);
        EXPECT_EQ(toNarrow.substr(0, c.bytes), std::string(utf8, c.bytes));
        EXPECT_EQ(toNarrow[c.bytes], c.bytes < c.count ? '\0' : '#');
    }

    // Ill-formed text fails in this locale, and the explicit C locale still maps bytes.
    errno = 0;
    EXPECT_EQ(crt::mbstowcs(nullptr, "\xE9t\xE9", 0), kFailed);
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_EQ(crt::wcstombs(nullptr, std::wstring{L'a', 0xDC00}.c_str(), 0), kFailed);
    EXPECT_EQ(crt::mbstowcs(nullptr, "\xE9t\xE9", 0, CrtLocale::C), 3u);

    errno = 0;
    EXPECT_EQ(crt::mbstowcs(nullptr, nullptr, 0), kFailed);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(CrtText, CaseFoldingInTheCLocaleChangesOnlyAsciiLetters)
{
    for (wint_t c = 0; c < 0x10000; ++c) {
        const bool upper = c >= L'A' && c <= L'Z';
        const bool lower = c >= L'a' && c <= L'z';
        ASSERT_EQ(crt::towlower(c), upper ? c + 32 : c) << c;
        ASSERT_EQ(crt::towupper(c), lower ? c - 32 : c) << c;
    }
}

TEST_F(CrtText, CaseFoldingInTheUserLocaleIsUnicodeSimpleMapping)
{
    // glibc's own Unicode tables serve as the reference for the blocks covered.
    locale_t reference = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(reference, nullptr);
    tessel::platform::SetCrtLocale(CrtLocale::User);
    const std::pair<wint_t, wint_t> covered[] = {
        {0x0000, 0x017F}, {0x0370, 0x058F}, {0x1E00, 0x1EFF}, {0xFF00, 0xFFEF}};
    for (const auto& [first, last] : covered) {
        for (wint_t c = first; c <= last; ++c) {
            ASSERT_EQ(crt::towupper(c), towupper_l(c, reference)) << std::hex << c;
            ASSERT_EQ(crt::towlower(c), towlower_l(c, reference)) << std::hex << c;
        }
    }
    freelocale(reference);
    // Outside the covered blocks characters keep their case; surrogates are no letters.
    for (wint_t c : {0x0180u, 0x1F08u, 0x2C00u, 0xD801u})
        EXPECT_EQ(crt::towlower(c), c);
}

TEST_F(CrtText, CaseBlindComparison)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int c;     // sign in the C locale
        int user;  // sign in the user's locale
    } cases[] = {
        {L"Halvern", L"hALVERN", 0, 0},
        {L"\u00C9cole", L"\u00E9COLE", -1, 0},  // accented letters fold only in the user's locale
        {L"\u0391\u03B8", L"\u03B1\u0398", -1, 0},
        {L"_", L"A", -1, -1},  // compared in lower case: '_' < 'a'
        {L"abc", L"abcd", -1, -1},
        {L"b", L"A", 1, 1},
        {L"", L"", 0, 0},
    };
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        tessel::platform::SetCrtLocale(CrtLocale::C);
        EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.c);
        tessel::platform::SetCrtLocale(CrtLocale::User);
        EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.user);
    }
    EXPECT_EQ(_wcsnicmp(L"ABCx", L"abcy", 3), 0);
    EXPECT_LT(_wcsnicmp(L"ABCx", L"abcy", 4), 0);
    EXPECT_EQ(_wcsnicmp(nullptr, L"a", 0), 0);
    errno = 0;
    EXPECT_EQ(_wcsicmp(nullptr, L"a"), _NLSCMPERROR);
    EXPECT_EQ(errno, EINVAL);

    // Narrow text folds only ASCII letters in either locale: other bytes are UTF-8 pieces.
    for (CrtLocale locale : {CrtLocale::C, CrtLocale::User}) {
        tessel::platform::SetCrtLocale(locale);
        EXPECT_EQ(_stricmp("HTTPS", "https"), 0);
        EXPECT_NE(_stricmp("\xC3\x89", "\xC3\xA9"), 0);
        EXPECT_LT(_stricmp("_", "A"), 0);
        EXPECT_EQ(_strnicmp("Content-Typex", "content-typey", 12), 0);
        EXPECT_GT(_strnicmp("b", "A", 1), 0);
        EXPECT_EQ(_strnicmp(nullptr, "a", 1), _NLSCMPERROR);
    }
}

TEST(Utf16Le, BytesRoundTripWithAndWithoutBom)
{
    using namespace tessel::platform;
    const std::wstring text = {L'A', 0xE9, 0xD83D, 0xDE00, L'\0', L'z'};
    const std::string bare("A\0\xE9\0\x3D\xD8\x00\xDE\0\0z\0", 12);
    EXPECT_EQ(WideToUtf16Le(text, false), bare);
    EXPECT_EQ(WideToUtf16Le(text, true), "\xFF\xFE" + bare);

    std::wstring read = L"old";
    EXPECT_TRUE(Utf16LeToWide("\xFF\xFE" + bare, read));
    EXPECT_EQ(read, text);
    EXPECT_TRUE(Utf16LeToWide(bare, read));
    EXPECT_EQ(read, text);
    EXPECT_FALSE(Utf16LeToWide(bare.substr(0, 3), read));
    EXPECT_EQ(read, text);

    EXPECT_EQ(DetectTextEncoding("\xFF\xFE" + bare), TextEncoding::Utf16Le);
    EXPECT_EQ(DetectTextEncoding("\xEF\xBB\xBF[a]"), TextEncoding::Utf8Bom);
    EXPECT_EQ(DetectTextEncoding("[a]"), TextEncoding::Utf8);
    EXPECT_EQ(DetectTextEncoding(""), TextEncoding::Utf8);
}
