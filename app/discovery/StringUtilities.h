// TesselApp's text helpers. StringBuilder is TesselApp's instance of the
// engine's WideTextT (a byte block reads as upper-case hexadecimal digits);
// the free functions are the engine's (engine/util/StringUtil.h) under
// TesselApp's names, and CompareNoCase, WideToNarrow, NarrowToWide,
// MultiByteToWide, WideToMultiByte, TrimChar, TrimQuotes, RemoveColons,
// ReplaceAll and BytesToText are the engine's under the same names. Only the
// hex dump differs: TesselApp's writes upper-case digits.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/util/StringUtil.h"
#include "engine/util/WideTextT.h"

struct AppTextRules {
    static constexpr bool kUpperCaseBytes = true;
};
extern template class WideTextT<AppTextRules>;
using StringBuilder = WideTextT<AppTextRules>;

inline void ToLower(std::wstring& text)
{
    MakeLower(text);
}
inline void ToUpper(std::wstring& text)
{
    MakeUpper(text);
}
inline void ToLowerNarrow(std::string& text)
{
    MakeLower(text);
}
inline void ToUpperNarrow(std::string& text)
{
    MakeUpper(text);
}

// WideToNarrow of length characters at text (none for a null text).
inline std::string WideToNarrow(const wchar_t* text, size_t length)
{
    return text ? WideToNarrow(std::wstring(text, length)) : std::string();
}

// Appends the pieces between delimiter characters to out, without the empty ones.
inline void SplitSkipEmpty(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out)
{
    Tokenize(text, delimiters, out, true);
}
// The same, keeping empty pieces (also the one after a final delimiter).
inline void Split(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out)
{
    Tokenize(text, delimiters, out, false);
}
// The pieces, empty ones kept; an empty text gives none.
inline std::vector<std::wstring> SplitToVector(const std::wstring& text, const std::wstring& delimiters)
{
    return Split(text, delimiters);
}

// Without ':', then without ' ' and '.'.
inline std::wstring StripSeparators(std::wstring text)
{
    return RemoveSeparators(std::move(text));
}
inline bool IsAsciiText(std::wstring text)
{
    return IsAscii(std::move(text));
}
// Hexadecimal digits after the first 'x' (or the whole text); other characters count 0.
inline int HexTextToInt(std::wstring text)
{
    return HexToInt(std::move(text));
}
// Two lower-case digits per byte, a blank after each byte when spaced.
inline std::wstring BytesToHex(const BYTE* bytes, size_t length, bool spaced)
{
    return HexEncode(bytes, length, spaced);
}
// The count converted into a zeroed block of count + 1 elements (the
// caller's, freed with delete[]), or 0 or less without a block.
inline int WideToMultiBytePtr(const wchar_t* text, char** out, UINT codePage)
{
    return WideToMultiByteAlloc(text, out, codePage);
}
inline int MultiByteToWidePtr(const char* text, wchar_t** out, UINT codePage)
{
    return MultiByteToWideAlloc(text, out, codePage);
}
// The first occurrence replaced again and again until none is left (bounded
// as ReplaceAllFromStart is).
inline std::wstring ReplaceUntilGone(const std::wstring& text, const std::wstring& search,
                                     const std::wstring& replacement)
{
    return ReplaceAllFromStart(text, search, replacement);
}

namespace TesselApp {
// Lines of 16 bytes: offset, bytes in groups of four, characters; upper-case digits.
std::wstring HexDump(const BYTE* bytes, size_t length);
}  // namespace TesselApp
