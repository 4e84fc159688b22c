// What the window files share: names given as ANSI text or as numbers,
// and the extra bytes kept with windows and with classes.
#pragma once

#include <string>
#include <vector>

#include "win/window.h"
#include "win/wtext.h"

namespace tessel::platform::user {

inline std::wstring AnsiToWide(LPCSTR text)
{
    return text ? Utf8ToWide(text) : std::wstring();
}

// A class or resource name given as text or as a number.
struct NameArg {
    std::wstring text;
    LPCWSTR value = nullptr;
    NameArg(LPCSTR name)
    {
        if (IS_INTRESOURCE(name)) {
            value = reinterpret_cast<LPCWSTR>(name);
        } else {
            text = AnsiToWide(name);
            value = text.c_str();
        }
    }
};

// The extra bytes' LONG or LONG_PTR at the index; ERROR_INVALID_INDEX
// (and 0, or false) outside them.
LONG_PTR ReadExtra(const std::vector<BYTE>& extra, int index, size_t size);
bool WriteExtra(std::vector<BYTE>& extra, int index, size_t size, LONG_PTR value, LONG_PTR* previous);

}  // namespace tessel::platform::user
