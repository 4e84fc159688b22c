// Formatted wide text with the original platform's printf conventions.
#include "wide_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "win/codepage.h"

namespace tessel::platform {
namespace {

enum class Size { Default, Char, Short, Long32, Long64, Pointer, LongDouble, Wide };

// One parsed conversion specification; a width of 0 means no minimum and a precision of -1 means
// none was given.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
};

// Appends body to out, padded to spec.width. When zeroPadAt is a position in body, zeros go in
// there instead of spaces, so a sign or 0x prefix stays in front: body "-42" with width 6 and
// zeroPadAt 1 gives "-00042".
void Pad(std::wstring& out, const std::wstring& body, const Spec& spec, size_t zeroPadAt = std::wstring::npos)
{
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    // A body as long as the width or longer is appended unchanged; a width never truncates.
    if (body.size() >= width) {
        out += body;
        return;
    }
    const size_t fill = width - body.size();
    // Left alignment wins over zero padding, as the '-' flag does in printf.
    if (spec.left) {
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

// Turns each byte into the code point of the same value, which suits only the plain ASCII text
// that snprintf produces here.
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
    // With a precision, at most that many bytes are read, so the text need not be terminated
    // within them.
    std::string narrow = precision >= 0 ? std::string(text, strnlen(text, static_cast<size_t>(precision))) : text;
    // This call only measures: with a null destination mbstowcs returns the count of wide
    // characters, or -1 when the text does not convert in the current locale, and then the result
    // is empty.
    const size_t needed = crt::mbstowcs(nullptr, narrow.c_str(), 0);
    if (needed == static_cast<size_t>(-1))
        return std::wstring();
    std::wstring wide(needed, L'\0');
    // needed + 1 lets the terminator fit; a std::wstring keeps room for it past size().
    crt::mbstowcs(wide.data(), narrow.c_str(), needed + 1);
    return wide;
}

// Writes magnitude in the base the conversion picks (8 for o, 16 for x, X and p, 10 otherwise),
// then applies precision, the alternate forms and the sign before padding.
void FormatInteger(std::wstring& out, const Spec& spec, wchar_t conversion, uint64_t magnitude, bool negative)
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
    // Digits are built from the least significant end, so a zero magnitude leaves number empty.
    for (uint64_t v = magnitude; v; v /= base)
        number.insert(number.begin(), digits[v % base]);
    // A precision is a minimum digit count: 42 under %.5d becomes "00042".
    if (spec.precision >= 0 && number.size() < static_cast<size_t>(spec.precision))
        number.insert(0, static_cast<size_t>(spec.precision) - number.size(), L'0');
    // Zero with no precision prints "0"; zero with precision 0 prints no digits at all.
    if (spec.precision < 0 && number.empty())
        number = L"0";
    // Alternate octal adds a leading 0 only when the digits do not already start with one: 8 gives
    // "010", and 0 under %#.0o gives "0".
    if (conversion == L'o' && spec.alternate && (number.empty() || number[0] != L'0'))
        number.insert(number.begin(), L'0');
    std::wstring prefix;
    // Plus and space apply only to d and i, and a minus sign always wins over them.
    const bool isSigned = conversion == L'd' || conversion == L'i';
    if (negative)
        prefix = L"-";
    else if (isSigned && spec.plus)
        prefix = L"+";
    else if (isSigned && spec.space)
        prefix = L" ";
    // The 0x prefix is added only to non-zero values, so %#x of 0 prints "0".
    if (spec.alternate && magnitude != 0 && (conversion == L'x' || conversion == L'X'))
        prefix += conversion == L'x' ? L"0x" : L"0X";
    // Zero padding is dropped when left aligned or when a precision is given; otherwise the zeros
    // go between the prefix and the digits.
    const bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    Pad(out, prefix + number, spec, zeroPad ? prefix.size() : std::wstring::npos);
}

// Rebuilds the specification as a narrow printf format, passing width and precision as *
// arguments, and lets snprintf convert the value before widening its text.
void FormatFloat(std::wstring& out, const Spec& spec, wchar_t conversion, double value)
{
    // The longest format is '%', five flags, '*', ".*", the conversion and the terminator: 11
    // bytes.
    char format[32];
    char* f = format;
    *f++ = '%';
    if (spec.left)
        *f++ = '-';
    if (spec.plus)
        *f++ = '+';
    if (spec.space)
        *f++ = ' ';
    if (spec.alternate)
        *f++ = '#';
    if (spec.zero)
        *f++ = '0';
    *f++ = '*';
    if (spec.precision >= 0) {
        *f++ = '.';
        *f++ = '*';
    }
    *f++ = static_cast<char>(conversion);
    *f = '\0';
    const int width = spec.width;
    const int precision = spec.precision;
    // The first call only measures; a negative length means the conversion failed, and then
    // nothing is appended.
    int length = spec.precision >= 0 ? snprintf(nullptr, 0, format, width, precision, value)
                                     : snprintf(nullptr, 0, format, width, value);
    if (length < 0)
        return;
    // The extra byte holds the terminator snprintf writes; the resize afterwards drops it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (spec.precision >= 0)
        snprintf(text.data(), text.size(), format, width, precision, value);
    else
        snprintf(text.data(), text.size(), format, width, value);
    text.resize(static_cast<size_t>(length));
    out += Widen(text.c_str());
}

}  // namespace

// Walks the format once, copying plain characters and expanding each % specification in turn, and
// returns an empty string for a null format. It reads from its own copy of args, so the caller's
// list is not advanced here.
std::wstring FormatWideV(const wchar_t* format, va_list args)
{
    std::wstring out;
    if (!format)
        return out;
    va_list ap;
    va_copy(ap, args);
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        // start keeps the '%' so an unknown conversion can be copied out as written.
        const wchar_t* start = p++;
        if (*p == L'%') {
            out += L'%';
            continue;
        }
        Spec spec;
        // Flags may come in any order and may repeat; the loop stops at the first other character.
        for (;; ++p) {
            if (*p == L'-')
                spec.left = true;
            else if (*p == L'+')
                spec.plus = true;
            else if (*p == L' ')
                spec.space = true;
            else if (*p == L'#')
                spec.alternate = true;
            else if (*p == L'0')
                spec.zero = true;
            else
                break;
        }
        // A '*' width takes the next int argument; a negative one means left alignment at its
        // absolute value, so -8 gives width 8 as if '-' were set.
        if (*p == L'*') {
            spec.width = va_arg(ap, int);
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++p;
        } else {
            for (; *p >= L'0' && *p <= L'9'; ++p)
                spec.width = spec.width * 10 + (*p - L'0');
        }
        // A bare '.' means precision 0, while a negative '*' precision counts as none given.
        if (*p == L'.') {
            ++p;
            spec.precision = 0;
            if (*p == L'*') {
                spec.precision = va_arg(ap, int);
                if (spec.precision < 0)
                    spec.precision = -1;
                ++p;
            } else {
                for (; *p >= L'0' && *p <= L'9'; ++p)
                    spec.precision = spec.precision * 10 + (*p - L'0');
            }
        }
        // hh and ll take two characters; each lookahead reads only the next character, so a format
        // ending here stops at its terminator.
        if (*p == L'h') {
            spec.size = Size::Short;
            if (*++p == L'h') {
                spec.size = Size::Char;
                ++p;
            }
        } else if (*p == L'l') {
            spec.size = Size::Long32;
            if (*++p == L'l') {
                spec.size = Size::Long64;
                ++p;
            }
        } else if (*p == L'L') {
            spec.size = Size::LongDouble;
            ++p;
        } else if (*p == L'w') {
            spec.size = Size::Wide;
            ++p;
        } else if (*p == L'z' || *p == L't' || *p == L'j') {
            spec.size = Size::Long64;
            ++p;
        } else if (*p == L'I') {
            if (p[1] == L'6' && p[2] == L'4') {
                spec.size = Size::Long64;
                p += 3;
            } else if (p[1] == L'3' && p[2] == L'2') {
                spec.size = Size::Long32;
                p += 3;
            } else {
                spec.size = Size::Pointer;
                ++p;
            }
        }
        // conversion is 0 when the format ends inside a specification; the default case handles
        // that.
        const wchar_t conversion = *p;
        switch (conversion) {
        case L'd':
        case L'i': {
            int64_t value;
            // Short and char arguments arrive promoted to int and are narrowed here, so 65535
            // printed with %hd gives -1.
            if (spec.size == Size::Long64 || spec.size == Size::Pointer)
                value = va_arg(ap, int64_t);
            else if (spec.size == Size::Short)
                value = static_cast<short>(va_arg(ap, int));
            else if (spec.size == Size::Char)
                value = static_cast<signed char>(va_arg(ap, int));
            else
                value = va_arg(ap, int);
            // Negating in unsigned arithmetic keeps the magnitude of INT64_MIN,
            // 9223372036854775808, which no int64_t can hold.
            const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
            FormatInteger(out, spec, conversion, magnitude, value < 0);
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            uint64_t value;
            if (spec.size == Size::Long64 || spec.size == Size::Pointer)
                value = va_arg(ap, uint64_t);
            else if (spec.size == Size::Short)
                value = static_cast<unsigned short>(va_arg(ap, unsigned));
            else if (spec.size == Size::Char)
                value = static_cast<unsigned char>(va_arg(ap, unsigned));
            else
                value = va_arg(ap, unsigned);
            FormatInteger(out, spec, conversion, value, false);
            break;
        }
        case L'p': {
            Spec pointer = spec;
            // Pointers print as upper-case hex, zero-filled to two digits per byte with no 0x: 16
            // digits when pointers are 8 bytes.
            pointer.precision = static_cast<int>(2 * sizeof(void*));
            FormatInteger(out, pointer, L'X', reinterpret_cast<uintptr_t>(va_arg(ap, void*)), false);
            break;
        }
        case L'c':
        case L'C': {
            const int value = va_arg(ap, int);
            // h or hh always means a narrow character; %C is also narrow unless l or w is given,
            // while %c without h or hh is wide.
            const bool narrow = spec.size == Size::Short || spec.size == Size::Char ||
                                (conversion == L'C' && spec.size != Size::Long32 && spec.size != Size::Wide);
            std::wstring body;
            if (narrow) {
                // The byte becomes a terminated string so it goes through the same locale
                // conversion as narrow text.
                const char bytes[2] = {static_cast<char>(value), '\0'};
                body = WideOfNarrow(bytes, -1);  // a byte the locale cannot convert gives nothing
            } else {
                body = std::wstring(1, static_cast<wchar_t>(value));
            }
            Pad(out, body, spec);
            break;
        }
        case L's':
        case L'S': {
            // The same width rule as for characters: %s reads a wchar_t string and %S a char
            // string unless a size prefix says otherwise.
            const bool narrow = spec.size == Size::Short || spec.size == Size::Char ||
                                (conversion == L'S' && spec.size != Size::Long32 && spec.size != Size::Wide);
            std::wstring body;
            if (narrow) {
                const char* text = va_arg(ap, const char*);
                // A null pointer prints "(null)", which the precision can still shorten.
                body = text ? WideOfNarrow(text, spec.precision) : std::wstring(L"(null)");
            } else {
                const wchar_t* text = va_arg(ap, const wchar_t*);
                body = text ? std::wstring(text) : std::wstring(L"(null)");
            }
            // The precision caps the characters shown; for narrow text it has already limited the
            // bytes read.
            if (spec.precision >= 0 && body.size() > static_cast<size_t>(spec.precision))
                body.resize(static_cast<size_t>(spec.precision));
            Pad(out, body, spec);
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
            // Float arguments arrive promoted to double, so one read of a double serves all of
            // these conversions.
            FormatFloat(out, spec, conversion, va_arg(ap, double));
            break;
        case L'n':
            (void)va_arg(ap, void*);  // writing through it is refused, as the original's runtime does
            break;
        default:
            // An unknown conversion (or the format's end) is copied as it stands.
            out.append(start, p + (conversion ? 1 : 0));
            if (!conversion)
                --p;
            break;
        }
    }
    va_end(ap);
    return out;
}

}  // namespace tessel::platform
