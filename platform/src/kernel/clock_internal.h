// The clock sources behind win/clock.h.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "win/types.h"

namespace tessel::platform::detail {

class ClockSource {
public:
    virtual ~ClockSource();
    virtual ULONGLONG Tick() const = 0;
    virtual int64_t UnixMilliseconds() const = 0;
    virtual bool IsVirtual() const = 0;
    // Real time until the tick count reaches deadline (real clocks only).
    virtual std::chrono::microseconds RealTimeUntil(ULONGLONG deadline) const = 0;
};

// The process clock: the installed virtual clock, else the real one.
std::shared_ptr<ClockSource> CurrentClock();
// With WaitMutex held; null restores the real clock.
void SetCurrentClock(std::shared_ptr<ClockSource> clock);

class VirtualSource final : public ClockSource {
public:
    explicit VirtualSource(ULONGLONG startTick);
    ULONGLONG Tick() const override;
    int64_t UnixMilliseconds() const override;
    bool IsVirtual() const override;
    std::chrono::microseconds RealTimeUntil(ULONGLONG deadline) const override;

    // With WaitMutex held: moves the time forward to tick (never back).
    void AdvanceTo(ULONGLONG tick);
    void SetUnixMilliseconds(int64_t unixMs);

private:
    std::atomic<ULONGLONG> tick_;
    std::atomic<int64_t> unixAtZeroTick_;  // the date is tick-relative, so it moves with Advance
};

}  // namespace tessel::platform::detail
