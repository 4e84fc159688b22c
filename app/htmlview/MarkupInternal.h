// What the markup drawer's files share among themselves: the kinds of tags
// and the readers of keyword values (MarkupLanguage.cpp).
#pragma once

#include <string>

namespace markup {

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
int ParseHAlign(const std::wstring& value, int current);
int ParseVAlign(const std::wstring& value, int current);
int ParseTextTransform(const std::wstring& value, int current);
int ParseBorderStyle(const std::wstring& value, int current);
// Fill styles by name, else -2 (the caller reads a length).
int FillStyleByName(const std::wstring& value);
// The decimal integer at the start (after blanks), 0 when there is none.
int LeadingInt(const std::wstring& value);
bool EndsWith(const std::wstring& value, const wchar_t* suffix);
std::wstring Lower(std::wstring text);

}  // namespace markup
