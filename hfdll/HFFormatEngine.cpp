/*
 * Holds the out-of-line parts of the formatting engine. The wide stream sink converts each
 * character to multibyte before writing it, and HFFormatArgText owns a converted copy of an
 * argument. The HFFormat entry points each pick a sink and run the engine. Stream forms flush
 * after a run, even when it throws; buffer forms write a terminator at the sink's cursor. Both
 * widths are instantiated here.
 */
#include "hfdll/HFFormatEngine.h"

#include <type_traits>

#include "hfdll/HFStringConverters.h"
#include "hfdll/THFString.h"
#include "win/codepage.h"

namespace HalvernFramework {
namespace Inner {

namespace {

// A static array, so setDirect may keep pointing at it after returning.
template <typename T> const T* nullText()
{
    static const T text[] = {T('('), T('n'), T('u'), T('l'), T('l'), T(')'), T(0)};
    return text;
}

template <typename T> const T* emptyText()
{
    static const T text[] = {T(0)};
    return text;
}

template <typename T> size_t textLength(const T* text)
{
    size_t n = 0;
    while (text[n] != T(0))
        ++n;
    return n;
}

// The UTF-16 surrogate ranges, used by the wide stream sink to pair halves.
bool isHighSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}
bool isLowSurrogate(wchar_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// A text of the other width in the engine's width, converted in the current locale.
void convertText(THFString<wchar_t>& out, const char* text)
{
    HFAnsi2Wide convert(out, text);
}
void convertText(THFString<char>& out, const wchar_t* text)
{
    HFWide2Ansi convert(out, text);
}

// Formats into a buffer sink and terminates what was written, also when an
// exception leaves the engine.
template <typename T, typename Sink> int formatTerminated(Sink& sink, const T* fmt, va_list args)
{
    HFFormatEngine<T, Sink> engine(sink);
    int count = 0;
    // The terminator goes at the cursor on both paths, so the buffer holds a terminated prefix
    // even when the engine throws.
    try {
        count = engine.run(fmt, args);
    } catch (...) {
        *sink.cursor() = T(0);
        throw;
    }
    *sink.cursor() = T(0);
    return count;
}

template <typename T> struct StreamSinkFor;
template <> struct StreamSinkFor<char> {
    typedef HFNarrowStreamSink Type;
};
template <> struct StreamSinkFor<wchar_t> {
    typedef HFWideStreamSink Type;
};

}  // namespace

bool HFWideStreamSink::put(wchar_t ch)
{
    wchar_t text[3] = {ch, 0, 0};
    // A pending high surrogate must be followed by a low one. Anything else is refused and the
    // high half is dropped: 0xD800 then 'A' writes nothing and refuses 'A'.
    if (m_pendingHigh != 0) {
        const wchar_t high = m_pendingHigh;
        m_pendingHigh = 0;
        if (!isLowSurrogate(ch))
            return false;
        text[0] = high;
        text[1] = ch;
    } else if (isHighSurrogate(ch)) {
        m_pendingHigh = ch;
        return true;
    } else if (isLowSurrogate(ch)) {
        return false;
    }

    char bytes[16];
    size_t count = 1;
    bytes[0] = 0;
    // The null character is written as one zero byte directly, since wcstombs stops at it and
    // would report zero bytes.
    if (ch != 0) {
        count = tessel::crt::wcstombs(bytes, text, sizeof(bytes));
        // Zero bytes for a nonzero character counts as failure, like the -1 of an unconvertible
        // one.
        if (count == static_cast<size_t>(-1) || count == 0)
            return false;
    }
    for (size_t i = 0; i < count; ++i)
        if (putc(static_cast<unsigned char>(bytes[i]), m_stream) == EOF)
            return false;
    return true;
}

template <typename T> HFFormatArgText<T>::HFFormatArgText() : m_text(emptyText<T>()), m_length(0), m_owned(nullptr)
{
}

template <typename T> HFFormatArgText<T>::~HFFormatArgText()
{
    // m_owned is null unless convert allocated a copy, and deleting null does nothing.
    delete static_cast<THFString<T>*>(m_owned);
}

template <typename T> void HFFormatArgText<T>::setDirect(const T* text)
{
    m_text = text ? text : nullText<T>();
    m_length = textLength(m_text);
}

template <typename T> template <typename U> void HFFormatArgText<T>::convert(const U* text)
{
    // A null argument keeps the empty default text, so a converted null prints nothing, unlike
    // setDirect's "(null)".
    if (!text)
        return;
    if constexpr (std::is_same_v<T, U>) {
        setDirect(text);
    } else {
        auto* owned = new THFString<T>();
        m_owned = owned;
        convertText(*owned, text);
        // m_text points into the owned string, which lives until the destructor.
        m_text = &(*owned)[0];
        m_length = textLength(m_text);
    }
}

template <typename T> void HFFormatArgText<T>::setConverted(const char* text)
{
    convert(text);
}

template <typename T> void HFFormatArgText<T>::setConverted(const wchar_t* text)
{
    convert(text);
}

template class HFFormatArgText<char>;
template class HFFormatArgText<wchar_t>;

template <typename T> int HFFormat<T>::VPrintf(const T* fmt, va_list args)
{
    return VFprintf(stdout, fmt, args);
}

template <typename T> int HFFormat<T>::VFprintf(FILE* stream, const T* fmt, va_list args)
{
    // A null stream or format writes nothing and returns 0 without flushing.
    if (!stream || !fmt)
        return 0;
    typename StreamSinkFor<T>::Type sink(stream);
    HFFormatEngine<T, typename StreamSinkFor<T>::Type> engine(sink);
    int count = 0;
    try {
        count = engine.run(fmt, args);
    } catch (...) {
        fflush(stream);
        throw;
    }
    fflush(stream);
    return count;
}

template <typename T> int HFFormat<T>::VSprintf(T* buffer, const T* fmt, va_list args)
{
    // There is no bound here: the buffer must hold the whole output plus its terminator.
    if (!buffer)
        return 0;
    if (!fmt) {
        *buffer = T(0);
        return 0;
    }
    HFBufferSink<T> sink(buffer);
    return formatTerminated(sink, fmt, args);
}

template <typename T> int HFFormat<T>::VSnprintf(T* buffer, unsigned size, const T* fmt, va_list args)
{
    // With size 0 nothing is written, not even a terminator. Otherwise at most size-1 characters
    // are written before the terminator: size 4 with "hello" stores "hel" and returns 3.
    if (!buffer || size == 0)
        return 0;
    if (!fmt) {
        *buffer = T(0);
        return 0;
    }
    HFBoundedSink<T> sink(buffer, size - 1);
    return formatTerminated(sink, fmt, args);
}

template struct HFFormat<char>;
template struct HFFormat<wchar_t>;

}  // namespace Inner
}  // namespace HalvernFramework
