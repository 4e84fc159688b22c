/*
 * Formats printf-style wide text with wvsprintfW into a 1025-character buffer and passes it to
 * OutputDebugStringW. DebugPrint appends a carriage return, and DebugPrintRaw sends the text as
 * formatted.
 */
#include "app/discovery/DebugPrint.h"

#include <cstdarg>
#include <cwchar>

#include "win/debug.h"
#include "win/wprintf.h"

namespace {

// wvsprintfW's 1024 characters and room for the line end.
void Send(const wchar_t* format, va_list args, bool lineEnd)
{
    wchar_t buffer[1024 + 1] = {};
    wvsprintfW(buffer, format, args);
    if (lineEnd)
        wcscat(buffer, L"\r");
    OutputDebugStringW(buffer);
}

}  // namespace

void DebugPrint(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    Send(format, args, true);
    va_end(args);
}

void DebugPrintRaw(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    Send(format, args, false);
    va_end(args);
}
