#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "scout/framework/Cmn/Common/ECompareResult.h"

namespace HalvernFramework {

// The framework's own wide printf, number parser, case-blind comparison and
// search, and UTF-16/UTF-8 conversion. Stateless.
class HFStringRoutines {
public:
    enum EConversionResult { CONVERSION_OK = 0, SOURCE_EXHAUSTED = 1, TARGET_EXHAUSTED = 2, SOURCE_ILLEGAL = 3 };
    enum EConversionMode { STRICT_CONVERSION = 0, LENIENT_CONVERSION = 1 };

    // Format grammar: "%" [-][+][#][0...] [width][.precision] [t][l] conversion,
    // conversions d i u x X p o O c s f; anything else is copied after its "%".
    // Integers are 32-bit. "%s" is narrow text, "%ls" wide text used as it is
    // (null prints "(null)"), "%ts" wide text copied (null prints nothing).
    static int VSprintf(wchar_t* buffer, const wchar_t* format, va_list args);
    // Stores at most size - 1 characters and a terminator (nothing when size is 0).
    static int VSnprintf(wchar_t* buffer, unsigned size, const wchar_t* format, va_list args);
    static int Sprintf(wchar_t* buffer, const wchar_t* format, ...);
    static int Snprintf(wchar_t* buffer, unsigned size, const wchar_t* format, ...);

    // Digits of the base (2 to 16; "0x" skipped in base 16) up to the
    // terminator or maxChars characters (0 means 1000). Any bad digit, an
    // empty text or a value beyond 32 bits gives 0.
    static uint32_t StrToUInt32(const wchar_t* text, unsigned maxChars, unsigned char base);

    static ECompareResult::E CompareCaseInsensitive(const wchar_t* a, const wchar_t* b);
    static ECompareResult::E CompareCaseInsensitive(const wchar_t* a, const wchar_t* b, size_t count);
    // The first place of text where the whole pattern matches ignoring case;
    // a null or empty pattern matches a non-empty text at its start.
    static const wchar_t* FindSubstrInsensitive(const wchar_t* text, const wchar_t* pattern);

    // On any result but CONVERSION_OK both cursors stand at the start of the
    // character that stopped the conversion.
    static EConversionResult ConvertUTF16toUTF8(const wchar_t** source, const wchar_t* sourceEnd,
                                                unsigned char** target, unsigned char* targetEnd, EConversionMode mode);
    static EConversionResult ConvertUTF8toUTF16(const unsigned char** source, const unsigned char* sourceEnd,
                                                wchar_t** target, wchar_t* targetEnd, EConversionMode mode);
    static bool isLegalUTF8Sequence(const unsigned char* source, const unsigned char* sourceEnd);
};

}  // namespace HalvernFramework
