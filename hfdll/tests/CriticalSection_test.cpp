/*
 * Four threads each take the section twice, nested, ten thousand times. Only if the increments
 * never overlap does the count come to exactly 40000. A lock taken afterwards shows that every
 * hold was released.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "hfdll/Common/CriticalSection.h"

using HalvernFramework::CriticalSection;
using HalvernFramework::CriticalSectionLock;

TEST(CriticalSection, ScopedLocksSerialiseAndReenter)
{
    CriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                CriticalSectionLock outer(&section);
                CriticalSectionLock inner(&section);  // the holder may enter again
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_TRUE(section.lock());
    section.unlock();
}
