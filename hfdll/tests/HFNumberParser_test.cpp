/*
 * Checks the narrow and wide forms of the unsigned and signed 32-bit number parsers against tables
 * of text, count and radix, where every rejected input is expected to give zero. The helpers U and
 * S run each row through both character widths and report any disagreement before returning the
 * narrow result, so each row tests two overloads. A count of zero reads up to the terminator,
 * while a nonzero count reads exactly that many characters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "hfdll/HFStringRoutines.h"

namespace {

uint32_t U(const char* text, unsigned len, unsigned char radix)
{
    // Both widths must agree on every case.
    const std::wstring wide(text, text + std::strlen(text));
    const uint32_t narrow = HalvernFramework::HFStringRoutines::StrToUInt32(text, len, radix);
    // A mismatch is a non-fatal EXPECT, so the narrow value is still returned and checked against
    // the table by the caller.
    EXPECT_EQ(narrow, HalvernFramework::HFStringRoutines::StrToUInt32(wide.c_str(), len, radix)) << text;
    return narrow;
}

int32_t S(const char* text, unsigned len, unsigned char radix)
{
    const std::wstring wide(text, text + std::strlen(text));
    const int32_t narrow = HalvernFramework::HFStringRoutines::StrToSInt32(text, len, radix);
    EXPECT_EQ(narrow, HalvernFramework::HFStringRoutines::StrToSInt32(wide.c_str(), len, radix)) << text;
    return narrow;
}

}  // namespace

TEST(HFNumberParser, Unsigned)
{
    struct Case {
        const char* text;
        unsigned len;
        // Stored as unsigned rather than unsigned char so the failure message prints the radix as
        // a number instead of as a character.
        unsigned radix;
        uint32_t value;
    } cases[] = {
        {"FF", 0, 16, 255},
        {"ff", 0, 16, 0},  // lower case is not a digit
        {"12", 1, 10, 1},
        {"12", 0, 17, 0},
        {"12", 0, 0, 0},
        {"101", 0, 2, 5},
        {"777", 0, 8, 511},
        {"", 0, 10, 0},
        {"4294967295", 0, 10, 4294967295u},
        {"FFFFFFFF", 0, 16, 0xFFFFFFFFu},
        // Overflow is detected exactly, also when the wrapped value would grow.
        {"4294967296", 0, 10, 0},
        {"9999999999", 0, 10, 0},
        {"1FFFFFFFF", 0, 16, 0},
        {"100000000", 0, 16, 0},
        // A digit not below the radix ends the parse as invalid.
        {"1F", 0, 10, 0},
        {"2", 0, 2, 0},
        {"8", 0, 8, 0},
        {"12 ", 0, 10, 0},
        {"-1", 0, 10, 0},
        // A count past the terminator reads the terminator as a bad character.
        {"12", 3, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U(c.text, c.len, static_cast<unsigned char>(c.radix)), c.value)
            << c.text << " len " << c.len << " radix " << c.radix;
    // The cast selects the narrow overload for a null pointer, which the test expects to give
    // zero.
    EXPECT_EQ(HalvernFramework::HFStringRoutines::StrToUInt32(static_cast<const char*>(nullptr), 0, 10), 0u);
}

TEST(HFNumberParser, Signed)
{
    // The limits depend on the sign: 2147483648 is rejected but -2147483648 parses to INT32_MIN,
    // and with count 2 the text "-12" reads only "-1", so the sign applies to the single digit.
    struct Case {
        const char* text;
        unsigned len;
        unsigned radix;
        int32_t value;
    } cases[] = {
        {"-12", 0, 10, -12},
        {"-12", 3, 10, -12},
        {"-12", 2, 10, -1},
        {"12", 0, 10, 12},
        {"-", 0, 10, 0},
        {"-", 1, 10, 0},
        {"2147483647", 0, 10, 2147483647},
        {"2147483648", 0, 10, 0},
        {"-2147483648", 0, 10, INT32_MIN},
        {"-2147483649", 0, 10, 0},
        {"-7FFFFFFF", 0, 16, -0x7FFFFFFF},
        {"80000000", 0, 16, 0},
        {"--1", 0, 10, 0},
        {"1-", 0, 10, 0},
    };
    // The same U-style width check runs through S, so both signed overloads must agree on every
    // row.
    for (const Case& c : cases)
        EXPECT_EQ(S(c.text, c.len, static_cast<unsigned char>(c.radix)), c.value)
            << c.text << " len " << c.len << " radix " << c.radix;
}
