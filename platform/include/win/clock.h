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
// Virtual clock (tests): see VirtualClock below.
#pragma once

#include <memory>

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

namespace tessel::platform {

namespace detail {
class VirtualSource;
}

// A clock that moves only when told to. Install() makes it the process clock
// until Uninstall() or destruction; the date starts at 2020-01-01 00:00:00 UTC
// unless SetUtc sets another.
//
//  - Advance(ms) moves the time forward; timed waits whose deadline it passes
//    end with WAIT_TIMEOUT.
//  - Sleep(n) does not block: it moves the time forward by n (to its own
//    wake-up time) and returns, so code that polls with Sleep runs at once and
//    deterministically.
//  - A wait with a time-out blocks until it is signalled or the virtual time
//    reaches its deadline (through Advance or any thread's Sleep). Which waits
//    time out is settled inside that Advance or Sleep, and a signal is settled
//    inside SetEvent etc., so a test needs no real-time margins.
//  - A timed wait that began on another clock ends as timed out when the clock
//    is swapped. Install before and uninstall after the code under test waits.
class PLATFORM_API VirtualClock {
public:
    explicit VirtualClock(ULONGLONG startTick = 0x100000);
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    void Install();
    void Uninstall();

    void Advance(ULONGLONG milliseconds);
    ULONGLONG Tick() const;
    void SetUtc(const SYSTEMTIME& utc);

    // Blocks (in real time, at most realTimeoutMs) until at least count
    // threads are in timed waits on this clock that have not ended; lets a
    // test advance time only once the waits it wants to time out have begun.
    bool AwaitTimedWaiters(size_t count, DWORD realTimeoutMs = 10000) const;

private:
    std::shared_ptr<detail::VirtualSource> source_;
};

// The speed of the real clock (TESSEL_TIME_SCALE). SetTimeScale changes it
// for the rest of the run, keeping the tick counters continuous; for tests.
PLATFORM_API double TimeScale();
PLATFORM_API void SetTimeScale(double scale);

}  // namespace tessel::platform
