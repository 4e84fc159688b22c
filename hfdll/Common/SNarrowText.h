// Framework text narrowed to the ANSI code page, for the edges that take
// 8-bit text (the resolver, the port library).
#pragma once

#include <string>

#include "hfdll/THFString.h"

namespace HalvernFramework::Inner {

std::string NarrowText(const THFString<wchar_t>& text);

}  // namespace HalvernFramework::Inner
