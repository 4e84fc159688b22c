/*
 * Converts between wide strings and narrow text, either in the user's locale through the C runtime
 * or as UTF-8 through HFStringRoutines. Each conversion comes in a form taking a length and a form
 * for terminated text, which measures the source and calls the first. Null or empty input returns
 * false without touching the target. Both locale conversions go through CrtConvert, which measures
 * the result before converting.
 */
#include "scout/framework/Cmn/Common/SStringConverters.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "win/codepage.h"

namespace HalvernFramework::Inner {

using tessel::crt::CrtLocale;

namespace {

// The C runtime's conversion in the user's locale, on a terminated copy of
// the source; the target is untouched when any character fails.
template <class From, class To, class Convert>
bool CrtConvert(const From* source, size_t length, THFString<To>& target, Convert convert)
{
    if (!source || length == 0)
        return false;
    // The source is given by length and may not be terminated, so a terminated copy is made for
    // the runtime calls.
    const std::basic_string<From> text(source, length);
    // A null target only measures the result; -1 means some character has no form in the locale,
    // and the target is left as it was.
    const size_t needed = convert(nullptr, text.c_str(), 0);
    if (needed == static_cast<size_t>(-1))
        return false;
    // One extra element leaves room for the terminator the runtime writes; assign takes only the
    // needed characters.
    std::vector<To> converted(needed + 1);
    convert(converted.data(), text.c_str(), converted.size());
    target.assign(converted.data(), needed);
    return true;
}

}  // namespace

bool WideToNarrow(const wchar_t* source, size_t length, HFNarrowString& target)
{
    return CrtConvert(source, length, target, [](char* to, const wchar_t* from, size_t count) {
        return tessel::crt::wcstombs(to, from, count, CrtLocale::User);
    });
}

bool WideToNarrow(const wchar_t* source, HFNarrowString& target)
{
    return WideToNarrow(source, source ? std::wcslen(source) : 0, target);
}

bool NarrowToWide(const char* source, size_t length, HFString& target)
{
    return CrtConvert(source, length, target, [](wchar_t* to, const char* from, size_t count) {
        return tessel::crt::mbstowcs(to, from, count, CrtLocale::User);
    });
}

bool NarrowToWide(const char* source, HFString& target)
{
    return NarrowToWide(source, source ? std::strlen(source) : 0, target);
}

bool Utf8ToWide(const char* source, size_t length, HFString& target)
{
    if (!source || length == 0)
        return false;
    // UTF-8 never yields more UTF-16 units than it has bytes: a 2-byte "é" gives 1 unit, so length
    // units are enough.
    std::vector<wchar_t> wide(length + 1);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(source);
    wchar_t* out = wide.data();
    if (HFStringRoutines::ConvertUTF8toUTF16(&in, in + length, &out, out + length,
                                             HFStringRoutines::STRICT_CONVERSION) != HFStringRoutines::CONVERSION_OK) {
        target.clear();
        return false;
    }
    // The result length is how far the output pointer moved.
    target.assign(wide.data(), static_cast<size_t>(out - wide.data()));
    return true;
}

bool Utf8ToWide(const char* source, HFString& target)
{
    return Utf8ToWide(source, source ? std::strlen(source) : 0, target);
}

bool WideToUtf8(const wchar_t* source, size_t length, HFNarrowString& target)
{
    if (!source || length == 0)
        return false;
    // Each UTF-16 unit needs at most 3 bytes, and a surrogate pair (2 units) needs 4, so 3 bytes
    // per unit covers the worst case.
    std::vector<unsigned char> narrow(3 * length + 2);
    const wchar_t* in = source;
    unsigned char* out = narrow.data();
    if (HFStringRoutines::ConvertUTF16toUTF8(&in, source + length, &out, out + narrow.size(),
                                             HFStringRoutines::STRICT_CONVERSION) != HFStringRoutines::CONVERSION_OK) {
        target.clear();
        return false;
    }
    target.assign(reinterpret_cast<const char*>(narrow.data()), static_cast<size_t>(out - narrow.data()));
    return true;
}

bool WideToUtf8(const wchar_t* source, HFNarrowString& target)
{
    return WideToUtf8(source, source ? std::wcslen(source) : 0, target);
}

}  // namespace HalvernFramework::Inner
