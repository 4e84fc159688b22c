/*
 * Implements the bounded formatters and the trace helper. The narrow formatter formats into a
 * private buffer one larger than the limit and then copies what fits. The wide one passes straight
 * to _vsnwprintf, and the variadic forms only package their arguments.
 */
#include "engine/http/HttpFormat.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win/debug.h"
#include "win/wprintf.h"

namespace Tarvo {

int HttpVsnprintf(char* szBuff, size_t count, const char* szFormat, va_list args)
{
    // vsnprintf reports the full length even when it truncates; the extra slot holds its
    // terminator.
    std::vector<char> whole(count + 1);
    int n = vsnprintf(whole.data(), whole.size(), szFormat, args);
    if (n < 0)
        return n;
    size_t length = static_cast<size_t>(n);
    // With count 5: "abc" copies 4 characters with the terminator and returns 3; "abcde" copies 5
    // with no terminator and returns 5; "abcdef" copies 5 and returns -1.
    memcpy(szBuff, whole.data(), (length < count ? length + 1 : count));
    return length <= count ? n : -1;
}

int HttpVsnwprintf(wchar_t* szBuff, size_t count, const wchar_t* szFormat, va_list args)
{
    return _vsnwprintf(szBuff, count, szFormat, args);
}

int HttpSnprintf(char* szBuff, size_t count, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    int n = HttpVsnprintf(szBuff, count, szFormat, args);
    va_end(args);
    return n;
}

int HttpSnwprintf(wchar_t* szBuff, size_t count, const wchar_t* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    int n = HttpVsnwprintf(szBuff, count, szFormat, args);
    va_end(args);
    return n;
}

void HttpTrace(const wchar_t* szFormat, ...)
{
    wchar_t line[1024];
    va_list args;
    va_start(args, szFormat);
    int n = HttpVsnwprintf(line, 1023, szFormat, args);
    va_end(args);
    // A truncated line (-1) is cut at 1023 characters and still terminated; other negative results
    // print nothing.
    line[n < 0 ? 1023 : n] = 0;
    if (n >= -1)
        OutputDebugStringW(line);
}

}  // namespace Tarvo
