#include "engine/core/DebugTrace.h"

#include <cstdarg>

#include "win/cstring.h"
#include "win/debug.h"

void DebugTrace(const wchar_t* format, ...)
{
    // The buffer holds 258 characters: the text, "\r" and the terminator.
    constexpr int kTextRoom = 256;
    if (!format)
        return;
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    if (text.GetLength() > kTextRoom)
        text.Truncate(kTextRoom);
    text += L"\r";
    OutputDebugStringW(text);
}
