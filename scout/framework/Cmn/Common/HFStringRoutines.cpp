/*
 * Implements a wide-character printf, a bounded unsigned parser, case-blind comparison and search
 * under the user's locale, and UTF-16/UTF-8 conversion. Format walks the format string and parses
 * each directive into an SDirective. It hands the directive to EmitInteger, EmitFloat or Emit,
 * which all write through one SOutput. The first write that does not fit stops the whole call, and
 * finish terminates what was stored. Narrow text and characters are widened by NarrowText through
 * the user's locale. The two converters step one character at a time and check the whole character
 * before writing, so on a stop the cursors stand on a character boundary.
 */
#include "scout/framework/Cmn/Common/HFStringRoutines.h"

#include <cmath>
#include <cstring>
#include <string>

#include "win/codepage.h"

namespace HalvernFramework {

namespace {

using tessel::crt::CrtLocale;

// Where formatted characters go; false once nothing more fits.
class SOutput {
public:
    // limit counts stored characters without the terminator, so the buffer must hold limit + 1;
    // VSnprintf passes size - 1 for that reason.
    SOutput(wchar_t* buffer, size_t limit) : m_buffer(buffer), m_limit(limit), m_count(0) {}

    bool put(wchar_t ch)
    {
        if (m_count >= m_limit)
            return false;
        m_buffer[m_count++] = ch;
        return true;
    }
    bool put(const std::wstring& text)
    {
        for (wchar_t ch : text)
            if (!put(ch))
                return false;
        return true;
    }
    bool pad(wchar_t ch, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (!put(ch))
                return false;
        return true;
    }
    // Writes the terminator just past the last stored character and returns the count stored,
    // which after a stop is the truncated length, not the length the full output would have had.
    int finish()
    {
        if (m_buffer)
            m_buffer[m_count] = L'\0';
        return static_cast<int>(m_count);
    }

private:
    wchar_t* m_buffer;
    size_t m_limit;
    size_t m_count;
};

// One parsed directive; precision is read only by EmitFloat, and wideT/wideL only by %c and %s.
struct SDirective {
    bool left = false;
    bool plus = false;
    bool alternate = false;
    bool zero = false;
    unsigned width = 0;
    unsigned precision = 0;
    bool hasPrecision = false;
    bool wideT = false;
    bool wideL = false;
};

// The user's locale, named explicitly: the process-wide switch is not ours.
std::wstring NarrowText(const char* text)
{
    if (!text)
        return std::wstring();
    // A first pass with no destination only counts; (size_t)-1 means the text holds a sequence
    // invalid in that locale, which yields empty text.
    size_t needed = tessel::crt::mbstowcs(nullptr, text, 0, CrtLocale::User);
    if (needed == static_cast<size_t>(-1))
        return std::wstring();
    std::wstring wide(needed, L'\0');
    // The count needed + 1 lets the terminator land in the slot std::wstring keeps after its
    // characters.
    tessel::crt::mbstowcs(wide.data(), text, needed + 1, CrtLocale::User);
    return wide;
}

// The body of a conversion padded to the width.
bool Emit(SOutput& out, const SDirective& d, const std::wstring& text)
{
    // Width is a minimum: longer text is written whole, never cut, e.g. width 2 with "hello" gives
    // "hello".
    const size_t padding = text.size() < d.width ? d.width - text.size() : 0;
    const wchar_t padChar = d.zero ? L'0' : L' ';
    if (d.left)
        return out.put(text) && out.pad(padChar, padding);
    return out.pad(padChar, padding) && out.put(text);
}

// A signed body: with "-" and a width the sign stands first and the rest is
// padded to width - 1; otherwise the sign is padded with the digits.
bool EmitSigned(SOutput& out, const SDirective& d, const std::wstring& sign, const std::wstring& body)
{
    // e.g. "%-6d" with -42: "-" is written, then "42" is padded to width 5 on the right, giving
    // "-42   "; "%6d" pads "-42" as one piece to "   -42".
    if (!sign.empty() && d.left && d.width != 0) {
        if (!out.put(sign))
            return false;
        SDirective rest = d;
        rest.width = d.width > sign.size() ? d.width - static_cast<unsigned>(sign.size()) : 0;
        return Emit(out, rest, body);
    }
    return Emit(out, d, sign + body);
}

std::wstring Digits(uint32_t value, unsigned base, bool upper)
{
    const wchar_t* digits = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring text;
    do {
        text.insert(text.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

bool EmitInteger(SOutput& out, const SDirective& d, wchar_t conversion, va_list& args)
{
    const bool isSigned = conversion == L'd' || conversion == L'i';
    int32_t signedValue = 0;
    uint32_t value = 0;
    if (isSigned) {
        signedValue = va_arg(args, int32_t);
        // Negating in unsigned arithmetic keeps the most negative value defined: 0u - 0x80000000
        // is 0x80000000, printed as "2147483648" after a "-" sign.
        value = signedValue < 0 ? 0u - static_cast<uint32_t>(signedValue) : static_cast<uint32_t>(signedValue);
    } else {
        value = va_arg(args, uint32_t);
    }
    const bool hex = conversion == L'x' || conversion == L'X' || conversion == L'p';
    const bool octal = conversion == L'o' || conversion == L'O';
    const bool upper = conversion == L'X';

    // Zero takes its own path, so it never gets a "+" sign, and "%#x" gives "0x0" and "%#o" gives
    // "00".
    if (value == 0) {
        if (d.alternate && hex)
            return Emit(out, d, upper ? L"0X0" : L"0x0");
        if (d.alternate && octal)
            return Emit(out, d, L"00");
        return Emit(out, d, L"0");
    }
    std::wstring body = Digits(value, hex ? 16 : octal ? 8 : 10, upper);
    if (hex && d.alternate)
        body.insert(0, upper ? L"0X" : L"0x");
    if (octal && d.alternate)
        body.insert(0, L"0");
    // "+" is added only to decimal conversions, unsigned %u included; hex and octal never carry a
    // sign.
    std::wstring sign;
    if (isSigned && signedValue < 0)
        sign = L"-";
    else if (d.plus && !hex && !octal)
        sign = L"+";
    return EmitSigned(out, d, sign, body);
}

// Fixed point: the integer part must fit 32 bits; the last fraction digit is
// rounded from the next one, and a carry runs into the digits before it.
bool EmitFloat(SOutput& out, const SDirective& d, double value)
{
    const bool negative = std::signbit(value) && value != 0.0;
    double magnitude = std::fabs(value);
    if (!(magnitude < 2147483648.0))
        magnitude = 2147483647.0;  // the documented range; keeps the conversion defined
    // Precision defaults to 6; "%.f" also gets 6, since a dot with no digits leaves hasPrecision
    // false.
    const unsigned precision = d.hasPrecision ? d.precision : 6;
    double whole = std::floor(magnitude);
    double fraction = magnitude - whole;
    // Fits int64_t because whole is at most 2147483647 after the clamp above.
    std::wstring digits = std::to_wstring(static_cast<int64_t>(whole));
    std::wstring fractionDigits;
    // With precision 0 the fraction is dropped without rounding: 2.7 prints as "2".
    if (precision > 0) {
        // Digits are peeled one at a time by multiplying the remainder by 10; whatever is left
        // after the last one decides the rounding.
        for (unsigned i = 0; i < precision; ++i) {
            fraction *= 10;
            const double digit = std::floor(fraction);
            fractionDigits += static_cast<wchar_t>(L'0' + static_cast<int>(digit));
            fraction -= digit;
        }
        // e.g. 9.9996 with precision 3: digits "9" and "999", remainder about 0.6, so "9999"
        // carries to "10000" and is split back into "10" and "000", giving "10.000".
        if (fraction * 10 >= 5) {
            std::wstring all = digits + fractionDigits;
            size_t i = all.size();
            while (i > 0) {
                --i;
                if (all[i] != L'9') {
                    ++all[i];
                    break;
                }
                all[i] = L'0';
                if (i == 0)
                    all.insert(all.begin(), L'1');
            }
            // The split counts precision from the right, since a carry may have added a leading
            // digit.
            digits = all.substr(0, all.size() - precision);
            fractionDigits = all.substr(all.size() - precision);
        }
    }
    std::wstring body = digits;
    if (precision > 0)
        body += L"." + fractionDigits;
    std::wstring sign = negative ? L"-" : d.plus ? L"+" : L"";
    return EmitSigned(out, d, sign, body);
}

// Steps over one expected character of the directive.
bool Accept(const wchar_t*& p, wchar_t expected)
{
    if (*p != expected)
        return false;
    ++p;
    return true;
}

// Arguments are read from a copy so the caller's va_list stays unread; a null format gives empty
// output.
int Format(SOutput& out, const wchar_t* format, va_list args)
{
    va_list ap;
    va_copy(ap, args);
    const wchar_t* p = format;
    while (p && *p) {
        if (*p != L'%') {
            if (!out.put(*p))
                break;
            ++p;
            continue;
        }
        ++p;
        if (*p == L'%') {
            if (!out.put(L'%'))
                break;
            ++p;
            continue;
        }
        // A lone "%" at the end of the format ends the output without being written.
        if (*p == L'\0')
            break;

        // Flags are recognized only in the order - + # 0, each at most once except zeros; e.g.
        // "%+-5d" takes "+", then treats "-" as the conversion, printing "%-" and copying "5d"
        // literally.
        SDirective d;
        d.left = Accept(p, L'-');
        d.plus = Accept(p, L'+');
        d.alternate = Accept(p, L'#');
        while (Accept(p, L'0'))
            d.zero = true;
        bool inPrecision = false;
        // A later dot restarts the precision; in "%5.2f" width is 5 and precision 2.
        while ((*p >= L'0' && *p <= L'9') || *p == L'.') {
            if (*p == L'.') {
                inPrecision = true;
                d.precision = 0;
                d.hasPrecision = false;
            } else if (inPrecision) {
                d.precision = d.precision * 10 + static_cast<unsigned>(*p - L'0');
                d.hasPrecision = true;
            } else {
                d.width = d.width * 10 + static_cast<unsigned>(*p - L'0');
            }
            ++p;
        }
        // The length letters are accepted only as t before l, each once; "%lts" takes l, then
        // treats t as an unknown conversion and copies "s" literally.
        d.wideT = Accept(p, L't');
        d.wideL = Accept(p, L'l');
        const wchar_t conversion = *p;
        if (conversion == L'\0')
            break;
        ++p;

        bool fits = true;
        switch (conversion) {
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
        case L'p':
        case L'o':
        case L'O':
            fits = EmitInteger(out, d, conversion, ap);
            break;
        case L'c': {
            // Read as int, the type char-sized arguments are promoted to; without t or l the value
            // is taken as one narrow byte and widened through the user's locale.
            const int ch = va_arg(ap, int);
            if (d.wideT || d.wideL) {
                fits = Emit(out, d, std::wstring(1, static_cast<wchar_t>(ch)));
            } else {
                const char narrow[2] = {static_cast<char>(ch), '\0'};
                fits = Emit(out, d, NarrowText(narrow));
            }
            break;
        }
        // %ls and %ts both read a wide pointer and differ only in what a null prints; plain %s
        // widens narrow text, and a null narrow pointer prints only padding.
        case L's':
            if (d.wideL) {
                const wchar_t* text = va_arg(ap, const wchar_t*);
                fits = Emit(out, d, text ? text : L"(null)");
            } else if (d.wideT) {
                const wchar_t* text = va_arg(ap, const wchar_t*);
                fits = Emit(out, d, text ? text : L"");
            } else {
                fits = Emit(out, d, NarrowText(va_arg(ap, const char*)));
            }
            break;
        case L'f':
            fits = EmitFloat(out, d, va_arg(ap, double));
            break;
        default:
            // Unknown conversions are copied with their "%", but any flags, width and length
            // letters before them are dropped: "%5q" prints "%q".
            fits = out.put(L'%') && out.put(conversion);
            break;
        }
        if (!fits)
            break;
    }
    va_end(ap);
    return out.finish();
}

}  // namespace

int HFStringRoutines::VSprintf(wchar_t* buffer, const wchar_t* format, va_list args)
{
    // No bound: the caller must size buffer for the whole output plus terminator.
    SOutput out(buffer, static_cast<size_t>(-1));
    return Format(out, format, args);
}

int HFStringRoutines::VSnprintf(wchar_t* buffer, unsigned size, const wchar_t* format, va_list args)
{
    // Size 0 writes nothing, not even a terminator.
    if (size == 0)
        return 0;
    SOutput out(buffer, size - 1);
    return Format(out, format, args);
}

int HFStringRoutines::Sprintf(wchar_t* buffer, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VSprintf(buffer, format, args);
    va_end(args);
    return n;
}

int HFStringRoutines::Snprintf(wchar_t* buffer, unsigned size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VSnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

uint32_t HFStringRoutines::StrToUInt32(const wchar_t* text, unsigned maxChars, unsigned char base)
{
    // Null text, or a base of 0 or above 16, gives 0; base 1 passes this check but can only ever
    // yield 0.
    if (!text || base == 0 || base > 16)
        return 0;
    // The prefix is skipped before maxChars applies, so it does not count toward the limit.
    if (base == 16 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        text += 2;
    if (maxChars == 0)
        maxChars = 1000;
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    uint32_t value = 0;
    // Each character is upper-cased through the user's locale and looked up in the digit table;
    // its index there is its value.
    for (unsigned i = 0; i < maxChars && text[i] != L'\0'; ++i) {
        const wchar_t upper = static_cast<wchar_t>(tessel::crt::towupper(text[i], CrtLocale::User));
        const wchar_t* found = std::wcschr(kDigits, upper);
        // wcschr would match the table's own terminator for L'\0', hence the second test; any
        // character outside the table makes the whole result 0 rather than ending the number.
        if (!found || upper == L'\0')
            return 0;
        const uint32_t digit = static_cast<uint32_t>(found - kDigits);
        if (digit >= base)
            return 0;
        // Every wrap is caught before the step, not only those that land lower.
        if (value > (0xFFFFFFFFu - digit) / base)
            return 0;
        // e.g. base 10 at 429496729: digit 5 gives 4294967295, while digit 6 fails the check
        // above, since (4294967295 - 6) / 10 is 429496728.
        value = value * base + digit;
    }
    return value;
}

namespace {

ECompareResult::E Compare(const wchar_t* a, const wchar_t* b, size_t count)
{
    // A null pointer sorts before any non-null string; two nulls are equal.
    if (!a || !b)
        return a == b ? ECompareResult::EQUAL : a ? ECompareResult::GREATER : ECompareResult::LESS;
    for (size_t i = 0; i < count; ++i) {
        // Both sides are lowered through the user's locale before comparing, e.g. "abc" against
        // "ABD" gives LESS at the third character.
        const wint_t x = tessel::crt::towlower(a[i], CrtLocale::User);
        const wint_t y = tessel::crt::towlower(b[i], CrtLocale::User);
        if (x != y)
            return x < y ? ECompareResult::LESS : ECompareResult::GREATER;
        // Equal terminators end the loop, so count only caps how far a longer match is checked.
        if (x == L'\0')
            break;
    }
    return ECompareResult::EQUAL;
}

}  // namespace

// Unbounded count: the comparison runs until a difference or the shared terminator.
ECompareResult::E HFStringRoutines::CompareCaseInsensitive(const wchar_t* a, const wchar_t* b)
{
    return Compare(a, b, static_cast<size_t>(-1));
}

ECompareResult::E HFStringRoutines::CompareCaseInsensitive(const wchar_t* a, const wchar_t* b, size_t count)
{
    return Compare(a, b, count);
}

const wchar_t* HFStringRoutines::FindSubstrInsensitive(const wchar_t* text, const wchar_t* pattern)
{
    // Empty text gives null even for an empty pattern.
    if (!text || *text == L'\0')
        return nullptr;
    if (!pattern || *pattern == L'\0')
        return text;
    // Tries each start position in turn, comparing the pattern from its first character each time.
    for (const wchar_t* start = text; *start; ++start) {
        size_t i = 0;
        // Both sides are upper-cased here, while Compare lowers them.
        while (pattern[i] && start[i] &&
               tessel::crt::towupper(start[i], CrtLocale::User) == tessel::crt::towupper(pattern[i], CrtLocale::User))
            ++i;
        // A match ending exactly at the text's end still counts, since only the pattern's end is
        // required.
        if (pattern[i] == L'\0')
            return start;
    }
    return nullptr;
}

namespace {

// Continuation bytes that follow a lead byte.
unsigned TrailingBytes(unsigned char lead)
{
    // A continuation byte (0x80-0xBF) as lead counts as 0 trailing, leaving IsLegalUTF8 to reject
    // it; 0xF8 and above give 4 or 5, which its length check rejects.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

bool IsLegalUTF8(const unsigned char* source, unsigned length)
{
    // Only sequences of 1 to 4 bytes pass; leads 0xC0 and 0xC1 and leads above 0xF4 are rejected.
    if (length == 0 || length > 4)
        return false;
    const unsigned char lead = source[0];
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4)
        return false;
    // Every byte after the lead must be a continuation byte in 0x80-0xBF.
    for (unsigned i = 1; i < length; ++i)
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    if (length >= 2) {
        // These second-byte limits reject overlong three- and four-byte forms (E0, F0), the
        // surrogate range (ED) and values above U+10FFFF (F4).
        const unsigned char second = source[1];
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
    }
    return true;
}

// U+FFFD, the Unicode replacement character, written in lenient mode.
const uint32_t kReplacement = 0xFFFD;

}  // namespace

HFStringRoutines::EConversionResult HFStringRoutines::ConvertUTF16toUTF8(const wchar_t** source,
                                                                         const wchar_t* sourceEnd,
                                                                         unsigned char** target,
                                                                         unsigned char* targetEnd, EConversionMode mode)
{
    // Works on local cursors and writes them back at the end, so every break leaves them at the
    // stopping character's start.
    const wchar_t* in = *source;
    unsigned char* out = *target;
    EConversionResult result = CONVERSION_OK;
    while (in < sourceEnd) {
        const wchar_t* start = in;
        uint32_t ch = static_cast<uint32_t>(*in++);
        // Only possible where wchar_t is wider than 16 bits.
        if (ch > 0xFFFF) {
            in = start;
            result = SOURCE_ILLEGAL;
            break;
        }
        // A high surrogate must be followed by a low one in either mode; a lone low surrogate is
        // rejected only in strict mode and is otherwise encoded as its own three bytes.
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (in == sourceEnd) {
                in = start;
                result = SOURCE_EXHAUSTED;
                break;
            }
            const uint32_t low = static_cast<uint32_t>(*in);
            if (low < 0xDC00 || low > 0xDFFF) {
                in = start;
                result = SOURCE_ILLEGAL;
                break;
            }
            // e.g. D83D DE00: (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
            ch = ((ch - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
            ++in;
        } else if (ch >= 0xDC00 && ch <= 0xDFFF && mode == STRICT_CONVERSION) {
            in = start;
            result = SOURCE_ILLEGAL;
            break;
        }
        // Byte count by code point: below 0x80 one byte, below 0x800 two, below 0x10000 three,
        // else four.
        const unsigned bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        // The whole character is checked before writing, so a too-small target never receives a
        // partial sequence.
        if (targetEnd - out < static_cast<ptrdiff_t>(bytes)) {
            in = start;
            result = TARGET_EXHAUSTED;
            break;
        }
        // Indexed by byte count; a one-byte character takes no mark.
        static const unsigned char kLeadMarks[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        // Fills from the last byte back, six bits each; e.g. U+00E9 gives out[1] = 0xA9, then
        // out[0] = 0x03 | 0xC0 = 0xC3.
        for (unsigned i = bytes - 1; i > 0; --i) {
            out[i] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
            ch >>= 6;
        }
        out[0] = static_cast<unsigned char>(ch | kLeadMarks[bytes]);
        out += bytes;
    }
    *source = in;
    *target = out;
    return result;
}

HFStringRoutines::EConversionResult HFStringRoutines::ConvertUTF8toUTF16(const unsigned char** source,
                                                                         const unsigned char* sourceEnd,
                                                                         wchar_t** target, wchar_t* targetEnd,
                                                                         EConversionMode mode)
{
    const unsigned char* in = *source;
    wchar_t* out = *target;
    EConversionResult result = CONVERSION_OK;
    while (in < sourceEnd) {
        // The lead byte alone decides the sequence length.
        const unsigned trailing = TrailingBytes(*in);
        // e.g. lead 0xE2 with only 2 bytes left needs 2 trailing, and 2 >= 2, so the input is
        // short and the cursor stays on the lead.
        if (trailing >= static_cast<unsigned>(sourceEnd - in)) {
            result = SOURCE_EXHAUSTED;
            break;
        }
        // Nothing is written before the sequence passes, so the cursor is still on its lead when
        // it is rejected.
        if (!IsLegalUTF8(in, trailing + 1)) {
            result = SOURCE_ILLEGAL;
            break;
        }
        // Indexed by trailing count, keeping the lead's payload bits; e.g. C3 A9 gives (0x03 << 6)
        // | 0x29 = 0xE9.
        static const unsigned char kLeadMasks[4] = {0x7F, 0x1F, 0x0F, 0x07};
        uint32_t ch = in[0] & kLeadMasks[trailing];
        for (unsigned i = 1; i <= trailing; ++i)
            ch = (ch << 6) | (in[i] & 0x3F);

        if (ch <= 0xFFFF) {
            if (out >= targetEnd) {
                result = TARGET_EXHAUSTED;
                break;
            }
            if (ch >= 0xD800 && ch <= 0xDFFF) {
                if (mode == STRICT_CONVERSION) {
                    result = SOURCE_ILLEGAL;
                    break;
                }
                ch = kReplacement;
            }
            *out++ = static_cast<wchar_t>(ch);
        } else if (ch > 0x10FFFF) {
            if (mode == STRICT_CONVERSION) {
                result = SOURCE_ILLEGAL;
                break;
            }
            if (out >= targetEnd) {
                result = TARGET_EXHAUSTED;
                break;
            }
            *out++ = static_cast<wchar_t>(kReplacement);
        } else {
            // A supplementary character needs two units, e.g. U+1F600 less 0x10000 is 0xF600,
            // split into D83D and DE00.
            if (targetEnd - out < 2) {
                result = TARGET_EXHAUSTED;
                break;
            }
            ch -= 0x10000;
            *out++ = static_cast<wchar_t>(0xD800 + (ch >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + (ch & 0x3FF));
        }
        in += trailing + 1;
    }
    *source = in;
    *target = out;
    return result;
}

// source must point before sourceEnd, since its lead byte is read first.
bool HFStringRoutines::isLegalUTF8Sequence(const unsigned char* source, const unsigned char* sourceEnd)
{
    const unsigned length = TrailingBytes(*source) + 1;
    // A sequence cut short by sourceEnd counts as illegal here, not merely incomplete.
    if (static_cast<ptrdiff_t>(length) > sourceEnd - source)
        return false;
    return IsLegalUTF8(source, length);
}

}  // namespace HalvernFramework
