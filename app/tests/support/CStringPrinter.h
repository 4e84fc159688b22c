// GoogleTest prints the wide strings of the system's code as their text.
#pragma once

#include <ostream>

#include "win/cstring.h"
#include "win/wtext.h"

inline void PrintTo(const CString& text, std::ostream* out)
{
    *out << '"' << tessel::platform::WideToUtf8(text.GetString()) << '"';
}
