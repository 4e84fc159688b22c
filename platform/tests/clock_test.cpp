/*
 * Tests the platform clock: a VirtualClock that, once installed, drives the tick count, system and
 * local time, _time64, Sleep and timed waits from a counter the test moves, and the real clock's
 * time scale. The virtual tests start at a fixed date, move the clock by hand, and use
 * AwaitTimedWaiters to hold a waiter thread at a known point. The scale tests measure real elapsed
 * time. The environment test runs ScaledRun in child processes through the harness, and each child
 * reports back one line of text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <thread>

#include "sim/harness/ChildProcess.h"
#include "tessel/clock.h"
#include "win/clock.h"
#include "win/event.h"

using namespace tessel::platform;

namespace {

// Writes a SYSTEMTIME as date, time with milliseconds and weekday number, so whole dates compare
// as one string.
std::string Text(const SYSTEMTIME& t)
{
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u w%u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return text;
}

// Joins the two halves of a FILETIME into its 64-bit count.
ULONGLONG Value(const FILETIME& t)
{
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

TEST(VirtualClock, TickCountWrapsAt32BitsAndDeadlinesDoNot)
{
    // Starts 256 ms before the 32-bit tick count wraps.
    VirtualClock clock(0xFFFFFF00ull);
    clock.Install();
    DWORD start = GetTickCount();
    EXPECT_EQ(start, 0xFFFFFF00u);

    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForSingleObject(event, 0x300); });
    // Waits until the waiter thread is blocked in its wait, so its deadline of 0x300 after the
    // start is fixed before the clock moves.
    ASSERT_TRUE(clock.AwaitTimedWaiters(1));
    clock.Advance(0x200);
    // 0xFFFFFF00 + 0x200 = 0x100000100: the 64-bit count carries into bit 32, while the 32-bit
    // count keeps only 0x100.
    EXPECT_EQ(GetTickCount(), 0x100u);
    EXPECT_EQ(GetTickCount64(), 0x100000100ull);
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - start), 0x200u) << "elapsed time across the wrap";
    // Now 0x2FF after the start, one tick short of the deadline, so the waiter is still blocked.
    clock.Advance(0xFF);
    EXPECT_TRUE(clock.AwaitTimedWaiters(1, 0)) << "one tick before the deadline";
    // Reaching 0x300 releases the waiter with WAIT_TIMEOUT, since the event is never set.
    clock.Advance(1);
    EXPECT_FALSE(clock.AwaitTimedWaiters(1, 0));
    waiter.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(VirtualClock, DateMovesWithTheClock)
{
    VirtualClock clock;
    clock.Install();
    SYSTEMTIME t{};
    GetSystemTime(&t);
    // The default start is midnight on 1 January 2020, a Wednesday (day 3).
    EXPECT_EQ(Text(t), "2020-01-01 00:00:00.000 w3");
    FILETIME f{};
    GetSystemTimeAsFileTime(&f);
    // The same instant in FILETIME units and, below, in seconds since 1970.
    EXPECT_EQ(Value(f), 132223104000000000ull);
    int64_t seconds = 0;
    EXPECT_EQ(_time64(&seconds), 1577836800);
    EXPECT_EQ(seconds, 1577836800);

    // With no Advance, the date still moves by exactly the sleep, one day and 1.5 seconds, to 2
    // January (day 4).
    Sleep(86400000 + 1500);
    GetSystemTime(&t);
    EXPECT_EQ(Text(t), "2020-01-02 00:00:01.500 w4");

    // A leap day, one millisecond before midnight UTC.
    clock.SetUtc(SYSTEMTIME{2024, 2, 0, 29, 23, 59, 59, 999});
    EXPECT_EQ(_time64(nullptr), 1709251199);
    std::string zone = getenv("TZ") ? getenv("TZ") : "";
    // A zone one hour ahead of UTC in winter, so local time crosses into Friday 1 March (day 5).
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    GetLocalTime(&t);
    EXPECT_EQ(Text(t), "2024-03-01 00:59:59.999 w5");
    // Puts the caller's TZ back so later tests see the zone they started with.
    if (zone.empty())
        unsetenv("TZ");
    else
        setenv("TZ", zone.c_str(), 1);
    tzset();
}

TEST(VirtualClock, UninstallBringsBackTheRealClock)
{
    {
        VirtualClock clock;
        clock.Install();
        EXPECT_EQ(_time64(nullptr), 1577836800);
    }
    // With the clock gone, _time64 agrees with the C library's time within two seconds.
    EXPECT_NEAR(static_cast<double>(_time64(nullptr)), static_cast<double>(time(nullptr)), 2.0);
    SYSTEMTIME t{};
    GetSystemTime(&t);
    time_t now = time(nullptr);
    tm parts{};
    gmtime_r(&now, &parts);
    EXPECT_EQ(t.wYear, parts.tm_year + 1900);
}

TEST(RealClock, SetTimeScaleSpeedsUpSleepsAndTicksContinuously)
{
    double scale = TimeScale();
    ULONGLONG before = GetTickCount64();
    SetTimeScale(1000);
    EXPECT_GE(GetTickCount64(), before) << "no jump back";
    auto start = std::chrono::steady_clock::now();
    // At scale 1000, 20 s of sleep takes about 20 ms of real time; the checks allow up to 5 s, and
    // the ticks must still count the full 20 s.
    Sleep(20000);
    auto real = std::chrono::steady_clock::now() - start;
    SetTimeScale(scale);
    EXPECT_LT(real, std::chrono::seconds(5));
    EXPECT_GE(GetTickCount64() - before, 20000u);
}

namespace {

// Reports the scale it runs at and, when asked, how long a sleep and a wait
// took in real time and in ticks.
int ScaledRun()
{
    std::ostringstream report;
    report << TimeScale();
    if (getenv("CLOCK_TEST_MEASURE")) {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        int64_t date = _time64(nullptr);
        ULONGLONG tick = GetTickCount64();
        auto start = std::chrono::steady_clock::now();
        Sleep(2000);
        DWORD result = WaitForSingleObject(event, 2000);
        // The real time is read last: however long this process waits for
        // the processor between the readings, the ticks and the date cannot
        // run ahead of it.
        const ULONGLONG ticks = GetTickCount64() - tick;
        const int64_t dateSeconds = _time64(nullptr) - date;
        auto realMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        report << " " << result << " " << realMs << " " << ticks << " " << dateSeconds;
        CloseHandle(event);
    }
    tessel::harness::TellParent(report.str());
    return 0;
}

// Registers ScaledRun under "clock-scale", so a child started in that mode runs it instead of the
// tests.
const bool kScaledRun = tessel::harness::RegisterChildMode("clock-scale", ScaledRun);

}  // namespace

TEST(RealClock, TimeScaleFromTheEnvironment)
{
    struct Case {
        const char* value;
        double scale;
    } cases[] = {{"50", 50}, {"2.5", 2.5}, {"abc", 1}, {"0", 1}, {"-3", 1}, {"inf", 1}, {"", 1}};
    for (const Case& c : cases) {
        tessel::harness::ChildProcess child("clock-scale", {std::string("TESSEL_TIME_SCALE=") + c.value});
        std::istringstream report(child.Hear());
        double scale = 0;
        report >> scale;
        EXPECT_EQ(scale, c.scale) << c.value;
        EXPECT_EQ(child.Wait(tessel::harness::kChildWaitMs), 0);
    }

    tessel::harness::ChildProcess child("clock-scale", {"TESSEL_TIME_SCALE=50", "CLOCK_TEST_MEASURE=1"});
    std::istringstream report(child.Hear());
    double scale = 0;
    DWORD result = 0;
    long long realMs = -1, ticks = -1, dateSeconds = -1;
    // Fields come in the order ScaledRun writes them: scale, wait result, real milliseconds, ticks
    // and date seconds.
    report >> scale >> result >> realMs >> ticks >> dateSeconds;
    EXPECT_EQ(result, WAIT_TIMEOUT);
    // 4000 ms of sleeping and waiting at scale 50 take 80 ms of real time;
    // unscaled they would take all 4000.
    EXPECT_GE(realMs, 70);
    EXPECT_LT(realMs, 4000) << "the sleep and the wait ran unscaled";
    // At least the 4000 ms slept and waited, and at most the real time times 50 plus 100 ms of
    // slack.
    EXPECT_GE(ticks, 4000);
    EXPECT_LE(ticks, realMs * 50 + 100);
    EXPECT_GE(dateSeconds, 3) << "the date runs at the tick's speed";
    // At least 3 of the 4 scaled seconds, and at most the real time scaled to seconds plus 2.
    EXPECT_LE(dateSeconds, realMs * 50 / 1000 + 2);
    EXPECT_EQ(child.Wait(tessel::harness::kChildWaitMs), 0);
}
