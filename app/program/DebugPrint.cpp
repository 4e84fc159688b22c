/*
 * Formats trace text into a fixed buffer and sends it to the debugger, optionally ending it with a
 * carriage return.
 */
#include "app/program/DebugPrint.h"

#include <cstdarg>
#include <cwchar>

#include "win/debug.h"
#include "win/error.h"
#include "win/errortext.h"
#include "win/globalmem.h"
#include "win/wprintf.h"

namespace {

// wvsprintfW's 1024 characters and room for the line end.
void Send(const wchar_t* format, va_list args, bool lineEnd)
{
    wchar_t buffer[1024 + 1] = {};
    wvsprintfW(buffer, format, args);
    // The buffer's extra character leaves room for "\r" after at most 1023 formatted characters
    // and before the terminator.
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

void PrintLastError()
{
    // The error is taken before any other call can overwrite it. FormatMessageW allocates the
    // text, which LocalFree then releases.
    const DWORD error = GetLastError();
    wchar_t* text = nullptr;
    if (!FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                        nullptr, error, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr))
        return;
    DebugPrintRaw(L"%s", text);
    LocalFree(text);
}
