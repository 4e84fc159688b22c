#include "hfdll/HFStringConversion.h"

#include <cstring>
#include <cwchar>

#include "hfdll/HFUnicodeConversion.h"
#include "win/codepage.h"

namespace HalvernFramework {

using Inner::THFString;

namespace {

const unsigned kMaxUnsigned = 0xFFFFFFFFu;
const size_t kConversionFailed = static_cast<size_t>(-1);

unsigned toResult(size_t converted)
{
    return converted == kConversionFailed || converted >= kMaxUnsigned ? HFStringConversion::npos
                                                                       : static_cast<unsigned>(converted);
}

// src itself when its len characters end in the terminator, else a
// terminated copy of them in copy.
template <typename T> const T* terminatedText(const T* src, unsigned len, THFString<T>& copy)
{
    if (src[len - 1] == T(0))
        return src;
    copy.assign(src, len);
    return &copy[0];
}

// The C runtime's conversion of the first len characters of src: the count
// of the result, out grown to hold it (keeping its old text until then), the
// conversion. False, out's text unchanged, for a null, empty or invalid text.
template <typename To, typename From, typename Convert>
bool crtConvert(THFString<To>& out, const From* src, unsigned len, Convert convert)
{
    if (!src || len == 0)
        return false;
    THFString<From> copy;
    const From* text = terminatedText(src, len, copy);
    const size_t count = convert(nullptr, text, 0);
    if (count == kConversionFailed || count >= kMaxUnsigned)
        return false;
    const unsigned n = static_cast<unsigned>(count);
    out.grow(n + 1, 0);
    if (n == 0)
        return false;
    if (convert(&out[0], text, n) != n)
        return false;
    out[n] = 0;
    return true;
}

}  // namespace

unsigned HFStringConversion::Ansi2Wide(wchar_t* dst, const char* src, unsigned n)
{
    if (!src || n == 0)
        return npos;
    return toResult(tessel::crt::mbstowcs(dst, src, n));
}

unsigned HFStringConversion::Wide2Ansi(char* dst, const wchar_t* src, unsigned n)
{
    if (!src || n == 0)
        return npos;
    return toResult(tessel::crt::wcstombs(dst, src, n));
}

bool HFStringConversion::Ansi2WString(THFString<wchar_t>& out, const char* src, unsigned len)
{
    return crtConvert(out, src, len,
                      [](wchar_t* dst, const char* text, size_t n) { return tessel::crt::mbstowcs(dst, text, n); });
}

bool HFStringConversion::Ansi2WString(THFString<wchar_t>& out, const char* src)
{
    return Ansi2WString(out, src, src ? static_cast<unsigned>(std::strlen(src)) + 1 : 0);
}

bool HFStringConversion::Wide2AString(THFString<char>& out, const wchar_t* src, unsigned len)
{
    return crtConvert(out, src, len,
                      [](char* dst, const wchar_t* text, size_t n) { return tessel::crt::wcstombs(dst, text, n); });
}

bool HFStringConversion::Wide2AString(THFString<char>& out, const wchar_t* src)
{
    return Wide2AString(out, src, src ? static_cast<unsigned>(std::wcslen(src)) : 0);
}

bool HFStringConversion::Utf82WString(THFString<wchar_t>& out, const char* src, unsigned len)
{
    if (!src || len == 0) {
        out.clear();
        return len == 0;
    }
    // Every UTF-16 unit needs at least one byte of input, so len units suffice.
    if (len == kMaxUnsigned || !out.reserveExact(len + 1)) {
        out.clear();
        return false;
    }
    const unsigned char* source = reinterpret_cast<const unsigned char*>(src);
    wchar_t* const begin = &out[0];
    wchar_t* target = begin;
    const auto result = Inner::ConvertUTF8toUTF16(source, source + len, target, begin + len);
    if (result != Inner::EUnicodeConversionResult::conversionOK) {
        out.clear();
        return false;
    }
    *target = 0;
    return true;
}

bool HFStringConversion::Utf82WString(THFString<wchar_t>& out, const char* src)
{
    return Utf82WString(out, src, src ? static_cast<unsigned>(std::strlen(src)) : 0);
}

bool HFStringConversion::Wide2Utf8String(THFString<char>& out, const wchar_t* src, unsigned len)
{
    if (!src || len == 0) {
        out.clear();
        return len == 0;
    }
    // At most three bytes per UTF-16 unit (a surrogate pair takes four for two).
    if (len > (kMaxUnsigned - 2) / 3 || !out.reserveExact(3 * len + 2)) {
        out.clear();
        return false;
    }
    const unsigned budget = 3 * len + 1;
    char* const begin = &out[0];
    unsigned char* target = reinterpret_cast<unsigned char*>(begin);
    const wchar_t* source = src;
    const auto result = Inner::ConvertUTF16toUTF8(source, src + len, target, target + budget);
    if (result != Inner::EUnicodeConversionResult::conversionOK) {
        out.clear();
        return false;
    }
    *target = 0;
    return true;
}

bool HFStringConversion::Wide2Utf8String(THFString<char>& out, const wchar_t* src)
{
    return Wide2Utf8String(out, src, src ? static_cast<unsigned>(std::wcslen(src)) : 0);
}

}  // namespace HalvernFramework
