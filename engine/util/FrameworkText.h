// Texts of the device framework and of system records as the engine's CString.
#pragma once

#include "hfdll/THFString.h"
#include "win/cstring.h"

inline CString FrameworkText(const HalvernFramework::Inner::THFString<wchar_t>& text)
{
    return CString(&text[0]);
}

// A record's text field, which may be null.
inline CString TextOrEmpty(const wchar_t* text)
{
    return text ? CString(text) : CString();
}
