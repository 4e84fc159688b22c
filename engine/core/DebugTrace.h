// The engine's trace: formatted wide text with a carriage return, to the
// debugger output.
#pragma once

// wvsprintfW conventions; the text is cut to what its 258-character buffer holds.
void DebugTrace(const wchar_t* format, ...);
