// Debugger output. The original hands these texts to an attached debugger;
// here they go to one process-wide sink: to stderr when the environment has
// TESSEL_DEBUG_OUTPUT=1 (read once, at the first output), and to every
// capture a test has installed (tessel/debug.h).
#pragma once

#include "win/types.h"

PLATFORM_API void OutputDebugStringW(LPCWSTR text);
// The text in the ANSI code page (UTF-8).
PLATFORM_API void OutputDebugStringA(LPCSTR text);
