// A wide string built from values: numbers, pointers, flags, wide and narrow
// text, bytes. operator<< appends the same kinds of values.
#pragma once

#include <cstddef>
#include <string>

#include "win/types.h"

class WideText : public std::wstring {
public:
    WideText() = default;
    WideText(const std::wstring& text) : std::wstring(text) {}
    explicit WideText(float value);
    // "0x" and the address in upper-case hexadecimal (at least eight digits); null: empty.
    explicit WideText(const void* pointer);
    // Digits in the radix (2 to 36); a negative signed value has a minus in radix 10.
    WideText(unsigned long value, int radix);
    WideText(long value, int radix);
    WideText(unsigned int value, int radix);
    WideText(int value, int radix);
    explicit WideText(bool value);
    // Null: "<null>".
    WideText(const wchar_t* text);
    // Narrow text through the C runtime's conversion. A const text that is
    // null gives "<null>", a non-const one an empty text.
    WideText(const char* text);
    WideText(char* text);
    WideText(const std::string& text);
    // Two lower-case digits per byte; null: empty.
    WideText(const BYTE* bytes, size_t length);

    WideText& operator<<(float value);
    WideText& operator<<(const void* pointer);  // null appends nothing
    WideText& operator<<(unsigned long value);
    WideText& operator<<(long value);
    WideText& operator<<(unsigned int value);
    WideText& operator<<(int value);
    WideText& operator<<(unsigned short value);
    WideText& operator<<(short value);
    WideText& operator<<(unsigned char value);
    WideText& operator<<(char value);
    WideText& operator<<(bool value);
    WideText& operator<<(const wchar_t* text);  // null appends nothing
    WideText& operator<<(const char* text);     // null appends nothing
    WideText& operator<<(const std::string& text);
    WideText& operator<<(const std::wstring& text);
};

// The left operand as a WideText with the right one appended. Null wide text
// and null const narrow text give "<null>", null non-const narrow text "".
WideText Concat(const std::wstring& left, const std::wstring& right);
WideText Concat(const wchar_t* left, const std::wstring& right);
WideText Concat(char* left, const std::wstring& right);
WideText Concat(const char* left, const std::wstring& right);
WideText Concat(const std::string& left, const std::wstring& right);
