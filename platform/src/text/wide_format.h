// Formatted wide text with the original platform's printf conventions for
// wide functions: %s and %c take wide text, %S and %C (and %hs, %hc) narrow
// text; l means 32 bits and I64 / ll 64 bits. glibc's wide printf reads %s
// and long differently, so the layer formats itself.
#pragma once

#include <cstdarg>
#include <string>

namespace tessel::platform {

// Conversions: d i u o x X c C s S p e E f F g G a A and %%; flags - + space
// # 0; width and precision (also *); sizes h hh l ll L I I32 I64 w z t j.
// Narrow text converts through the C runtime's locale (crt::mbstowcs).
// A null string prints "(null)"; %n writes nothing; an unknown conversion is
// copied as it stands.
std::wstring FormatWideV(const wchar_t* format, va_list args);

}  // namespace tessel::platform
