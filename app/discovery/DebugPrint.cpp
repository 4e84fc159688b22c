#include "app/discovery/DebugPrint.h"

#include <cstdarg>
#include <cwchar>

#include "win/debug.h"
#include "win/error.h"
#include "win/errortext.h"
#include "win/wprintf.h"

namespace {

constexpr int kBufferChars = 1024;

}  // namespace

void DebugPrint(const wchar_t* format, ...)
{
    wchar_t buffer[kBufferChars + 1] = {};
    va_list args;
    va_start(args, format);
    wvsprintfW(buffer, format, args);
    va_end(args);
    wcscat(buffer, L"\r");
    OutputDebugStringW(buffer);
}

void DebugPrintRaw(const wchar_t* format, ...)
{
    wchar_t buffer[kBufferChars] = {};
    va_list args;
    va_start(args, format);
    wvsprintfW(buffer, format, args);
    va_end(args);
    OutputDebugStringW(buffer);
}

void PrintLastError()
{
    wchar_t text[kBufferChars] = {};
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                       LANG_USER_DEFAULT, text, kBufferChars, nullptr))
        DebugPrintRaw(L"%s", text);
}
