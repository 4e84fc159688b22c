// Framework texts as standard strings, for comparisons in the tests.
#pragma once

#include <string>

#include "hfdll/THFString.h"

namespace snmptest {

inline std::wstring S(const HalvernFramework::Inner::THFString<wchar_t>& text)
{
    return text.isEmpty() ? std::wstring() : std::wstring(&text[0]);
}

// ASCII test data (addresses) as wide text.
inline std::wstring W(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

}  // namespace snmptest
