// The framework's static character routines, each for narrow and wide text.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "hfdll/ECompareResult.h"
#include "hfdll/HFDLLExport.h"

namespace HalvernFramework {

namespace Inner {
template <class T> class THFCharTraits;
}

class HFDLL_API HFStringRoutines {
public:
    static unsigned Length(const char* text);
    static unsigned Length(const wchar_t* text);

    // First / last occurrence of ch; the terminator is part of the text, so
    // ch 0 finds it. Null when ch does not occur.
    static const char* FindChar(const char* text, int ch);
    static const wchar_t* FindChar(const wchar_t* text, int ch);
    static const char* ReverseFindChar(const char* text, int ch);
    static const wchar_t* ReverseFindChar(const wchar_t* text, int ch);

    // Terminated copy.
    static char* Copy(char* dst, const char* src);
    static wchar_t* Copy(wchar_t* dst, const wchar_t* src);
    // Exactly n characters, no terminator added.
    static char* Copy(char* dst, const char* src, unsigned n);
    static wchar_t* Copy(wchar_t* dst, const wchar_t* src, unsigned n);

    static char* Append(char* dst, const char* src);
    static wchar_t* Append(wchar_t* dst, const wchar_t* src);
    // At most n characters of src; the result is always terminated.
    static char* Append(char* dst, const char* src, unsigned n);
    static wchar_t* Append(wchar_t* dst, const wchar_t* src, unsigned n);

    // Radix number parsers (HFStringRoutinesFormat.cpp): radix 2 to 16, digits
    // 0-9 and A-F; len 0 reads up to the terminator. Every failure (a bad
    // argument or character, a value that does not fit) gives 0.
    static uint32_t StrToUInt32(const char* text, unsigned len, unsigned char radix);
    static uint32_t StrToUInt32(const wchar_t* text, unsigned len, unsigned char radix);
    // The same after an optional '-' (counted in len).
    static int32_t StrToSInt32(const char* text, unsigned len, unsigned char radix);
    static int32_t StrToSInt32(const wchar_t* text, unsigned len, unsigned char radix);

    // The framework's formatted output (HFFormatEngine.h), returning the
    // characters written: to standard output; to a stream, flushed
    // afterwards; into a buffer that must be large enough; into a buffer of
    // size characters, terminated whenever size is not 0.
    static int Printf(const char* fmt, ...);
    static int Printf(const wchar_t* fmt, ...);
    static int VPrintf(const char* fmt, va_list args);
    static int VPrintf(const wchar_t* fmt, va_list args);
    static int Fprintf(FILE* stream, const char* fmt, ...);
    static int Fprintf(FILE* stream, const wchar_t* fmt, ...);
    static int VFprintf(FILE* stream, const char* fmt, va_list args);
    static int VFprintf(FILE* stream, const wchar_t* fmt, va_list args);
    static int Sprintf(char* buffer, const char* fmt, ...);
    static int Sprintf(wchar_t* buffer, const wchar_t* fmt, ...);
    static int VSprintf(char* buffer, const char* fmt, va_list args);
    static int VSprintf(wchar_t* buffer, const wchar_t* fmt, va_list args);
    static int Snprintf(char* buffer, unsigned size, const char* fmt, ...);
    static int Snprintf(wchar_t* buffer, unsigned size, const wchar_t* fmt, ...);
    static int VSnprintf(char* buffer, unsigned size, const char* fmt, va_list args);
    static int VSnprintf(wchar_t* buffer, unsigned size, const wchar_t* fmt, va_list args);

protected:
    template <class T> friend class Inner::THFCharTraits;

    // Ordinal comparison of the unsigned character codes.
    static ECompareResult::E CompareCaseSensitive(const char* a, const char* b);
    static ECompareResult::E CompareCaseSensitive(const wchar_t* a, const wchar_t* b);
    static ECompareResult::E CompareCaseSensitive(const char* a, const char* b, unsigned n);
    static ECompareResult::E CompareCaseSensitive(const wchar_t* a, const wchar_t* b, unsigned n);

    // The C runtime's case-insensitive comparison (both texts folded to lower
    // case) in the library's current character-type locale.
    static ECompareResult::E CompareCaseInsensitive(const char* a, const char* b);
    static ECompareResult::E CompareCaseInsensitive(const wchar_t* a, const wchar_t* b);
    static ECompareResult::E CompareCaseInsensitive(const char* a, const char* b, unsigned n);
    static ECompareResult::E CompareCaseInsensitive(const wchar_t* a, const wchar_t* b, unsigned n);

    // First occurrence of sub in s; an empty sub is found at s. Null s: null.
    static const char* FindSubstrSensitive(const char* s, const char* sub);
    static const wchar_t* FindSubstrSensitive(const wchar_t* s, const wchar_t* sub);

    // As above, comparing characters folded to upper case in the current
    // character-type locale. A null or empty s gives null, also for an empty sub.
    static const char* FindSubstrInsensitive(const char* s, const char* sub);
    static const wchar_t* FindSubstrInsensitive(const wchar_t* s, const wchar_t* sub);
};

}  // namespace HalvernFramework
