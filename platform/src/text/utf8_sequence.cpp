/*
 * Measures one character at a time: a UTF-8 sequence's byte length with 0 for anything ill-formed,
 * or the UTF-8 bytes and UTF-16 units that a wide character needs, with 0 for a lone surrogate.
 */
#include "text/utf8_sequence.h"

namespace tessel::platform {

size_t Utf8SequenceLength(std::string_view text, size_t pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // pos must lie inside text, because the lead byte is read without a bounds check.
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
        return 1;
    size_t length;
    // Only the second byte's range depends on the lead. The later bytes just need the 10xxxxxx
    // pattern that the loop below checks.
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong below U+0800
        else if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // overlong below U+10000
        else if (lead == 0xF4)
            high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // With pos inside text the subtraction cannot wrap, and a sequence cut off by the end of text
    // gives 0.
    if (text.size() - pos < length)
        return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

size_t Utf8LengthOfUnits(std::wstring_view text, size_t pos, size_t& units)
{
    const wchar_t c = text[pos];
    units = 1;
    // A high surrogate followed by a low one is a supplementary character, taking four UTF-8 bytes
    // for two units.
    if (IsHighSurrogate(c) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1])) {
        units = 2;
        return 4;
    }
    if (IsHighSurrogate(c) || IsLowSurrogate(c))
        return 0;
    const char16_t unit = CodeUnit(c);
    // For example, 0x07FF gives 2 and 0x0800 gives 3.
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

}  // namespace tessel::platform
