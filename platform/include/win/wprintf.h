// Formatted wide text as the original's runtime library and window manager
// write it, on the layer's own formatter: %s and %c take wide text, %S and %C
// (and %hs, %hc) narrow text; l means 32 bits, I64 and ll 64 bits. (The C
// library's wide printf reads %s and l differently, and fails on narrow text
// that is not valid in its locale.)
#pragma once

#include <cstdarg>
#include <cstddef>

#include "win/types.h"

// At most count characters into buffer. The text's length when it is shorter
// than count (terminated); count when it fits exactly (not terminated); -1
// when it is longer (the first count characters written, not terminated).
PLATFORM_API int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
PLATFORM_API int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);

// The window manager's forms: the buffer holds 1024 characters, into which
// the text goes cut to 1023 and terminated; returns the characters stored.
PLATFORM_API int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
PLATFORM_API int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
