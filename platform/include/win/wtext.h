// UTF-8 <-> UTF-16 for the layer's own edges (file names, database text,
// environment values). Wide text holds UTF-16 code units in wchar_t.
// Ill-formed input (a stray surrogate, a bad UTF-8 sequence) becomes U+FFFD;
// the code-page functions (win/codepage.h) are the ones with Windows' strict rules.
#pragma once

#include <string>
#include <string_view>

#include "win/export.h"

namespace tessel::platform {

PLATFORM_API std::string WideToUtf8(std::wstring_view wide);
PLATFORM_API std::wstring Utf8ToWide(std::string_view utf8);

// Null-safe forms for terminated texts.
inline std::string WideToUtf8(const wchar_t* wide)
{
    return wide ? WideToUtf8(std::wstring_view(wide)) : std::string();
}
inline std::wstring Utf8ToWide(const char* utf8)
{
    return utf8 ? Utf8ToWide(std::string_view(utf8)) : std::wstring();
}

}  // namespace tessel::platform
