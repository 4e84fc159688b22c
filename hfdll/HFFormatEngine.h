// The framework's own formatted output: one interpreter per character width,
// run against a character sink. Behind the printf-like members of
// HFStringRoutines; the logger builds every line with it.
//
// Format language: %[-][+][#][0...][width][.precision][t][l]conversion with
// the conversions d i u o O x X c s f. Integer and character arguments are
// read as 32 bits, %s as a pointer, %f as a double. Anything else after % is
// printed as it stands.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace HalvernFramework {
namespace Inner {

struct EFormatFlags {
    enum E {
        leftJustify = 0x01,
        zeroPad = 0x02,
        alternate = 0x04,
        forceSign = 0x08,
        longModifier = 0x10,  // l: the argument of %c / %s is wide
        tModifier = 0x20,     // t: the same, always converted
    };
};

// Longest fixed-point text (sign, digits and point) before padding.
const unsigned kFixedPointTextMax = 121;

// Builds the fixed-point text of value into out (at most kFixedPointTextMax
// characters, no terminator) and returns its length. signLength receives 1
// when the text starts with a sign.
unsigned FormatFixedPoint(double value, unsigned flags, bool hasPrecision, unsigned precision, char* out,
                          unsigned& signLength);

// Stores at a cursor; never refuses.
template <typename T> class HFBufferSink {
public:
    explicit HFBufferSink(T* buffer) : m_cursor(buffer) {}
    bool put(T ch)
    {
        *m_cursor++ = ch;
        return true;
    }
    T* cursor() const { return m_cursor; }

private:
    T* m_cursor;
};

// Stores at a cursor while characters are still allowed.
template <typename T> class HFBoundedSink {
public:
    HFBoundedSink(T* buffer, unsigned allowed) : m_cursor(buffer), m_left(allowed) {}
    bool put(T ch)
    {
        if (m_left == 0)
            return false;
        *m_cursor++ = ch;
        --m_left;
        return true;
    }
    T* cursor() const { return m_cursor; }

private:
    T* m_cursor;
    unsigned m_left;
};

// Narrow characters to a C stream.
class HFNarrowStreamSink {
public:
    explicit HFNarrowStreamSink(FILE* stream) : m_stream(stream) {}
    bool put(char ch) { return putc(static_cast<unsigned char>(ch), m_stream) != EOF; }

private:
    FILE* m_stream;
};

// Wide characters to a C stream, each converted to the current C-runtime
// multibyte code page on its way (a character the code page cannot hold
// refuses). A high surrogate waits for its low half.
class HFWideStreamSink {
public:
    explicit HFWideStreamSink(FILE* stream) : m_stream(stream), m_pendingHigh(0) {}
    bool put(wchar_t ch);

private:
    FILE* m_stream;
    wchar_t m_pendingHigh;
};

// A %s or %c argument as text of the engine's width. Owns the converted copy
// when the argument had the other width.
template <typename T> class HFFormatArgText {
public:
    HFFormatArgText();
    ~HFFormatArgText();
    HFFormatArgText(const HFFormatArgText&) = delete;
    HFFormatArgText& operator=(const HFFormatArgText&) = delete;

    // A text used as it stands; null prints "(null)".
    void setDirect(const T* text);
    // A text of either width that goes through conversion; null, a text
    // that cannot be converted or an empty one print nothing.
    void setConverted(const char* text);
    void setConverted(const wchar_t* text);

    const T* text() const { return m_text; }
    size_t length() const { return m_length; }

private:
    template <typename U> void convert(const U* text);

    const T* m_text;
    size_t m_length;
    void* m_owned;  // THFString<T>
};

template <typename T, typename Sink> class HFFormatEngine {
public:
    explicit HFFormatEngine(Sink& sink) : m_sink(sink), m_count(0), m_stopped(false) {}

    // Formats fmt into the sink; returns the characters the sink accepted.
    int run(const T* fmt, va_list args)
    {
        va_list ap;
        va_copy(ap, args);
        interpret(fmt, ap);
        va_end(ap);
        return m_count;
    }

private:
    struct Directive {
        unsigned flags = 0;
        unsigned width = 0;
        unsigned precision = 0;
        bool hasPrecision = false;
    };

    static bool isDigit(T ch) { return ch >= T('0') && ch <= T('9'); }

    // Takes ch into flags when it stands at fmt.
    static bool take(const T*& fmt, T ch, unsigned flag, unsigned& flags)
    {
        if (*fmt != ch)
            return false;
        flags |= flag;
        ++fmt;
        return true;
    }

    static unsigned accumulate(unsigned value, T digit)
    {
        // Saturates instead of wrapping on absurd widths.
        const unsigned d = static_cast<unsigned>(digit - T('0'));
        return value > (0x7FFFFFFFu - d) / 10 ? 0x7FFFFFFFu : value * 10 + d;
    }

    bool emit(T ch)
    {
        if (m_stopped)
            return false;
        if (!m_sink.put(ch)) {
            m_stopped = true;
            return false;
        }
        if (m_count < 0x7FFFFFFF)
            ++m_count;
        return true;
    }

    bool emitText(const T* text, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            if (!emit(text[i]))
                return false;
        return true;
    }

    bool emitPadding(size_t count, T pad)
    {
        for (size_t i = 0; i < count; ++i)
            if (!emit(pad))
                return false;
        return true;
    }

    // Pads text to the width: before it (sign and prefix included) or, when
    // left-justified, after it. A left-justified sign goes out on its own
    // and the rest is justified in the width less one.
    void field(const T* text, size_t length, const Directive& directive, unsigned signLength)
    {
        const T pad = (directive.flags & EFormatFlags::zeroPad) ? T('0') : T(' ');
        size_t width = directive.width;
        if (!(directive.flags & EFormatFlags::leftJustify)) {
            if (width > length && !emitPadding(width - length, pad))
                return;
            emitText(text, length);
            return;
        }
        if (signLength && width != 0) {
            if (!emit(text[0]))
                return;
            ++text;
            --length;
            --width;
        }
        if (!emitText(text, length))
            return;
        if (width > length)
            emitPadding(width - length, pad);
    }

    // Digits of value in the radix, most significant first, written to the end of buf.
    static T* digits(uint32_t value, unsigned radix, bool upper, T* end)
    {
        const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        T* p = end;
        do {
            *--p = T(alphabet[value % radix]);
            value /= radix;
        } while (value != 0);
        return p;
    }

    void integer(T conversion, va_list& ap, const Directive& directive)
    {
        T buf[40];
        T* const end = buf + sizeof(buf) / sizeof(buf[0]);
        T* p;
        unsigned signLength = 0;
        switch (conversion) {
        case T('d'):
        case T('i'): {
            const int32_t value = static_cast<int32_t>(va_arg(ap, int));
            const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
            p = digits(magnitude, 10, false, end);
            if (value < 0) {
                *--p = T('-');
                signLength = 1;
            } else if (value > 0 && (directive.flags & EFormatFlags::forceSign)) {
                *--p = T('+');
                signLength = 1;
            }
            break;
        }
        case T('u'): {
            const uint32_t value = static_cast<uint32_t>(va_arg(ap, unsigned));
            p = digits(value, 10, false, end);
            if (value != 0 && (directive.flags & EFormatFlags::forceSign)) {
                *--p = T('+');
                signLength = 1;
            }
            break;
        }
        case T('o'):
        case T('O'): {
            const uint32_t value = static_cast<uint32_t>(va_arg(ap, unsigned));
            p = digits(value, 8, false, end);
            if (directive.flags & EFormatFlags::alternate)
                *--p = T('0');
            break;
        }
        default: {  // x, X
            const bool upper = conversion == T('X');
            const uint32_t value = static_cast<uint32_t>(va_arg(ap, unsigned));
            p = digits(value, 16, upper, end);
            if (directive.flags & EFormatFlags::alternate) {
                *--p = upper ? T('X') : T('x');
                *--p = T('0');
            }
            break;
        }
        }
        field(p, static_cast<size_t>(end - p), directive, signLength);
    }

    static bool isWideArgument(const Directive& directive)
    {
        return (directive.flags & (EFormatFlags::longModifier | EFormatFlags::tModifier)) != 0;
    }

    // Used as it stands: %s in the narrow engine, %ls in the wide one.
    static bool isDirectText(const Directive& directive)
    {
        if (sizeof(T) == sizeof(char))
            return !isWideArgument(directive);
        return (directive.flags & EFormatFlags::longModifier) && !(directive.flags & EFormatFlags::tModifier);
    }

    void character(va_list& ap, const Directive& directive)
    {
        const unsigned slot = va_arg(ap, unsigned);
        // The text may point into these: they live as long as the conversion.
        const wchar_t wide[2] = {static_cast<wchar_t>(slot & 0xFFFF), 0};
        const char narrow[2] = {static_cast<char>(slot & 0xFF), 0};
        HFFormatArgText<T> text;
        if (isWideArgument(directive)) {
            if (wide[0] != 0)
                text.setConverted(wide);
        } else if (narrow[0] != 0) {
            text.setConverted(narrow);
        }
        field(text.text(), text.length(), directive, 0);
    }

    void string(va_list& ap, const Directive& directive)
    {
        const void* argument = va_arg(ap, const void*);
        HFFormatArgText<T> text;
        if (isDirectText(directive))
            text.setDirect(static_cast<const T*>(argument));
        else if (isWideArgument(directive))
            text.setConverted(static_cast<const wchar_t*>(argument));
        else
            text.setConverted(static_cast<const char*>(argument));
        field(text.text(), text.length(), directive, 0);
    }

    void fixedPoint(va_list& ap, const Directive& directive)
    {
        const double value = va_arg(ap, double);
        char narrow[kFixedPointTextMax];
        unsigned signLength = 0;
        const unsigned length =
            FormatFixedPoint(value, directive.flags, directive.hasPrecision, directive.precision, narrow, signLength);
        T text[kFixedPointTextMax];
        for (unsigned i = 0; i < length; ++i)
            text[i] = T(narrow[i]);
        field(text, length, directive, signLength);
    }

    void interpret(const T* fmt, va_list& ap)
    {
        while (*fmt != T(0) && !m_stopped) {
            const T ch = *fmt++;
            if (ch != T('%')) {
                emit(ch);
                continue;
            }
            if (*fmt == T(0))
                return;
            if (*fmt == T('%')) {
                ++fmt;
                emit(T('%'));
                continue;
            }

            Directive directive;
            take(fmt, T('-'), EFormatFlags::leftJustify, directive.flags);
            take(fmt, T('+'), EFormatFlags::forceSign, directive.flags);
            take(fmt, T('#'), EFormatFlags::alternate, directive.flags);
            while (take(fmt, T('0'), EFormatFlags::zeroPad, directive.flags)) {
            }
            bool inPrecision = false;
            while (isDigit(*fmt) || *fmt == T('.')) {
                if (*fmt == T('.')) {
                    inPrecision = true;
                    directive.precision = 0;
                } else if (inPrecision) {
                    directive.precision = accumulate(directive.precision, *fmt);
                    directive.hasPrecision = true;
                } else {
                    directive.width = accumulate(directive.width, *fmt);
                }
                ++fmt;
            }
            take(fmt, T('t'), EFormatFlags::tModifier, directive.flags);
            take(fmt, T('l'), EFormatFlags::longModifier, directive.flags);

            const T conversion = *fmt;
            if (conversion == T(0))
                return;  // the format ends inside a directive
            ++fmt;
            switch (conversion) {
            case T('d'):
            case T('i'):
            case T('u'):
            case T('o'):
            case T('O'):
            case T('x'):
            case T('X'):
                integer(conversion, ap, directive);
                break;
            case T('c'):
                character(ap, directive);
                break;
            case T('s'):
                string(ap, directive);
                break;
            case T('f'):
                fixedPoint(ap, directive);
                break;
            default:
                if (emit(T('%')))
                    emit(conversion);
                break;
            }
        }
    }

    Sink& m_sink;
    int m_count;
    bool m_stopped;
};

// The sink forms behind Printf, Fprintf, Sprintf and Snprintf.
template <typename T> struct HFFormat {
    static int VPrintf(const T* fmt, va_list args);
    static int VFprintf(FILE* stream, const T* fmt, va_list args);
    static int VSprintf(T* buffer, const T* fmt, va_list args);
    static int VSnprintf(T* buffer, unsigned size, const T* fmt, va_list args);
};

extern template struct HFFormat<char>;
extern template struct HFFormat<wchar_t>;
extern template class HFFormatArgText<char>;
extern template class HFFormatArgText<wchar_t>;

}  // namespace Inner
}  // namespace HalvernFramework
