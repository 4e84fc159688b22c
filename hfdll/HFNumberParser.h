// Radix number parsing behind HFStringRoutines::StrToUInt32 / StrToSInt32.
// Every failure gives 0: a bad argument, a character that is not a digit of
// the radix, or a value that does not fit 32 bits.
#pragma once

#include <cstdint>

namespace HalvernFramework {
namespace Inner {

// The digit value of ch (0-9, A-F; upper case only), or -1.
template <typename T> int RadixDigitValue(T ch)
{
    if (ch >= T('0') && ch <= T('9'))
        return static_cast<int>(ch - T('0'));
    if (ch >= T('A') && ch <= T('F'))
        return static_cast<int>(ch - T('A')) + 10;
    return -1;
}

// Accumulates the digits of text (len characters, or up to the terminator
// when len is 0) in radix 2 to 16 as long as the value stays at most limit.
template <typename T>
bool ParseRadixDigits(const T* text, unsigned len, unsigned radix, uint32_t limit, uint32_t& value)
{
    value = 0;
    for (unsigned i = 0; len == 0 ? text[i] != T(0) : i < len; ++i) {
        const int digit = RadixDigitValue(text[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= radix)
            return false;
        if (value > (limit - static_cast<uint32_t>(digit)) / radix)
            return false;
        value = value * radix + static_cast<uint32_t>(digit);
    }
    return true;
}

template <typename T> uint32_t StrToUInt32(const T* text, unsigned len, unsigned char radix)
{
    if (!text || radix < 2 || radix > 16)
        return 0;
    uint32_t value = 0;
    return ParseRadixDigits(text, len, radix, UINT32_MAX, value) ? value : 0;
}

template <typename T> int32_t StrToSInt32(const T* text, unsigned len, unsigned char radix)
{
    if (!text || radix < 2 || radix > 16)
        return 0;
    bool negative = false;
    if (text[0] == T('-')) {
        negative = true;
        ++text;
        if (len != 0 && --len == 0)
            return 0;  // the sign alone
    }
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    uint32_t value = 0;
    if (!ParseRadixDigits(text, len, radix, limit, value))
        return 0;
    return negative ? static_cast<int32_t>(0u - value) : static_cast<int32_t>(value);
}

}  // namespace Inner
}  // namespace HalvernFramework
