/*
 * Converts between UTF-8 bytes and UTF-16 code units held in wchar_t, one character per loop pass,
 * and rejects anything the strict rules forbid. Both converters advance the caller's source and
 * target pointers only after a whole character has been checked and written. On any error, source
 * still points at the start of the failing character and target at the end of the output so far.
 * UTF-8 decoding takes the sequence length from the lead byte, checks the bytes with isLegalUTF8,
 * then sums them and subtracts a per-length offset. Encoding splits the code point into 6-bit
 * groups, filling from the last byte backwards.
 */
#include "hfdll/HFUnicodeConversion.h"

#include <cstdint>

namespace HalvernFramework {
namespace Inner {

namespace {

typedef EUnicodeConversionResult R;

const uint32_t kHighSurrogateFirst = 0xD800;
const uint32_t kHighSurrogateLast = 0xDBFF;
const uint32_t kLowSurrogateFirst = 0xDC00;
const uint32_t kLowSurrogateLast = 0xDFFF;
const uint32_t kMaxCodePoint = 0x10FFFF;

// Trailing bytes that follow a lead byte (0 to 5).
unsigned trailingBytes(unsigned char lead)
{
    // Lead bytes below 0xC0, ASCII and stray continuation bytes alike, count as single bytes here;
    // isLegalUTF8 then rejects the continuation bytes.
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

// What the lead byte's marker bits and the continuation markers add to a
// sequence of 1 to 6 bytes when the bytes are summed with 6-bit shifts.
const uint32_t kOffsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                      0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// Marker of the first byte of a sequence of 1 to 4 bytes (index = byte count).
const unsigned char kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

bool isLegalUTF8(const unsigned char* source, unsigned length)
{
    // The lengths 5 and 6 that trailingBytes can report are refused here, so the converter treats
    // such leads as illegal.
    if (length < 1 || length > 4)
        return false;
    // The continuation bytes after the second one.
    for (unsigned i = length - 1; i >= 2; --i)
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    if (length >= 2) {
        const unsigned char second = source[1];
        if (second < 0x80 || second > 0xBF)
            return false;
        switch (source[0]) {
        case 0xE0:
            if (second < 0xA0)  // over-long three-byte form
                return false;
            break;
        case 0xED:
            if (second > 0x9F)  // an encoded surrogate
                return false;
            break;
        case 0xF0:
            if (second < 0x90)  // over-long four-byte form
                return false;
            break;
        case 0xF4:
            if (second > 0x8F)  // beyond U+10FFFF
                return false;
            break;
        default:
            break;
        }
    }
    // Continuation bytes and the over-long two-byte leads cannot start a sequence.
    if (source[0] >= 0x80 && source[0] < 0xC2)
        return false;
    return source[0] <= 0xF4;
}

}  // namespace

R::E ConvertUTF8toUTF16(const unsigned char*& source, const unsigned char* sourceEnd, wchar_t*& target,
                        wchar_t* targetEnd)
{
    R::E result = R::conversionOK;
    while (source < sourceEnd) {
        const unsigned extra = trailingBytes(*source);
        // Not all of the sequence's bytes are in the source, so source stays on the lead byte.
        if (extra >= static_cast<size_t>(sourceEnd - source)) {
            result = R::sourceExhausted;
            break;
        }
        if (!isLegalUTF8(source, extra + 1)) {
            result = R::sourceIllegal;
            break;
        }
        uint32_t ch = 0;
        // Worked example: C3 A9 gives (0xC3 << 6) + 0xA9 = 0x3169, and subtracting 0x3080 leaves
        // 0xE9.
        for (unsigned i = 0; i <= extra; ++i)
            ch = (ch << 6) + source[i];
        ch -= kOffsetsFromUTF8[extra];

        // The room check comes before the range checks, so a full target reports targetExhausted
        // even for a character that would be illegal.
        if (target >= targetEnd) {
            result = R::targetExhausted;
            break;
        }
        if (ch <= 0xFFFF) {
            if (ch >= kHighSurrogateFirst && ch <= kLowSurrogateLast) {
                result = R::sourceIllegal;
                break;
            }
            *target++ = static_cast<wchar_t>(ch);
        } else if (ch > kMaxCodePoint) {
            result = R::sourceIllegal;
            break;
        } else {
            if (targetEnd - target < 2) {
                result = R::targetExhausted;
                break;
            }
            // For U+1F600, 0xF600 splits into 0x3D and 0x200, giving the pair D83D DE00.
            ch -= 0x10000;
            *target++ = static_cast<wchar_t>((ch >> 10) + kHighSurrogateFirst);
            *target++ = static_cast<wchar_t>((ch & 0x3FF) + kLowSurrogateFirst);
        }
        source += extra + 1;
    }
    return result;
}

R::E ConvertUTF16toUTF8(const wchar_t*& source, const wchar_t* sourceEnd, unsigned char*& target,
                        unsigned char* targetEnd)
{
    R::E result = R::conversionOK;
    while (source < sourceEnd) {
        uint32_t ch = static_cast<uint32_t>(source[0]);
        unsigned consumed = 1;
        // This is possible only where wchar_t is wider than 16 bits.
        if (ch > 0xFFFF) {
            // Not a UTF-16 code unit at all.
            result = R::sourceIllegal;
            break;
        }
        if (ch >= kHighSurrogateFirst && ch <= kHighSurrogateLast) {
            // A high surrogate needs its low partner in the source; without it the input ends in
            // the middle of a character.
            if (sourceEnd - source < 2) {
                result = R::sourceExhausted;
                break;
            }
            const uint32_t low = static_cast<uint32_t>(source[1]);
            if (low < kLowSurrogateFirst || low > kLowSurrogateLast) {
                result = R::sourceIllegal;
                break;
            }
            ch = ((ch - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst) + 0x10000;
            consumed = 2;
        } else if (ch >= kLowSurrogateFirst && ch <= kLowSurrogateLast) {
            result = R::sourceIllegal;
            break;
        }

        // The byte count follows from the code point: up to 0x7F one byte, up to 0x7FF two, up to
        // 0xFFFF three, beyond that four.
        const unsigned bytes = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (static_cast<size_t>(targetEnd - target) < bytes) {
            result = R::targetExhausted;
            break;
        }
        // The bytes are filled from the last one back, and each continuation byte keeps the low
        // six bits with 10 on top. For 0x20AC this writes AC, then 82, leaving 2 for the lead,
        // which becomes E2.
        for (unsigned i = bytes - 1; i > 0; --i) {
            target[i] = static_cast<unsigned char>((ch | 0x80) & 0xBF);
            ch >>= 6;
        }
        target[0] = static_cast<unsigned char>(ch | kFirstByteMark[bytes]);
        target += bytes;
        source += consumed;
    }
    return result;
}

}  // namespace Inner
}  // namespace HalvernFramework
