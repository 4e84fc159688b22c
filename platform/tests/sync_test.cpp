/*
 * Checks that a critical section lets its owner enter again but keeps other threads out until
 * every Enter has its Leave, and that the Interlocked calls return the documented values and lose
 * no counts under contention.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "win/sync.h"

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    BOOL otherGotIt = TRUE;
    // The probe runs on another thread, because the owner's own Try would succeed by reentry.
    std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGotIt);
    LeaveCriticalSection(&cs);
    // After two enters and one leave, the section is still owned once.
    std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGotIt) << "one leave per enter";
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGotIt = TryEnterCriticalSection(&cs);
        if (otherGotIt)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGotIt);
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, ReturnValuesFollowTheOriginal)
{
    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, -1), 5);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(InterlockedExchange(&v, 9), 4);
    // The comparand 8 differs from the stored 9, so nothing is stored and 9 comes back.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
}

TEST(Interlocked, CountsExactlyUnderContention)
{
    LONG counter = 0;
    std::vector<std::thread> threads;
    // Four threads each add 10000, so the total must be exactly 40000.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrement(&counter);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}
