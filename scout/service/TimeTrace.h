// Timing lines on the debugger output.
#pragma once

// Writes format with the current UTC hour, minute, second and millisecond.
void TraceUtcTime(const wchar_t* format);
