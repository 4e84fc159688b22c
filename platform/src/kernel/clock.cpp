/*
 * Supplies the process clock behind the Windows time calls. A real source runs the tick count at a
 * speed read from TESSEL_TIME_SCALE and derives the date from that tick count. An installed
 * virtual source can replace it as the current clock, and Sleep, GetTickCount and the date calls
 * all read whichever clock is current. Switching clocks expires the waits timed on the old clock.
 * Changing the scale wakes timed waiters so they recompute their real waits, with WaitMutex held
 * around the change.
 */
#include "win/clock.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sched.h>

#include "kernel/clock_internal.h"
#include "kernel/wait_internal.h"
#include "posix/edge.h"
#include "tessel/clock.h"

namespace tessel::platform {

namespace detail {

ClockSource::~ClockSource() = default;

namespace {

ULONGLONG MonotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1000000;
}

// Values that are not wholly a finite positive number, such as "2x", "0" or "inf", fall back to
// 1.0. A value of "2" runs the tick count twice as fast.
double ScaleFromEnvironment()
{
    const std::optional<std::string> value = ReadEnvironment("TESSEL_TIME_SCALE");
    if (!value || value->empty())
        return 1.0;
    const char* text = value->c_str();
    char* end = nullptr;
    errno = 0;
    double scale = strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(scale) || scale <= 0)
        return 1.0;
    return scale;
}

// The system's clocks, the tick count sped up by the time scale.
class RealSource final : public ClockSource {
public:
    // Every origin is taken at construction. The date's tick origin starts equal to the first tick
    // origin and never moves.
    RealSource()
        : scale_(ScaleFromEnvironment()), tickOrigin_(MonotonicMilliseconds()), realOrigin_(Steady::now()),
          dateOrigin_(RealUnixMilliseconds()), dateTickOrigin_(tickOrigin_)
    {
    }

    ULONGLONG Tick() const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        return TickLocked(Steady::now());
    }

    // The date starts real and runs at the tick's speed, so that the
    // system's time()-measured limits shrink with the scale like its waits.
    int64_t UnixMilliseconds() const override { return dateOrigin_ + static_cast<int64_t>(Tick() - dateTickOrigin_); }

    bool IsVirtual() const override { return false; }

    // Turns the remaining ticks into real time by dividing by the scale: 1000 ticks at scale 2
    // gives 500000 µs. ceil rounds up, so a wait never ends before its tick deadline.
    std::chrono::microseconds RealTimeUntil(ULONGLONG deadline) const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        ULONGLONG tick = TickLocked(Steady::now());
        if (deadline <= tick)
            return std::chrono::microseconds(0);
        return std::chrono::microseconds(static_cast<int64_t>(std::ceil((deadline - tick) * 1000.0 / scale_)));
    }

    double Scale() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return scale_;
    }

    // Rebases both origins to now before changing the scale, so the tick count carries on from its
    // current value without a jump and only its speed changes.
    void SetScale(double scale)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Steady::time_point now = Steady::now();
        tickOrigin_ = TickLocked(now);
        realOrigin_ = now;
        scale_ = scale;
    }

private:
    using Steady = std::chrono::steady_clock;

    // The tick is the origin plus the real elapsed time times the scale: at scale 2, 500 real ms
    // after the origin the tick has advanced by 1000.
    ULONGLONG TickLocked(Steady::time_point now) const
    {
        double elapsedMs = std::chrono::duration<double, std::milli>(now - realOrigin_).count();
        return tickOrigin_ + static_cast<ULONGLONG>(elapsedMs * scale_);
    }

    static int64_t RealUnixMilliseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    mutable std::mutex lock_;
    double scale_;
    ULONGLONG tickOrigin_;
    Steady::time_point realOrigin_;
    const int64_t dateOrigin_;
    const ULONGLONG dateTickOrigin_;
};

// real always holds the real source so that it can be restored; current starts out as real.
struct Clocks {
    std::mutex lock;
    std::shared_ptr<RealSource> real = std::make_shared<RealSource>();
    std::shared_ptr<ClockSource> current = real;
};

Clocks& TheClocks()
{
    static Clocks* clocks = new Clocks;  // outlives static destructors of other modules
    return *clocks;
}

}  // namespace

std::shared_ptr<ClockSource> CurrentClock()
{
    Clocks& clocks = TheClocks();
    std::lock_guard<std::mutex> guard(clocks.lock);
    return clocks.current;
}

// A null clock restores the real source, and setting the clock that is already current does
// nothing. The local pointer keeps the previous clock alive while its waiters are expired after
// clocks.lock is released.
void SetCurrentClock(std::shared_ptr<ClockSource> clock)
{
    Clocks& clocks = TheClocks();
    std::shared_ptr<ClockSource> previous;
    {
        std::lock_guard<std::mutex> guard(clocks.lock);
        previous = clocks.current;
        clocks.current = clock ? std::move(clock) : clocks.real;
        if (clocks.current == previous)
            return;
    }
    // Their deadlines were counted on a clock that no longer runs.
    WaitDispatcher::ExpireTimedWaiters(previous.get(), 0, true);
}

}  // namespace detail

// Reports the real source's scale even while a virtual clock is current.
double TimeScale()
{
    return detail::TheClocks().real->Scale();
}

// Rejects zero, negatives, NaN (through the !(scale > 0) test) and infinity. The change and the
// notification both happen with WaitMutex held.
void SetTimeScale(double scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    {
        std::lock_guard<std::mutex> guard(detail::WaitMutex());
        detail::TheClocks().real->SetScale(scale);
        // Deadlines stay in ticks; running waits recompute their real time.
        detail::WaitDispatcher::NotifyTimedWaiters();
    }
}

}  // namespace tessel::platform

using tessel::platform::detail::CurrentClock;

// A zero sleep only yields the processor. On a virtual clock, a finite sleep advances that clock
// by the duration instead of waiting, with WaitMutex held as AdvanceTo requires; INFINITE still
// blocks.
void Sleep(DWORD milliseconds)
{
    using namespace tessel::platform::detail;
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    std::shared_ptr<ClockSource> clock = CurrentClock();
    if (clock->IsVirtual() && milliseconds != INFINITE) {
        {
            std::lock_guard<std::mutex> guard(WaitMutex());
            static_cast<VirtualSource&>(*clock).AdvanceTo(clock->Tick() + milliseconds);
        }
        sched_yield();
        return;
    }
    Waiter sleeper;  // waits on nothing, so only the time-out ends it
    WaitDispatcher::Block(sleeper, milliseconds);
}

ULONGLONG GetTickCount64()
{
    return CurrentClock()->Tick();
}

// Keeps the low 32 bits of the tick count, so a tick of 2^32 + 5 reads as 5.
DWORD GetTickCount()
{
    return static_cast<DWORD>(CurrentClock()->Tick());
}

namespace {

// Days from 1970-01-01 to 1601-01-01 expressed as FILETIME's 100-ns units.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

// Floors the seconds so that negative times split correctly: unixMs of -1 gives seconds of -1 and
// 999 milliseconds.
void FillSystemTime(LPSYSTEMTIME out, int64_t unixMs, bool local)
{
    int64_t seconds = unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000;
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    if (local)
        localtime_r(&t, &parts);
    else
        gmtime_r(&t, &parts);
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec);
    out->wMilliseconds = static_cast<WORD>(unixMs - seconds * 1000);
}

}  // namespace

void GetSystemTime(LPSYSTEMTIME time)
{
    if (time)
        FillSystemTime(time, CurrentClock()->UnixMilliseconds(), false);
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (time)
        FillSystemTime(time, CurrentClock()->UnixMilliseconds(), true);
}

// Multiplying milliseconds by 10000 gives 100-ns units, to which the epoch offset is added. The
// 64-bit result is split into its low and high halves.
void GetSystemTimeAsFileTime(LPFILETIME time)
{
    if (!time)
        return;
    uint64_t value = static_cast<uint64_t>(CurrentClock()->UnixMilliseconds() * 10000 + kUnixEpochAsFileTime);
    time->dwLowDateTime = static_cast<DWORD>(value);
    time->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

// Floors the same way as FillSystemTime, so -1 ms gives -1 second. The result is also stored
// through seconds when that pointer is non-null.
int64_t _time64(int64_t* seconds)
{
    int64_t ms = CurrentClock()->UnixMilliseconds();
    int64_t result = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (seconds)
        *seconds = result;
    return result;
}
