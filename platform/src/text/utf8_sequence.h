// Well-formed UTF-8, for the conversions that must refuse ill-formed text.
// (Decoding itself is win/wtext.h's; on well-formed text it is exact.)
#pragma once

#include <cstddef>
#include <string_view>

namespace tessel::platform {

// Length of the well-formed sequence that starts at text[pos], or 0 when the
// bytes there are not one (a stray continuation byte, an overlong form, an
// encoded surrogate, a value above U+10FFFF, a sequence cut short).
size_t Utf8SequenceLength(std::string_view text, size_t pos);

// UTF-16 code units that a well-formed sequence of that length decodes to.
inline size_t Utf16UnitsOfSequence(size_t length)
{
    return length == 4 ? 2 : 1;
}

// An element holds one code unit: only its low 16 bits count, as in win/wtext.h.
inline char16_t CodeUnit(wchar_t c)
{
    return static_cast<char16_t>(static_cast<unsigned>(c) & 0xFFFF);
}
inline bool IsHighSurrogate(wchar_t c)
{
    return CodeUnit(c) >= 0xD800 && CodeUnit(c) <= 0xDBFF;
}
inline bool IsLowSurrogate(wchar_t c)
{
    return CodeUnit(c) >= 0xDC00 && CodeUnit(c) <= 0xDFFF;
}

// UTF-8 length of the character at text[pos] (a surrogate pair counts as one
// character of two units): 1-4 bytes, or 0 for a lone surrogate. units gets
// the code units the character takes.
size_t Utf8LengthOfUnits(std::wstring_view text, size_t pos, size_t& units);

}  // namespace tessel::platform
