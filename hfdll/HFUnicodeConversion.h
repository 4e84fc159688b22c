// Strict conversion between UTF-8 and UTF-16 (the Unicode Consortium's
// reference algorithm in strict mode). Wide text holds UTF-16 code units.
#pragma once

#include <cstddef>

namespace HalvernFramework {
namespace Inner {

struct EUnicodeConversionResult {
    enum E {
        conversionOK = 0,     // the whole source was converted
        sourceExhausted = 1,  // the source ends inside a sequence
        targetExhausted = 2,  // no room for the next character
        sourceIllegal = 3,    // an ill-formed sequence or a lone surrogate
    };
};

// Convert [source, sourceEnd) into [target, targetEnd). On return source and
// target point just past what was consumed and produced; on failure source
// points at the sequence that could not be converted.
EUnicodeConversionResult::E ConvertUTF8toUTF16(const unsigned char*& source, const unsigned char* sourceEnd,
                                               wchar_t*& target, wchar_t* targetEnd);
EUnicodeConversionResult::E ConvertUTF16toUTF8(const wchar_t*& source, const wchar_t* sourceEnd, unsigned char*& target,
                                               unsigned char* targetEnd);

}  // namespace Inner
}  // namespace HalvernFramework
