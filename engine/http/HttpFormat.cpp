#include "engine/http/HttpFormat.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "win/debug.h"

namespace Tarvo {

int HttpVsnprintf(char* szBuff, size_t count, const char* szFormat, va_list args)
{
    std::vector<char> whole(count + 1);
    int n = vsnprintf(whole.data(), whole.size(), szFormat, args);
    if (n < 0)
        return n;
    size_t length = static_cast<size_t>(n);
    memcpy(szBuff, whole.data(), (length < count ? length + 1 : count));
    return length <= count ? n : -1;
}

namespace {

// glibc's wide printf takes %s as narrow text; the original's takes it wide.
std::wstring TranslateFormat(const wchar_t* format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        if (*p == L'%') {
            out += *p;
            continue;
        }
        while (*p && wcschr(L"-+ #0123456789.*", *p))
            out += *p++;
        bool narrow = false;
        if (*p == L'h' && (p[1] == L's' || p[1] == L'c')) {
            narrow = true;
            ++p;
        } else if ((*p == L'l' || *p == L'w') && (p[1] == L's' || p[1] == L'c')) {
            ++p;  // wide already; the 'l' is added below
        } else {
            while (*p && wcschr(L"hlLqjzt", *p))
                out += *p++;
        }
        if (!*p)
            break;
        if ((*p == L's' || *p == L'c') && !narrow) {
            out += L'l';
        } else if (*p == L'S' || *p == L'C') {
            // the opposite width: narrow here
            out += static_cast<wchar_t>(*p == L'S' ? L's' : L'c');
            continue;
        }
        out += *p;
    }
    return out;
}

}  // namespace

int HttpVsnwprintf(wchar_t* szBuff, size_t count, const wchar_t* szFormat, va_list args)
{
    std::wstring format = TranslateFormat(szFormat);
    // vswprintf gives -1 both for a failure and for a text that does not fit:
    // grow until it fits so that the two can be told apart.
    for (size_t room = count + 1; room <= (1u << 16); room *= 2) {
        std::vector<wchar_t> whole(room);
        va_list copy;
        va_copy(copy, args);
        int n = vswprintf(whole.data(), whole.size(), format.c_str(), copy);
        va_end(copy);
        if (n >= 0) {
            size_t length = static_cast<size_t>(n);
            wmemcpy(szBuff, whole.data(), length < count ? length + 1 : count);
            return length <= count ? n : -1;
        }
    }
    return -2;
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
    line[n < 0 ? 1023 : n] = 0;
    if (n >= -1)
        OutputDebugStringW(line);
}

}  // namespace Tarvo
