// Formatted wide text with the original platform's printf conventions.
#include "text/wide_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "win/codepage.h"
#include "win/wprintf.h"

namespace tessel::platform {
namespace {

enum class Size { Default, Char, Short, Long32, Long64, Pointer, LongDouble, Wide };

// One parsed conversion specification. A width of 0 means none. A precision of -1 means none, so 0
// is an explicit precision that can suppress digits.
struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
};

// Appends body padded to the directive's width. Spaces go after it when left-justified. When
// zeroPadAt is given, zeros are inserted there, after any sign or 0x prefix. Otherwise spaces go
// before it. A body already as wide as the width is appended unchanged, and nothing is truncated
// here. Example: width 6, body "-42", zeroPadAt 1 gives "-00042".
void Pad(std::wstring& out, const std::wstring& body, const Directive& directive, size_t zeroPadAt = std::wstring::npos)
{
    const size_t width = directive.width > 0 ? static_cast<size_t>(directive.width) : 0;
    if (body.size() >= width) {
        out += body;
        return;
    }
    const size_t fill = width - body.size();
    if (directive.left) {
        out += body;
        out.append(fill, L' ');
    } else if (zeroPadAt != std::wstring::npos) {
        out.append(body, 0, zeroPadAt);
        out.append(fill, L'0');
        out.append(body, zeroPadAt, std::wstring::npos);
    } else {
        out.append(fill, L' ');
        out += body;
    }
}

// Each byte becomes the code point of the same value. It is used only on snprintf's float output.
std::wstring Widen(const char* text)
{
    std::wstring wide;
    for (; *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

// Narrow text in the C runtime's locale.
std::wstring WideOfNarrow(const char* text, int precision)
{
    // With a precision, at most that many bytes are read, and strnlen also stops at the
    // terminator. So the text need not be terminated within that limit.
    std::string narrow = precision >= 0 ? std::string(text, strnlen(text, static_cast<size_t>(precision))) : text;
    // A first pass with a null target counts the wide characters. If a byte sequence cannot be
    // converted in the locale, the whole string prints as empty.
    const size_t needed = crt::mbstowcs(nullptr, narrow.c_str(), 0);
    if (needed == static_cast<size_t>(-1))
        return std::wstring();
    std::wstring wide(needed, L'\0');
    // A count of needed + 1 covers the terminator, which lands on the string's own null slot at
    // data()[needed].
    crt::mbstowcs(wide.data(), narrow.c_str(), needed + 1);
    return wide;
}

// Magnitude and sign arrive separately, so the minimum of int64_t needs no special case. Digits
// are built most significant first by inserting at the front. With magnitude 0 the loop emits
// nothing, so an explicit precision of 0 prints no digits while the default prints "0".
void FormatInteger(std::wstring& out, const Directive& directive, wchar_t conversion, uint64_t magnitude, bool negative)
{
    unsigned base = 10;
    const wchar_t* digits = L"0123456789abcdef";
    if (conversion == L'o') {
        base = 8;
    } else if (conversion == L'x' || conversion == L'p') {
        base = 16;
    } else if (conversion == L'X') {
        base = 16;
        digits = L"0123456789ABCDEF";
    }
    std::wstring number;
    for (uint64_t v = magnitude; v; v /= base)
        number.insert(number.begin(), digits[v % base]);
    // Precision is a minimum digit count: 42 under %.5d becomes 00042.
    if (directive.precision >= 0 && number.size() < static_cast<size_t>(directive.precision))
        number.insert(0, static_cast<size_t>(directive.precision) - number.size(), L'0');
    if (directive.precision < 0 && number.empty())
        number = L"0";
    // The # flag on octal guarantees a leading 0, unless precision padding already supplied one.
    if (conversion == L'o' && directive.alternate && (number.empty() || number[0] != L'0'))
        number.insert(number.begin(), L'0');
    std::wstring prefix;
    const bool isSigned = conversion == L'd' || conversion == L'i';
    if (negative)
        prefix = L"-";
    else if (isSigned && directive.plus)
        prefix = L"+";
    else if (isSigned && directive.space)
        prefix = L" ";
    // The 0x prefix is added only for non-zero values.
    if (directive.alternate && magnitude != 0 && (conversion == L'x' || conversion == L'X'))
        prefix += conversion == L'x' ? L"0x" : L"0X";
    // The 0 flag is ignored when left-justifying or when a precision is given. Otherwise zeros go
    // after the prefix: %#08x with 255 gives "0x" + "0000" + "ff".
    const bool zeroPad = directive.zero && !directive.left && directive.precision < 0;
    Pad(out, prefix + number, directive, zeroPad ? prefix.size() : std::wstring::npos);
}

// Floating conversions are handed to snprintf. A narrow format is rebuilt from the parsed flags,
// at most 11 characters in the 32-byte buffer. Width and precision are passed as * arguments, so
// no numbers are printed into the format. The result is then widened byte by byte.
void FormatFloat(std::wstring& out, const Directive& directive, wchar_t conversion, double value)
{
    char format[32];
    char* f = format;
    *f++ = '%';
    if (directive.left)
        *f++ = '-';
    if (directive.plus)
        *f++ = '+';
    if (directive.space)
        *f++ = ' ';
    if (directive.alternate)
        *f++ = '#';
    if (directive.zero)
        *f++ = '0';
    *f++ = '*';
    if (directive.precision >= 0) {
        *f++ = '.';
        *f++ = '*';
    }
    *f++ = static_cast<char>(conversion);
    *f = '\0';
    const int width = directive.width;
    const int precision = directive.precision;
    // A first call with a null buffer only measures. A negative result leaves out unchanged.
    int length = directive.precision >= 0 ? snprintf(nullptr, 0, format, width, precision, value)
                                          : snprintf(nullptr, 0, format, width, value);
    if (length < 0)
        return;
    // One extra char holds snprintf's terminator, which the resize below trims off.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (directive.precision >= 0)
        snprintf(text.data(), text.size(), format, width, precision, value);
    else
        snprintf(text.data(), text.size(), format, width, value);
    text.resize(static_cast<size_t>(length));
    out += Widen(text.c_str());
}

}  // namespace

// Walks the format once, copying literal text and parsing each directive in printf order: flags,
// width, precision, size, then conversion. Each * consumes an int argument before the value, in
// the order the stars appear. A null format gives empty text.
std::wstring FormatWideV(const wchar_t* format, va_list args)
{
    std::wstring out;
    if (!format)
        return out;
    va_list ap;
    // Arguments are read from a copy, so the caller's va_list is left for the caller to end.
    va_copy(ap, args);
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        // start keeps the position of the %, so an unknown conversion can be copied back verbatim.
        const wchar_t* start = p++;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        Directive directive;
        for (;; ++p) {
            if (*p == L'-')
                directive.left = true;
            else if (*p == L'+')
                directive.plus = true;
            else if (*p == L' ')
                directive.space = true;
            else if (*p == L'#')
                directive.alternate = true;
            else if (*p == L'0')
                directive.zero = true;
            else
                break;
        }
        if (*p == L'*') {
            directive.width = va_arg(ap, int);
            // A negative * width means left-justify with its absolute value.
            if (directive.width < 0) {
                directive.left = true;
                directive.width = -directive.width;
            }
            ++p;
        } else {
            for (; *p >= L'0' && *p <= L'9'; ++p)
                directive.width = directive.width * 10 + (*p - L'0');
        }
        if (*p == L'.') {
            ++p;
            // A bare '.' means precision 0, not none.
            directive.precision = 0;
            if (*p == L'*') {
                directive.precision = va_arg(ap, int);
                // A negative * precision counts as no precision at all.
                if (directive.precision < 0)
                    directive.precision = -1;
                ++p;
            } else {
                for (; *p >= L'0' && *p <= L'9'; ++p)
                    directive.precision = directive.precision * 10 + (*p - L'0');
            }
        }
        if (*p == L'h') {
            directive.size = Size::Short;
            // *++p both steps past the first h and tests for a second one.
            if (*++p == L'h') {
                directive.size = Size::Char;
                ++p;
            }
        } else if (*p == L'l') {
            directive.size = Size::Long32;
            if (*++p == L'l') {
                directive.size = Size::Long64;
                ++p;
            }
        } else if (*p == L'L') {
            directive.size = Size::LongDouble;
            ++p;
        } else if (*p == L'w') {
            directive.size = Size::Wide;
            ++p;
        } else if (*p == L'z' || *p == L't' || *p == L'j') {
            // z, t and j are read as 64-bit arguments.
            directive.size = Size::Long64;
            ++p;
        } else if (*p == L'I') {
            if (p[1] == L'6' && p[2] == L'4') {
                directive.size = Size::Long64;
                p += 3;
            } else if (p[1] == L'3' && p[2] == L'2') {
                directive.size = Size::Long32;
                p += 3;
            } else {
                directive.size = Size::Pointer;
                ++p;
            }
        }
        const wchar_t conversion = *p;
        switch (conversion) {
        case L'd':
        case L'i': {
            int64_t value;
            // Narrow types arrive promoted to int, so they are read as int and cast back down to
            // reproduce their truncation and sign.
            if (directive.size == Size::Long64 || directive.size == Size::Pointer)
                value = va_arg(ap, int64_t);
            else if (directive.size == Size::Short)
                value = static_cast<short>(va_arg(ap, int));
            else if (directive.size == Size::Char)
                value = static_cast<signed char>(va_arg(ap, int));
            else
                value = va_arg(ap, int);
            // Negating in unsigned arithmetic gives the magnitude even for INT64_MIN, where -value
            // would overflow.
            const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
            FormatInteger(out, directive, conversion, magnitude, value < 0);
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            uint64_t value;
            if (directive.size == Size::Long64 || directive.size == Size::Pointer)
                value = va_arg(ap, uint64_t);
            else if (directive.size == Size::Short)
                value = static_cast<unsigned short>(va_arg(ap, unsigned));
            else if (directive.size == Size::Char)
                value = static_cast<unsigned char>(va_arg(ap, unsigned));
            else
                value = va_arg(ap, unsigned);
            FormatInteger(out, directive, conversion, value, false);
            break;
        }
        case L'p': {
            Directive pointer = directive;
            // %p prints as upper-case hex zero-padded to twice the pointer size, e.g. 16 digits
            // when pointers are 8 bytes. The caller's precision is replaced, but width and flags
            // still apply.
            pointer.precision = static_cast<int>(2 * sizeof(void*));
            FormatInteger(out, pointer, L'X', reinterpret_cast<uintptr_t>(va_arg(ap, void*)), false);
            break;
        }
        case L'c':
        case L'C': {
            const int value = va_arg(ap, int);
            // Here c and s mean wide text and C and S narrow text, unless a size overrides it: h
            // or hh forces narrow, and l or w forces wide.
            const bool narrow = directive.size == Size::Short || directive.size == Size::Char ||
                                (conversion == L'C' && directive.size != Size::Long32 && directive.size != Size::Wide);
            std::wstring body;
            if (narrow) {
                // The int argument is cut to one byte and converted through the locale like a
                // one-character string.
                const char bytes[2] = {static_cast<char>(value), '\0'};
                body = WideOfNarrow(bytes, -1);  // a byte the locale cannot convert gives nothing
            } else {
                body = std::wstring(1, static_cast<wchar_t>(value));
            }
            Pad(out, body, directive);
            break;
        }
        case L's':
        case L'S': {
            const bool narrow = directive.size == Size::Short || directive.size == Size::Char ||
                                (conversion == L'S' && directive.size != Size::Long32 && directive.size != Size::Wide);
            std::wstring body;
            if (narrow) {
                const char* text = va_arg(ap, const char*);
                // For narrow text the precision limits the bytes read before conversion, and the
                // check below limits the wide characters after it.
                body = text ? WideOfNarrow(text, directive.precision) : std::wstring(L"(null)");
            } else {
                const wchar_t* text = va_arg(ap, const wchar_t*);
                body = text ? std::wstring(text) : std::wstring(L"(null)");
            }
            if (directive.precision >= 0 && body.size() > static_cast<size_t>(directive.precision))
                body.resize(static_cast<size_t>(directive.precision));
            Pad(out, body, directive);
            break;
        }
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            FormatFloat(out, directive, conversion, va_arg(ap, double));
            break;
        case L'n':
            (void)va_arg(ap, void*);  // writing through it is refused, as the original's runtime does
            break;
        default:
            // An unknown conversion (or the format's end) is copied as it stands.
            out.append(start, p + (conversion ? 1 : 0));
            // At the format's terminating null, p is stepped back so the loop's ++p lands on that
            // null and ends the walk rather than reading past it.
            if (!conversion)
                --p;
            break;
        }
    }
    va_end(ap);
    return out;
}

}  // namespace tessel::platform

using tessel::platform::FormatWideV;

// Writes at most count characters. Text that fits with room for its terminator is copied with it.
// Otherwise count characters are copied with no terminator, returning count if the text was
// exactly count long and -1 if it was cut. Example: count 5 with "hello" gives 5, and with
// "hello!" gives -1.
int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args)
{
    // A null buffer is accepted only with count 0. Nothing is copied then, and the result is 0 for
    // empty text and -1 otherwise.
    if (!format || (!buffer && count > 0))
        return -1;
    const std::wstring text = FormatWideV(format, args);
    if (text.size() < count) {
        wmemcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<int>(text.size());
    }
    wmemcpy(buffer, text.data(), count);
    return text.size() == count ? static_cast<int>(count) : -1;
}

int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

// There is no size argument, so output is capped at 1024 characters including the terminator, and
// longer text is cut to 1023. The buffer needs room for up to 1024 characters. A null buffer or
// format returns 0 without writing.
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args)
{
    constexpr size_t kBufferChars = 1024;
    if (!buffer || !format)
        return 0;
    std::wstring text = FormatWideV(format, args);
    if (text.size() >= kBufferChars)
        text.resize(kBufferChars - 1);
    wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // The formatter reads from its own copy of args, so ending the list here after the call is
    // valid.
    const int n = wvsprintfW(buffer, format, args);
    va_end(args);
    return n;
}
