// TesselApp's trace lines to the debugger channel, formatted as the window
// manager's wvsprintfW formats (at most 1023 characters; %S takes narrow text).
#pragma once

// The text and "\r".
void DebugPrint(const wchar_t* format, ...);
// The text as it is.
void DebugPrintRaw(const wchar_t* format, ...);
// The system's message text of the calling thread's last error, as it is;
// nothing when the error number has no text.
void PrintLastError();
