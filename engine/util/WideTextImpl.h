// WideTextT's members; included only by the two files that instantiate it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <sstream>

#include "engine/util/StringUtil.h"
#include "engine/util/WideTextT.h"

namespace wide_text_detail {

// Builds the digits least significant first, inserting each at the front; the do-while gives "0"
// for a zero value, and a radix outside 2 to 36 gives empty text. Example: 255 in radix 16 is 255
// % 16 = 15 → "f", 255 / 16 = 15 → "f", then 0 ends the loop: "ff".
inline std::wstring Digits(uint64_t value, int radix)
{
    if (radix < 2 || radix > 36)
        return std::wstring();
    static const wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring text;
    do {
        text.insert(text.begin(), kDigits[value % static_cast<unsigned>(radix)]);
        value /= static_cast<unsigned>(radix);
    } while (value != 0);
    return text;
}

// Only radix 10 writes a minus sign; any other radix prints asUnsigned, the value's bits at the
// caller's width, so -1 as int in radix 16 gives "ffffffff". Negating in uint64_t keeps the most
// negative value in range: INT64_MIN becomes 9223372036854775808.
inline std::wstring SignedDigits(int64_t value, int radix, uint64_t asUnsigned)
{
    if (radix == 10 && value < 0)
        return L"-" + Digits(0 - static_cast<uint64_t>(value), radix);
    return Digits(asUnsigned, radix);
}

inline std::wstring FloatText(float value)
{
    wchar_t buffer[256];
    // %f writes six decimals, so 1.5f gives "1.500000". swprintf answers a negative count when the
    // text does not fit, and that gives empty text.
    const int n = swprintf(buffer, 255, L"%f", static_cast<double>(value));
    return n > 0 ? std::wstring(buffer, static_cast<size_t>(n)) : std::wstring();
}

inline std::wstring PointerText(const void* pointer)
{
    if (!pointer)
        return std::wstring();
    wchar_t buffer[32];
    // The address is widened to unsigned long long to match %llX; a longer address uses more
    // digits, and a short one is padded, e.g. 0x1234 prints "0x00001234".
    swprintf(buffer, 32, L"0x%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    return buffer;
}

inline std::wstring NarrowText(const char* text)
{
    // Null gives empty text here; the const char* constructor tests for null before calling this,
    // so that it can give "<null>" instead.
    return text ? NarrowToWide(text, std::char_traits<char>::length(text)) : std::wstring();
}

}  // namespace wide_text_detail

template <class Rules> WideTextT<Rules>::WideTextT(float value) : std::wstring(wide_text_detail::FloatText(value))
{
}
template <class Rules>
WideTextT<Rules>::WideTextT(const void* pointer) : std::wstring(wide_text_detail::PointerText(pointer))
{
}
template <class Rules>
WideTextT<Rules>::WideTextT(unsigned long value, int radix) : std::wstring(wide_text_detail::Digits(value, radix))
{
}
template <class Rules>
WideTextT<Rules>::WideTextT(long value, int radix)
    : std::wstring(wide_text_detail::SignedDigits(value, radix, static_cast<unsigned long>(value)))
{
}
template <class Rules>
WideTextT<Rules>::WideTextT(unsigned int value, int radix) : std::wstring(wide_text_detail::Digits(value, radix))
{
}
template <class Rules>
WideTextT<Rules>::WideTextT(int value, int radix)
    : std::wstring(wide_text_detail::SignedDigits(value, radix, static_cast<unsigned int>(value)))
{
}
template <class Rules> WideTextT<Rules>::WideTextT(bool value) : std::wstring(value ? L"true" : L"false")
{
}
template <class Rules> WideTextT<Rules>::WideTextT(const wchar_t* text) : std::wstring(text ? text : L"<null>")
{
}
template <class Rules>
WideTextT<Rules>::WideTextT(const char* text) : std::wstring(text ? wide_text_detail::NarrowText(text) : L"<null>")
{
}
template <class Rules> WideTextT<Rules>::WideTextT(char* text) : std::wstring(wide_text_detail::NarrowText(text))
{
}
template <class Rules> WideTextT<Rules>::WideTextT(const std::string& text) : std::wstring(NarrowToWide(text))
{
}

// Null bytes leave the text empty; a zero length with non-null bytes does too, since the loop
// never runs.
template <class Rules> WideTextT<Rules>::WideTextT(const BYTE* bytes, size_t length)
{
    if (!bytes)
        return;
    std::wostringstream out;
    // Rules::kUpperCaseBytes chooses the case of the hex letters; with the engine's rules {0x0A,
    // 0xFF} reads "0aff".
    out << std::hex << (Rules::kUpperCaseBytes ? std::uppercase : std::nouppercase);
    out.fill(L'0');
    for (size_t i = 0; i < length; ++i) {
        // The stream resets its width after each insertion, so it is set again for every byte;
        // with the '0' fill a byte below 16 keeps its leading zero (0x0A → "0a").
        out.width(2);
        // Widening to unsigned makes the byte print as a number rather than as a character.
        out << static_cast<unsigned>(bytes[i]);
    }
    assign(out.str());
}

template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(float value)
{
    append(wide_text_detail::FloatText(value));
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(const void* pointer)
{
    append(wide_text_detail::PointerText(pointer));
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(unsigned long value)
{
    // Appending always uses radix 10, unlike the constructors that take a radix.
    append(wide_text_detail::Digits(value, 10));
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(long value)
{
    append(wide_text_detail::SignedDigits(value, 10, static_cast<unsigned long>(value)));
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(unsigned int value)
{
    append(wide_text_detail::Digits(value, 10));
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(int value)
{
    append(wide_text_detail::SignedDigits(value, 10, static_cast<unsigned int>(value)));
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(unsigned short value)
{
    // The shorter integer types widen to int or unsigned int and reuse those overloads.
    return *this << static_cast<unsigned int>(value);
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(short value)
{
    return *this << static_cast<int>(value);
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(unsigned char value)
{
    return *this << static_cast<unsigned int>(value);
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(char value)
{
    // Passing through signed char makes the result the same whether char is signed or not: a char
    // holding 0xFF appends "-1", not "255".
    return *this << static_cast<int>(static_cast<signed char>(value));
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(bool value)
{
    append(value ? L"true" : L"false");
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(const wchar_t* text)
{
    if (text)
        append(text);
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(const char* text)
{
    append(wide_text_detail::NarrowText(text));
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(const std::string& text)
{
    append(NarrowToWide(text));
    return *this;
}
template <class Rules> WideTextT<Rules>& WideTextT<Rules>::operator<<(const std::wstring& text)
{
    append(text);
    return *this;
}
