/*
 * Checks the packed-decimal helpers, which map each 4-bit nibble to one of fifteen characters in
 * m_bcd_codes, high nibble first. Strings pack two characters per byte, filling the last low
 * nibble with F when the count is odd, and unpack to two characters per byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "hfdll/SBCD.h"

using HalvernFramework::Common::SBCD;

TEST(SBCD, Codes)
{
    EXPECT_EQ(std::wstring(SBCD::m_bcd_codes, 15), L"0123456789*# -+");
    EXPECT_EQ(SBCD::m_bcd_codes[15], L'\0');

    wchar_t out[2];
    // 0xA and 0xB are table positions 10 and 11.
    SBCD::Bcd2Char(0xAB, out);
    EXPECT_EQ(out[0], L'*');
    EXPECT_EQ(out[1], L'#');
    // F is the table's terminator slot, so it decodes to the null character.
    SBCD::Bcd2Char(0xF0, out);
    EXPECT_EQ(out[0], L'\0');
    EXPECT_EQ(out[1], L'0');

    // ORs into the nibble without clearing it first.
    unsigned char b = 0x01;
    EXPECT_TRUE(SBCD::char2Bcd(L'2', true, b));
    EXPECT_EQ(b, 0x21);
    // '+' is position 14, 0xE; ORed into the low nibble 1 it gives 0xF.
    EXPECT_TRUE(SBCD::char2Bcd(L'+', false, b));
    EXPECT_EQ(b, 0x2F);
    EXPECT_FALSE(SBCD::char2Bcd(L'a', false, b));
    EXPECT_EQ(b, 0x2F);

    EXPECT_EQ(SBCD::Bcd2Number(0x42), 42);
    // 0x0A decodes as 0 * 10 + 10.
    EXPECT_EQ(SBCD::Bcd2Number(0x0A), 10);  // not validated
}

TEST(SBCD, Strings)
{
    struct Case {
        const wchar_t* text;
        std::basic_string<unsigned char> bcd;
    } cases[] = {
        {L"123", {0x12, 0x3F}},
        {L"1234", {0x12, 0x34}},
        {L"*# -+0", {0xAB, 0xCD, 0xE0}},
        {L"9", {0x9F}},
    };
    for (const Case& c : cases) {
        const unsigned count = static_cast<unsigned>(std::wcslen(c.text));
        unsigned char packed[8];
        // The 0xEE prefill shows each output byte is set outright: 0x12 ORed into 0xEE would read
        // 0xFE.
        std::memset(packed, 0xEE, sizeof(packed));
        ASSERT_TRUE(SBCD::charString2BcdString(c.text, count, packed, sizeof(packed))) << c.text;
        EXPECT_EQ(std::basic_string<unsigned char>(packed, c.bcd.size()), c.bcd);

        wchar_t chars[16];
        const unsigned len = static_cast<unsigned>(c.bcd.size());
        // Decoding needs room for exactly two characters per byte; with room for 3 characters, two
        // bytes fail.
        ASSERT_TRUE(SBCD::BcdString2CharString(c.bcd.data(), len, chars, 2 * len));
        std::wstring expected(c.text);
        if (count % 2)
            expected.push_back(L'\0');  // the filler nibble reads as the 0 character
        EXPECT_EQ(std::wstring(chars, 2 * len), expected);
    }

    unsigned char packed[2] = {0x77, 0x77};
    EXPECT_FALSE(SBCD::charString2BcdString(L"12a", 3, packed, 2));
    EXPECT_EQ(packed[0], 0x12);                                      // written before the bad character
    EXPECT_FALSE(SBCD::charString2BcdString(L"123", 3, packed, 1));  // too small: nothing written
    EXPECT_EQ(packed[0], 0x12);

    wchar_t chars[3];
    const unsigned char bcd[2] = {0x12, 0x34};
    EXPECT_FALSE(SBCD::BcdString2CharString(bcd, 2, chars, 3));
}
