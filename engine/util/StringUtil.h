// Text helpers of the engine: case-blind comparison, code-page and C-runtime
// conversions, trimming, splitting, replacing and renderings of bytes.
//
// The C-runtime-style functions work in the "C" locale, whatever another part
// of the process has chosen: only ASCII letters fold, and a narrow byte is the
// wide character of the same value.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "win/codepage.h"
#include "win/types.h"

// Three-way comparison of lower-cased copies (0 when equal).
int CompareNoCase(const std::wstring& a, const std::wstring& b);
// Each code unit up to U+00FF as the byte of that value; empty when any is above.
std::string WideToNarrow(const std::wstring& text);
// The C runtime's conversions in the given locale, the buffer sized by the
// conversion's own length query, so that text of several bytes a character
// (the user's locale) comes through whole; empty when the locale cannot
// express the text.
std::string WideToNarrow(const std::wstring& text, tessel::platform::CrtLocale locale);
std::wstring NarrowToWide(const std::string& text, tessel::platform::CrtLocale locale);

void MakeLower(std::wstring& text);
void MakeUpper(std::wstring& text);
void MakeLower(std::string& text);
void MakeUpper(std::string& text);

// The count converted (the out array, allocated with new[] and count + 1
// zeroed elements, belongs to the caller), or the failing result (0 or less)
// without an allocation.
int MultiByteToWideAlloc(const char* text, wchar_t** out, UINT codePage);
int WideToMultiByteAlloc(const wchar_t* text, char** out, UINT codePage);
// The whole string, embedded zeros included; empty when the conversion fails.
std::wstring MultiByteToWide(std::string text, UINT codePage);
std::string WideToMultiByte(std::wstring text, UINT codePage);
// At most count wide characters of the C runtime's conversion; empty for a
// null text, a count of 0 or a failed conversion.
std::wstring NarrowToWide(const char* text, size_t count);
std::wstring NarrowToWide(const std::string& text);

// Removes ch from both ends.
void TrimChar(std::wstring& text, wchar_t ch);
// Blanks from both ends, then one leading and one trailing double quote.
void TrimQuotes(std::wstring& text);
std::wstring RemoveColons(std::wstring text);
// Without ':', ' ' and '.'.
std::wstring RemoveSeparators(std::wstring text);
bool IsAscii(std::wstring text);

// Every occurrence of `search` replaced; the scan goes on after each
// replacement. An empty `search` changes nothing.
std::wstring ReplaceAll(const std::wstring& source, const std::wstring& search, const std::wstring& replacement);
// The same, each scan starting again at the beginning. A replacement that
// contains `search` would never end and changes nothing. A replacement not
// shorter than `search` may also go on for ever (or end in a text of
// exponential length): the text is given back unchanged when the scans would
// take more than kReplaceFromStartMaxSteps replacements or make the text
// longer by more than kReplaceFromStartMaxGrowth characters.
constexpr size_t kReplaceFromStartMaxSteps = size_t(1) << 20;
constexpr size_t kReplaceFromStartMaxGrowth = size_t(1) << 20;
std::wstring ReplaceAllFromStart(const std::wstring& source, const std::wstring& search,
                                 const std::wstring& replacement);

// Two lower-case digits per byte, a blank after each byte when spaced; a
// null pointer gives an empty text.
void HexEncode(const BYTE* bytes, size_t length, std::wstring& out, bool spaced);
std::wstring HexEncode(const BYTE* bytes, size_t length, bool spaced);
// One character per byte: 0, 8, 10, 12 and 13 as '.', other bytes read as
// signed 8-bit values (0x80-0xFF give U+FF80-U+FFFF); blanks between bytes when spaced.
void BytesToText(const BYTE* bytes, size_t length, std::wstring& out, bool spaced);
std::wstring BytesToText(const BYTE* bytes, size_t length, bool spaced);
// Lines of 16 bytes: offset, hexadecimal bytes in groups of four, characters;
// the digits in lower case, or in upper case when upperCase.
std::wstring HexDump(const BYTE* bytes, size_t length);
std::wstring HexDump(const BYTE* bytes, size_t length, bool upperCase);

// Hexadecimal digits after the first 'x' (or the whole text); other
// characters count as 0. Only the last eight digits count.
int HexToInt(std::wstring text);

// Fields between the delimiter characters; a text ending in a delimiter gives
// an empty last field, an empty text no field.
std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& delimiters);
// Appends the fields between delimiter characters to out, leaving out the
// empty ones when dropEmpty.
void Tokenize(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out,
              bool dropEmpty = false);
