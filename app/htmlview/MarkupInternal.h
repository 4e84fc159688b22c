// What the markup drawer's files share among themselves: the kinds of tags
// and the readers of keyword values (MarkupLanguage.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "app/htmlview/MarkupDrawer.h"

namespace markup {

// What a text can ask of the drawer. Every number read from a text is
// brought into its range where it is parsed, and positions and sizes of the
// layout are added and multiplied in 64 bits and saturated, so that no text
// overflows the arithmetic or sizes work beyond what it holds. Real texts
// stay far inside these bounds.
constexpr int kMaxLength = 32767;              // a length or size in pixels, either sign
constexpr int kMaxPercent = 1000;              // a percentage
constexpr int kMaxCount = 1000;                // the count of "<br=N>" and "<t=N>"
constexpr int kMaxWeight = 1000;               // a font weight
constexpr long long kMaxCoordinate = 1 << 24;  // a position or size of the layout, either sign
constexpr size_t kMaxStyleDepth = 256;         // tags with a label open at once (more are ignored)
constexpr int kMaxTableDepth = 16;             // tables inside tables (deeper ones are left out)
constexpr int kMaxTableColumns = 256;          // columns of a table's grid
constexpr int kMaxTableRows = 4096;            // rows of a table's grid
constexpr long long kMaxTableCells = 65536;    // grid positions of a table (rows x columns)
constexpr size_t kMaxText = 1 << 18;           // characters of a prepared text laid out
constexpr int kMaxImageSide = 2048;            // a picture's drawn width or height

// A layout value brought into +-kMaxCoordinate.
inline int Saturate(long long value)
{
    return static_cast<int>(std::clamp(value, -kMaxCoordinate, kMaxCoordinate));
}
inline int ClampLength(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, -kMaxLength, kMaxLength));
}

enum TagKind {
    kTagBold = 1,
    kTagItalic,
    kTagUnderline,
    kTagStrike,
    kTagFont,
    kTagRule,
    kTagBreak,
    kTagTab,
    kTagHAlign,
    kTagVAlign,
    kTagBitmap,
    kTagIcon,
    kTagStrip,
    kTagString,
    kTagNamedStyle,
    kTagSpan,
    kTagLink,
};

// Keyword values; each returns current for a value it does not know.
int ParseWeight(const std::wstring& value, int current);
int ParseFontStyle(const std::wstring& value, int current);
MarkupHAlign ParseHAlign(const std::wstring& value, MarkupHAlign current);
MarkupVAlign ParseVAlign(const std::wstring& value, MarkupVAlign current);
MarkupTextTransform ParseTextTransform(const std::wstring& value, MarkupTextTransform current);
LineStyle ParseBorderStyle(const std::wstring& value, LineStyle current);
// Fill styles by name, else -2 (the caller reads a length).
int FillStyleByName(const std::wstring& value);
// The decimal integer at the start (after blanks), 0 when there is none.
int LeadingInt(const std::wstring& value);
bool EndsWith(const std::wstring& value, const wchar_t* suffix);
std::wstring Lower(std::wstring text);

}  // namespace markup
