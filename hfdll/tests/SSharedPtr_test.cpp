/*
 * Checks SSharedPtr's shared ownership: copies and assignments share one object, and its
 * destructor runs exactly once, when the last owner goes. Tracked counts its destructions in an
 * atomic counter that the test owns. Each test can therefore check how many times the object died,
 * also when several threads copy the pointer at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "hfdll/Common/SSharedPtr.h"

using HalvernFramework::SSharedPtr;

namespace {

struct Tracked {
    // The counter is borrowed, not owned, so it must outlive the object; each test declares it
    // before any pointer.
    explicit Tracked(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    ~Tracked() { ++*destroyed; }
    std::atomic<int>* destroyed;
};

}  // namespace

TEST(SSharedPtr, EmptyPointerTouchesNoCount)
{
    SSharedPtr<Tracked> empty(nullptr);
    EXPECT_FALSE(empty);
    SSharedPtr<Tracked> copy(empty);
    SSharedPtr<Tracked> assigned;
    assigned = copy;
    EXPECT_FALSE(copy);
    EXPECT_EQ(assigned.get(), nullptr);
}

TEST(SSharedPtr, TheLastOwnerDestroysTheObjectOnce)
{
    std::atomic<int> destroyed{0};
    {
        SSharedPtr<Tracked> first(new Tracked(&destroyed));
        {
            SSharedPtr<Tracked> second(first);
            SSharedPtr<Tracked> third;
            third = second;
            EXPECT_EQ(third->destroyed, &destroyed);
            EXPECT_EQ(third.get(), first.get());
        }
        EXPECT_EQ(destroyed, 0);

        // Assigning to itself, directly or through a copy, keeps the count.
        first = first;
        SSharedPtr<Tracked> copy(first);
        first = copy;
        copy = first;
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(SSharedPtr, AssigningAnotherObjectReleasesTheOld)
{
    std::atomic<int> oldDestroyed{0};
    std::atomic<int> newDestroyed{0};
    SSharedPtr<Tracked> p(new Tracked(&oldDestroyed));
    SSharedPtr<Tracked> other(new Tracked(&newDestroyed));
    // p was the only owner of the first object, so handing it the second object destroys the first
    // at once.
    p = other;
    EXPECT_EQ(oldDestroyed, 1);
    EXPECT_EQ(newDestroyed, 0);
    // other still owns the second object, so clearing p leaves that object alive.
    p = SSharedPtr<Tracked>();
    EXPECT_FALSE(p);
    EXPECT_EQ(newDestroyed, 0);
}

TEST(SSharedPtr, CountsStayExactAcrossThreads)
{
    std::atomic<int> destroyed{0};
    std::vector<std::thread> threads;
    {
        SSharedPtr<Tracked> shared(new Tracked(&destroyed));
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([held = shared, &destroyed] {
                for (int i = 0; i < 20000; ++i) {
                    SSharedPtr<Tracked> copy(held);
                    SSharedPtr<Tracked> other;
                    other = copy;
                    // Four threads copy and assign against one count; a lost update would show as
                    // an early destruction here or as a wrong total at the end.
                    if (!other || destroyed != 0)
                        ADD_FAILURE() << "object gone while still owned";
                }
            });
    }
    // The threads hold the last owners; whichever ends last destroys it.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(destroyed, 1);
}
