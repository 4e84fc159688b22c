/*
 * Provides a test clock whose time moves only when told to. VirtualSource keeps a tick count and
 * an offset that turns ticks into Unix milliseconds. VirtualClock owns one source, installs it as
 * the layer's current clock, and advances it under WaitMutex, so timed waits registered against it
 * expire as its ticks pass their deadlines. AwaitTimedWaiters lets a test wait, in real time,
 * until enough threads are blocked on the clock before it advances it.
 */
#include <ctime>

#include "kernel/clock_internal.h"
#include "kernel/wait_internal.h"
#include "tessel/clock.h"
#include "win/clock.h"

namespace tessel::platform {

namespace detail {

namespace {
constexpr int64_t kDefaultUnixMilliseconds = 1577836800000LL;  // 2020-01-01 00:00:00 UTC
}

// The offset makes the start tick read as kDefaultUnixMilliseconds: with startTick 5000,
// UnixMilliseconds returns the default at once and the default plus 100 after 100 more ticks.
VirtualSource::VirtualSource(ULONGLONG startTick)
    : tick_(startTick), unixAtZeroTick_(kDefaultUnixMilliseconds - static_cast<int64_t>(startTick))
{
}

ULONGLONG VirtualSource::Tick() const
{
    return tick_.load();
}

int64_t VirtualSource::UnixMilliseconds() const
{
    return unixAtZeroTick_.load() + static_cast<int64_t>(tick_.load());
}

bool VirtualSource::IsVirtual() const
{
    return true;
}

// A virtual deadline never arrives in real time, so waiters on this clock sleep until an advance
// or a state change wakes them.
std::chrono::microseconds VirtualSource::RealTimeUntil(ULONGLONG) const
{
    return std::chrono::microseconds::max();
}

// Time only moves forward: an equal or earlier tick changes nothing and expires no wait.
void VirtualSource::AdvanceTo(ULONGLONG tick)
{
    if (tick <= tick_.load())
        return;
    tick_.store(tick);
    WaitDispatcher::ExpireTimedWaiters(this, tick, false);
}

// Only the offset changes, so the current tick now maps to unixMs and later ticks keep counting
// from it.
void VirtualSource::SetUnixMilliseconds(int64_t unixMs)
{
    unixAtZeroTick_.store(unixMs - static_cast<int64_t>(tick_.load()));
}

}  // namespace detail

VirtualClock::VirtualClock(ULONGLONG startTick) : source_(std::make_shared<detail::VirtualSource>(startTick))
{
}

VirtualClock::~VirtualClock()
{
    Uninstall();
}

void VirtualClock::Install()
{
    std::lock_guard<std::mutex> guard(detail::WaitMutex());
    detail::SetCurrentClock(source_);
}

void VirtualClock::Uninstall()
{
    std::lock_guard<std::mutex> guard(detail::WaitMutex());
    if (detail::CurrentClock() == source_)
        detail::SetCurrentClock(nullptr);
}

void VirtualClock::Advance(ULONGLONG milliseconds)
{
    std::lock_guard<std::mutex> guard(detail::WaitMutex());
    source_->AdvanceTo(source_->Tick() + milliseconds);
}

ULONGLONG VirtualClock::Tick() const
{
    return source_->Tick();
}

void VirtualClock::SetUtc(const SYSTEMTIME& utc)
{
    tm parts{};
    parts.tm_year = utc.wYear - 1900;
    parts.tm_mon = utc.wMonth - 1;
    parts.tm_mday = utc.wDay;
    parts.tm_hour = utc.wHour;
    parts.tm_min = utc.wMinute;
    parts.tm_sec = utc.wSecond;
    int64_t seconds = static_cast<int64_t>(timegm(&parts));
    std::lock_guard<std::mutex> guard(detail::WaitMutex());
    source_->SetUnixMilliseconds(seconds * 1000 + utc.wMilliseconds);
}

// Returns false if the real time-out passes before this clock has count unfinished timed waits;
// the count is also checked at once, before any wait.
bool VirtualClock::AwaitTimedWaiters(size_t count, DWORD realTimeoutMs) const
{
    std::unique_lock<std::mutex> lock(detail::WaitMutex());
    return detail::WaitDispatcher::TimedWaitBegan().wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] {
        return detail::WaitDispatcher::CountTimedWaiters(source_.get()) >= count;
    });
}

}  // namespace tessel::platform
