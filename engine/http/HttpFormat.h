// Bounded formatting with the original C runtime's contract, used by the
// exceptions and the client's trace lines.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace Tarvo {

// Writes at most `count` characters; returns their number, or -1 when the
// text did not fit (then exactly `count` characters are written and no
// terminator). Other negative results report a formatting failure.
int HttpVsnprintf(char* szBuff, size_t count, const char* szFormat, va_list args);
// The wide form: %s and %c take wide arguments, %hs and %hc narrow ones.
int HttpVsnwprintf(wchar_t* szBuff, size_t count, const wchar_t* szFormat, va_list args);

int HttpSnprintf(char* szBuff, size_t count, const char* szFormat, ...);
int HttpSnwprintf(wchar_t* szBuff, size_t count, const wchar_t* szFormat, ...);

// The client's trace lines (wide text) go to the debugger output.
void HttpTrace(const wchar_t* szFormat, ...);

}  // namespace Tarvo
