#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "win/wprintf.h"
#include "win/wtext.h"

using tessel::platform::Utf8ToWide;
using tessel::platform::WideToUtf8;

TEST(WText, RoundTripsBmpAndSurrogatePairs)
{
    // U+00E9, U+20AC, U+1F600 (as a surrogate pair of two wchar_t elements).
    const std::wstring wide = {L'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, L'z'};
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    EXPECT_EQ(WideToUtf8(wide), utf8);
    EXPECT_EQ(Utf8ToWide(utf8), wide);
}

TEST(WText, IllFormedInputBecomesReplacement)
{
    struct Case {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"\xFF", {0xFFFD}},
        {"a\xC3", {L'a', 0xFFFD}},       // truncated sequence
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},  // overlong form
        {"\xED\xA0\x80", {0xFFFD}},      // encoded surrogate
        {"\xE2\x82x", {0xFFFD, L'x'}},   // broken continuation
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;

    EXPECT_EQ(WideToUtf8(std::wstring{0xD800, L'a'}), "\xEF\xBF\xBD"
                                                      "a");
    EXPECT_EQ(WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
}

TEST(WideFormat, BoundedCallsFollowTheRuntimesContract)
{
    wchar_t buffer[8];
    wmemset(buffer, L'#', 8);
    EXPECT_EQ(_snwprintf(buffer, 8, L"%s=%d", L"ab", 7), 4);
    EXPECT_EQ(std::wstring(buffer), L"ab=7");

    wmemset(buffer, L'#', 8);
    EXPECT_EQ(_snwprintf(buffer, 4, L"%s=%d", L"ab", 7), 4) << "fits exactly: no terminator";
    EXPECT_EQ(std::wstring(buffer, 5), L"ab=7#");
    wmemset(buffer, L'#', 8);
    EXPECT_EQ(_snwprintf(buffer, 3, L"%s", L"abcdef"), -1);
    EXPECT_EQ(std::wstring(buffer, 4), L"abc#");

    // Narrow text with bytes above 0x7F, in the C locale: one character a
    // byte (the C library's wide printf fails on it).
    EXPECT_EQ(_snwprintf(buffer, 8, L"%hs|%S", "\xE9t", "\xFF"), 4);
    EXPECT_EQ(std::wstring(buffer), L"\u00e9t|\u00ff");

    std::vector<wchar_t> window(1100, L'#');
    EXPECT_EQ(wsprintfW(window.data(), L"%s", std::wstring(2000, L'x').c_str()), 1023);
    EXPECT_EQ(window[1022], L'x');
    EXPECT_EQ(window[1023], L'\0');
    EXPECT_EQ(window[1024], L'#');
}
