// Test controls of the process clock (win/clock.h): a virtual clock for unit
// tests and the speed of the real clock.
#pragma once

#include <memory>

#include "win/clock.h"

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
