// The process clock. Sleep, the tick counters, the wall-clock date and every
// time-out of the layer's waits read the same clock object, so tests can swap
// it for a virtual one and whole-process runs can speed it up.
//
// Real clock: the tick counters start near the time since boot and run
// TESSEL_TIME_SCALE times faster than real time (a positive number, read once
// at the first use of the clock; absent or invalid means 1). Sleep and wait
// time-outs are divided by the same factor, so a 60000 ms wait at scale 50
// takes 1.2 s. The date (GetSystemTime, GetLocalTime, _time64) starts at the
// real date and runs at the same speed, so limits that the system measures
// with time() shrink like its waits; at scale 1 it is the real date.
//
// Virtual clock (tests): see tessel/clock.h.
#pragma once

#include "win/types.h"

// Suspends the thread for the given milliseconds; 0 gives up the rest of the
// time slice; INFINITE never returns.
PLATFORM_API void Sleep(DWORD milliseconds);

// Milliseconds since the clock started; the 32-bit count wraps to 0 after
// 2^32 - 1 (about 49.7 days at scale 1), the 64-bit one does not.
PLATFORM_API DWORD GetTickCount();
PLATFORM_API ULONGLONG GetTickCount64();

PLATFORM_API void GetSystemTime(LPSYSTEMTIME time);  // UTC
PLATFORM_API void GetLocalTime(LPSYSTEMTIME time);   // the local time zone (TZ)
PLATFORM_API void GetSystemTimeAsFileTime(LPFILETIME time);

// Seconds since 1970-01-01 UTC, also stored in *seconds when it is not null.
// The system's calls of the runtime library's time() call this instead: the
// C library's own time() is left alone and does not follow the virtual clock.
PLATFORM_API int64_t _time64(int64_t* seconds);
