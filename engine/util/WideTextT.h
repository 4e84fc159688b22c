// A wide string built from values: numbers, pointers, flags, wide and narrow
// text, bytes. operator<< appends the same kinds of values. The engine
// (WideText.h) and TesselApp (app/discovery/StringUtilities.h) each have an
// instance; Rules::kUpperCaseBytes says how a byte block reads (upper- or
// lower-case hexadecimal digits).
#pragma once

#include <cstddef>
#include <string>

#include "win/types.h"

template <class Rules> class WideTextT : public std::wstring {
public:
    WideTextT() = default;
    WideTextT(const std::wstring& text) : std::wstring(text) {}
    explicit WideTextT(float value);
    // "0x" and the address in upper-case hexadecimal (at least eight digits); null: empty.
    explicit WideTextT(const void* pointer);
    // Digits in the radix (2 to 36); a negative signed value has a minus in radix 10.
    WideTextT(unsigned long value, int radix);
    WideTextT(long value, int radix);
    WideTextT(unsigned int value, int radix);
    WideTextT(int value, int radix);
    explicit WideTextT(bool value);
    // Null: "<null>".
    WideTextT(const wchar_t* text);
    // Narrow text through the C runtime's conversion. A const text that is
    // null gives "<null>", a non-const one an empty text.
    WideTextT(const char* text);
    WideTextT(char* text);
    WideTextT(const std::string& text);
    // Two hexadecimal digits per byte, without separators; null: empty.
    WideTextT(const BYTE* bytes, size_t length);

    WideTextT& operator<<(float value);
    WideTextT& operator<<(const void* pointer);  // null appends nothing
    WideTextT& operator<<(unsigned long value);
    WideTextT& operator<<(long value);
    WideTextT& operator<<(unsigned int value);
    WideTextT& operator<<(int value);
    WideTextT& operator<<(unsigned short value);
    WideTextT& operator<<(short value);
    WideTextT& operator<<(unsigned char value);
    WideTextT& operator<<(char value);
    WideTextT& operator<<(bool value);
    WideTextT& operator<<(const wchar_t* text);  // null appends nothing
    WideTextT& operator<<(const char* text);     // null appends nothing
    WideTextT& operator<<(const std::string& text);
    WideTextT& operator<<(const std::wstring& text);

    // The text as a plain wide string, and as characters (valid while the object is unchanged).
    std::wstring Str() const { return *this; }
    const wchar_t* CStr() const { return c_str(); }
};
