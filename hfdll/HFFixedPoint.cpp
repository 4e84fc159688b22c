#include <cmath>
#include <cstdio>
#include <cstring>

#include "hfdll/HFFormatEngine.h"

namespace HalvernFramework {
namespace Inner {

namespace {

// Collects at most kFixedPointTextMax characters; the rest is cut.
class FixedText {
public:
    explicit FixedText(char* out) : m_out(out), m_length(0) {}
    bool full() const { return m_length >= kFixedPointTextMax; }
    void append(char ch)
    {
        if (!full())
            m_out[m_length++] = ch;
    }
    unsigned length() const { return m_length; }
    void setLength(unsigned length) { m_length = length; }
    char* data() { return m_out; }

private:
    char* m_out;
    unsigned m_length;
};

// Adds 1 to the digits before position end, through the point, up to the
// first digit at intStart; a carry out of the first digit prepends a 1.
void carryInto(FixedText& text, unsigned intStart, unsigned end)
{
    char* s = text.data();
    for (unsigned i = end; i-- > intStart;) {
        if (s[i] == '.')
            continue;
        if (s[i] != '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    // Every digit was 9: a 1 goes in front (dropping the last character when
    // the text is already at its bound).
    const unsigned length = text.length();
    const unsigned kept = text.full() ? length - 1 : length;
    std::memmove(s + intStart + 1, s + intStart, kept - intStart);
    s[intStart] = '1';
    text.setLength(kept + 1);
}

// The next fraction digit: the integer part of ten times the rest.
char nextDigit(double& fraction)
{
    fraction *= 10;
    int digit = static_cast<int>(fraction);
    if (digit > 9)
        digit = 9;
    fraction -= digit;
    return static_cast<char>('0' + digit);
}

}  // namespace

unsigned FormatFixedPoint(double value, unsigned flags, bool hasPrecision, unsigned precision, char* out,
                          unsigned& signLength)
{
    FixedText text(out);
    signLength = 0;
    if (value < 0) {
        value = -value;
        text.append('-');
        signLength = 1;
    } else if (flags & EFormatFlags::forceSign) {
        text.append('+');
        signLength = 1;
    }

    if (std::isnan(value) || std::isinf(value)) {
        for (const char* p = std::isnan(value) ? "nan" : "inf"; *p; ++p)
            text.append(*p);
        return text.length();
    }

    // The integer part, truncated toward zero. Values beyond 32 bits keep
    // their exact integer digits (up to the text's bound).
    const unsigned intStart = text.length();
    const double integral = std::trunc(value);
    double fraction = value - integral;
    char digits[400];
    if (integral < 18446744073709551616.0)
        std::snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(integral));
    else
        std::snprintf(digits, sizeof(digits), "%.0f", integral);
    for (const char* p = digits; *p; ++p)
        text.append(*p);

    if (hasPrecision) {
        if (precision == 0 || text.full())
            return text.length();
        // Fit the digits into the bound, rounding at the last one that fits.
        const unsigned room = kFixedPointTextMax - text.length() - 1;
        if (room == 0)
            return text.length();
        if (precision > room)
            precision = room;
        text.append('.');
        for (unsigned i = 0; i + 1 < precision; ++i)
            text.append(nextDigit(fraction));
        // The last digit is rounded half up on the truncated digit after it.
        int last = (static_cast<int>(fraction * 100) + 5) / 10;
        if (last >= 10) {
            text.append('0');
            carryInto(text, intStart, text.length() - 1);
        } else {
            text.append(static_cast<char>('0' + last));
        }
        return text.length();
    }

    // No precision: every digit until the remaining fraction is exactly zero.
    if (fraction != 0 && !text.full()) {
        text.append('.');
        while (fraction != 0 && !text.full())
            text.append(nextDigit(fraction));
    }
    return text.length();
}

}  // namespace Inner
}  // namespace HalvernFramework
