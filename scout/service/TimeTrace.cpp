/*
 * Formats the current UTC time of day into the caller's pattern and writes the line to the
 * debugger output.
 */
#include "scout/service/TimeTrace.h"

#include "win/clock.h"
#include "win/cstring.h"
#include "win/debug.h"

void TraceUtcTime(const wchar_t* format)
{
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    CString line;
    // The format must take four integers, in the order hour, minute, second and millisecond.
    line.Format(format, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    OutputDebugStringW(line);
}
