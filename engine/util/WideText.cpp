#include "engine/util/WideText.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <sstream>

#include "engine/util/StringUtil.h"

namespace {

std::wstring Digits(uint64_t value, int radix)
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

std::wstring SignedDigits(int64_t value, int radix, uint64_t asUnsigned)
{
    if (radix == 10 && value < 0)
        return L"-" + Digits(0 - static_cast<uint64_t>(value), radix);
    return Digits(asUnsigned, radix);
}

std::wstring FloatText(float value)
{
    wchar_t buffer[256];
    const int n = swprintf(buffer, 255, L"%f", static_cast<double>(value));
    return n > 0 ? std::wstring(buffer, static_cast<size_t>(n)) : std::wstring();
}

std::wstring PointerText(const void* pointer)
{
    if (!pointer)
        return std::wstring();
    wchar_t buffer[32];
    swprintf(buffer, 32, L"0x%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    return buffer;
}

std::wstring NarrowText(const char* text)
{
    return text ? NarrowToWide(text, std::char_traits<char>::length(text)) : std::wstring();
}

}  // namespace

WideText::WideText(float value) : std::wstring(FloatText(value))
{
}
WideText::WideText(const void* pointer) : std::wstring(PointerText(pointer))
{
}
WideText::WideText(unsigned long value, int radix) : std::wstring(Digits(value, radix))
{
}
WideText::WideText(long value, int radix) : std::wstring(SignedDigits(value, radix, static_cast<unsigned long>(value)))
{
}
WideText::WideText(unsigned int value, int radix) : std::wstring(Digits(value, radix))
{
}
WideText::WideText(int value, int radix) : std::wstring(SignedDigits(value, radix, static_cast<unsigned int>(value)))
{
}
WideText::WideText(bool value) : std::wstring(value ? L"true" : L"false")
{
}
WideText::WideText(const wchar_t* text) : std::wstring(text ? text : L"<null>")
{
}
WideText::WideText(const char* text) : std::wstring(text ? NarrowText(text) : L"<null>")
{
}
WideText::WideText(char* text) : std::wstring(NarrowText(text))
{
}
WideText::WideText(const std::string& text) : std::wstring(NarrowToWide(text))
{
}

WideText::WideText(const BYTE* bytes, size_t length)
{
    if (!bytes)
        return;
    std::wostringstream out;
    out << std::hex;
    out.fill(L'0');
    for (size_t i = 0; i < length; ++i) {
        out.width(2);
        out << static_cast<unsigned>(bytes[i]);
    }
    assign(out.str());
}

WideText& WideText::operator<<(float value)
{
    append(FloatText(value));
    return *this;
}
WideText& WideText::operator<<(const void* pointer)
{
    append(PointerText(pointer));
    return *this;
}
WideText& WideText::operator<<(unsigned long value)
{
    append(Digits(value, 10));
    return *this;
}
WideText& WideText::operator<<(long value)
{
    append(SignedDigits(value, 10, static_cast<unsigned long>(value)));
    return *this;
}
WideText& WideText::operator<<(unsigned int value)
{
    append(Digits(value, 10));
    return *this;
}
WideText& WideText::operator<<(int value)
{
    append(SignedDigits(value, 10, static_cast<unsigned int>(value)));
    return *this;
}
WideText& WideText::operator<<(unsigned short value)
{
    return *this << static_cast<unsigned int>(value);
}
WideText& WideText::operator<<(short value)
{
    return *this << static_cast<int>(value);
}
WideText& WideText::operator<<(unsigned char value)
{
    return *this << static_cast<unsigned int>(value);
}
WideText& WideText::operator<<(char value)
{
    return *this << static_cast<int>(static_cast<signed char>(value));
}
WideText& WideText::operator<<(bool value)
{
    append(value ? L"true" : L"false");
    return *this;
}
WideText& WideText::operator<<(const wchar_t* text)
{
    if (text)
        append(text);
    return *this;
}
WideText& WideText::operator<<(const char* text)
{
    append(NarrowText(text));
    return *this;
}
WideText& WideText::operator<<(const std::string& text)
{
    append(NarrowToWide(text));
    return *this;
}
WideText& WideText::operator<<(const std::wstring& text)
{
    append(text);
    return *this;
}

WideText Concat(const std::wstring& left, const std::wstring& right)
{
    return WideText(left) << right;
}
WideText Concat(const wchar_t* left, const std::wstring& right)
{
    return WideText(left) << right;
}
WideText Concat(char* left, const std::wstring& right)
{
    return WideText(left) << right;
}
WideText Concat(const char* left, const std::wstring& right)
{
    return WideText(left) << right;
}
WideText Concat(const std::string& left, const std::wstring& right)
{
    return WideText(left) << right;
}
