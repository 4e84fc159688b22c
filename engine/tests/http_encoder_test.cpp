// URL, UTF-8 and ANSI encoders of the HTTP client library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/HttpEncoder.h"
#include "win/codepage.h"

using namespace Tarvo;

namespace {

// The Len functions return the length without the terminator, so one more element is allocated
// before encoding into the buffer.
std::wstring EncodeW(const wchar_t* text, BOOL utf8, UINT cp)
{
    std::vector<wchar_t> buffer(CHttpEncoderW::UrlEncodeLenW(text, utf8, cp) + 1);
    CHttpEncoderW::UrlEncodeW(buffer.data(), text, utf8, cp);
    return buffer.data();
}

std::wstring DecodeW(const wchar_t* text, BOOL utf8, UINT cp)
{
    std::vector<wchar_t> buffer(CHttpEncoderW::UrlDecodeLenW(text, utf8, cp) + 1);
    CHttpEncoderW::UrlDecodeW(buffer.data(), text, utf8, cp);
    return buffer.data();
}

// Turns a thrown library exception into "code:message"; wide messages are narrowed element by
// element, which keeps ASCII text intact, and a call that throws nothing yields "no exception".
template <class E, class F> std::string Thrown(F f)
{
    try {
        f();
    } catch (const httpclientexceptionW& e) {
        return std::to_string(e.ErrorCode()) + ":" +
               std::string(e.ErrorMessage(), e.ErrorMessage() + wcslen(e.ErrorMessage()));
    } catch (const httpclientexceptionA& e) {
        return std::to_string(e.ErrorCode()) + ":" + e.ErrorMessage();
    }
    return "no exception";
}

}  // namespace

TEST(HttpEncoder, UrlEncodingTable)
{
    struct Case {
        const wchar_t* text;
        BOOL utf8;
        UINT cp;
        const wchar_t* encoded;
    };
    const Case cases[] = {
        {L"a b-c", FALSE, CP_ACP, L"a+b%2Dc"},
        {L"/_.~*", FALSE, CP_ACP, L"%2F%5F%2E%7E%2A"},
        {L"Az09", FALSE, 1252, L"Az09"},
        {L"\u00e9", TRUE, 1252, L"%C3%A9"},
        {L"\u00e9", FALSE, 1252, L"%E9"},
        {L"\u20ac", FALSE, 1252, L"%80"},
        {L"\u0416", FALSE, 1252, L"%3F"},                // not in the code page: the default character
        {L"\xD83D\xDE00", TRUE, 1252, L"%F0%9F%98%80"},  // a surrogate pair is one character
        {L"\xD83D\xDE00", FALSE, CP_ACP, L"%F0%9F%98%80"},
        {L"", TRUE, CP_ACP, L""},
        {nullptr, TRUE, CP_ACP, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : L"(null)"));
        EXPECT_EQ(EncodeW(c.text, c.utf8, c.cp), c.encoded);
        // Every encoded character is ASCII, so the narrow length equals the length of the wide
        // expected text.
        EXPECT_EQ(CHttpEncoderW::UrlEncodeLenA(c.text, c.utf8, c.cp), wcslen(c.encoded));
        // 64 bytes hold the longest expected output, 15 characters for "/_.~*", plus the
        // terminator.
        char narrow[64];
        CHttpEncoderW::UrlEncodeA(narrow, c.text, c.utf8, c.cp);
        EXPECT_EQ(std::wstring(narrow, narrow + strlen(narrow)), c.encoded);
    }
    // The plain helper counts "a+b%2Dc": 1 + 1 + 1 + 1 + 3 = 7.
    EXPECT_EQ(_UrlEncodeLen("a b-c"), 7u);
    EXPECT_EQ(Thrown<void>([] { _UrlEncodeLen(nullptr); }), "0:_UrlEncodeLen: szStr can not be NULL.");
}

TEST(HttpEncoder, UrlDecodingTable)
{
    struct Case {
        const wchar_t* encoded;
        BOOL utf8;
        UINT cp;
        const wchar_t* text;  // null: invalid (code 109)
    };
    const Case cases[] = {
        {L"%41%6a+x", FALSE, 1252, L"Aj x"},   {L"%C3%A9", TRUE, 1252, L"\u00e9"},
        {L"%E9", FALSE, 1252, L"\u00e9"},      {L"%F0%9F%98%80", TRUE, 1252, L"\xD83D\xDE00"},
        {L"%C3%A9", FALSE, CP_ACP, L"\u00e9"}, {L"%C3A", TRUE, 1252, nullptr},
        {L"%4", FALSE, 1252, nullptr},         {L"%G1", FALSE, 1252, nullptr},
        {L"%80", TRUE, 1252, nullptr},         {L"", TRUE, 1252, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.encoded);
        if (c.text) {
            EXPECT_EQ(DecodeW(c.encoded, c.utf8, c.cp), c.text);
        } else {
            EXPECT_EQ(Thrown<void>([&] { DecodeW(c.encoded, c.utf8, c.cp); }).substr(0, 4), "109:");
        }
    }
    char narrow[16];
    // The narrow decoder reads the escapes as UTF-8 and writes code page 1252 bytes: 0xE9, a space
    // and "A", which gives the length of 3 below.
    CHttpEncoderW::UrlDecodeA(narrow, L"%C3%A9+%41", TRUE, 1252);
    EXPECT_STREQ(narrow, "\xE9 A");
    EXPECT_EQ(CHttpEncoderW::UrlDecodeLenA(L"%C3%A9+%41", TRUE, 1252), 3u);
}

// Null buffers, null character pointers and the CP_UTF8 and CP_UTF7 code pages for ANSI conversion
// each fail with error code 0.
TEST(HttpEncoder, ArgumentChecks)
{
    EXPECT_EQ(Thrown<void>([] { CHttpEncoderW::UrlEncodeW(nullptr, L"", TRUE, 0); }),
              "0:CHttpEncoderW::UrlEncodeW: szBuff can not be NULL.");
    EXPECT_EQ(Thrown<void>([] { CHttpEncoderA::Utf8Decode(nullptr, nullptr, 0); }),
              "0:CHttpEncoderA::Utf8Decode: szBuff can not be NULL.");
    EXPECT_EQ(Thrown<void>([] { CHttpEncoderW::AnsiEncodeLen(L"x", 65000); }),
              "0:CHttpEncoderW::AnsiEncodeLen: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    EXPECT_EQ(Thrown<void>([] { CHttpEncoderW::AnsiDecode(nullptr, "x", CP_UTF8); }),
              "0:CHttpEncoderW::AnsiDecode: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    EXPECT_EQ(Thrown<void>([] { CHttpEncoderA::_AnsiCharToUtf8Char(nullptr, "a", 0); }),
              "0:CHttpEncoderA::_AnsiCharToUtf8Char: szUtf8Char and szAnsiChar can not be NULL.");
}

TEST(HttpEncoder, Utf8AndAnsiConversions)
{
    char buffer[32];
    EXPECT_EQ(CHttpEncoderW::Utf8EncodeLen(L"\u00e9\xD83D\xDE00"), 6u);
    EXPECT_STREQ(CHttpEncoderW::Utf8Encode(buffer, L"\u00e9\xD83D\xDE00"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(CHttpEncoderW::AnsiEncodeLen(L"\u00e9", 1252), 1u);
    wchar_t wide[8];
    EXPECT_STREQ(CHttpEncoderW::AnsiDecode(wide, "\xE9", 1252), L"\u00e9");

    // Narrow text in the UTF-8 ANSI code page keeps its characters whole.
    EXPECT_EQ(CHttpEncoderA::UrlEncodeLenA("\xC3\xA9 x", TRUE, CP_ACP), 8u);
    CHttpEncoderA::UrlEncodeA(buffer, "\xC3\xA9 x", TRUE, CP_ACP);
    EXPECT_STREQ(buffer, "%C3%A9+x");
    CHttpEncoderA::UrlEncodeA(buffer, "\xE9", TRUE, 1252);
    EXPECT_STREQ(buffer, "%C3%A9");
    CHttpEncoderA::Utf8Encode(buffer, "\xE9t\xE9", 1252);
    EXPECT_STREQ(buffer, "\xC3\xA9t\xC3\xA9");
    // Utf8DecodeLen counts the code page bytes it produces: 0xC3 0xA9 become 0xE9 and "t" stays, 2
    // in all.
    EXPECT_EQ(CHttpEncoderA::Utf8DecodeLen("\xC3\xA9t", 1252), 2u);
    CHttpEncoderA::Utf8Decode(buffer, "\xC3\xA9t", 1252);
    EXPECT_STREQ(buffer, "\xE9t");
    // 0xC3 followed by 0x28, which is not a continuation byte, fails with 110, the UTF-8
    // conversion code, rather than the 109 of URL decoding.
    EXPECT_EQ(Thrown<void>([&] { CHttpEncoderA::Utf8Decode(buffer, "\xC3\x28", 1252); }).substr(0, 4), "110:");
    CHttpEncoderA::UrlDecodeA(buffer, "%C3%A9", TRUE, 1252);
    EXPECT_STREQ(buffer, "\xE9");
}
