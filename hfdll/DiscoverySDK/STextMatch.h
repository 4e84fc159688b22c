// Substring and prefix tests on the framework's wide texts, as discovery
// reads device IDs and descriptions.
#pragma once

#include "hfdll/THFCharTraits.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::DiscoverySDK::TextMatch {

typedef HalvernFramework::Inner::THFCharTraits<wchar_t> WTraits;

// Exact, case-sensitive containment.
inline bool Contains(const wchar_t* text, const wchar_t* part)
{
    return text && WTraits::Find(text, part, ECaseSensitivity::SWITCHED) != nullptr;
}

inline bool Contains(const HalvernFramework::Inner::THFString<wchar_t>& text, const wchar_t* part)
{
    return !text.isEmpty() && Contains(&text[0], part);
}

inline bool ContainsNoCase(const HalvernFramework::Inner::THFString<wchar_t>& text, const wchar_t* part)
{
    return !text.isEmpty() && WTraits::Find(&text[0], part, ECaseSensitivity::DEFAULT) != nullptr;
}

// Exact comparison of the first n characters.
inline bool EqualPrefix(const wchar_t* text, const wchar_t* prefix, unsigned n)
{
    return WTraits::Compare(text, prefix, n, ECaseSensitivity::DEFAULT) == ECompareResult::EQUAL;
}

inline bool StartsWith(const HalvernFramework::Inner::THFString<wchar_t>& text, const wchar_t* prefix)
{
    const unsigned n = WTraits::Length(prefix);
    return text.length() >= n && EqualPrefix(&text[0], prefix, n);
}

}  // namespace HalvernFramework::DiscoverySDK::TextMatch
