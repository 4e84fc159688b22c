// The device framework's wide strings as the engine's text.
#pragma once

#include "hfdll/THFString.h"
#include "win/cstring.h"

inline CString FrameworkText(const HalvernFramework::Inner::THFString<wchar_t>& text)
{
    return CString(&text[0]);
}
