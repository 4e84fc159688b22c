// Framework primitives: the shared pointer's counts across threads and
// destructors, the re-entrant lock, the framework string's storage, and the
// stopwatch over the tick counter.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "scout/framework/Cmn/Common/SMutex.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/Common/SStopwatch.h"
#include "scout/framework/Cmn/Common/THFString.h"
#include "tessel/clock.h"

using namespace HalvernFramework;

namespace {

// Each Tracked adds one to a counter the test owns when it is destroyed, so a test can tell
// exactly how many objects the shared pointers freed, and when.
struct Tracked {
    explicit Tracked(std::atomic<int>& destroyed) : destroyed(destroyed) {}
    ~Tracked() { ++destroyed; }
    std::atomic<int>& destroyed;
    int value = 42;
};

// Holds other shared pointers and drops them in its destructor.
struct Holder {
    // Destroying a Holder destroys this vector, so every pointer it holds is released from inside
    // the Holder's own last release.
    std::vector<SSharedPtr<Tracked>> held;
};

}  // namespace

// Eight threads each do 20000 rounds of one copy construction and one copy assignment of the same
// pointer. A lost count update would free the object early (destroyed not 0 after the joins) or
// never (not 1 after reset).
TEST(FrameworkSharedPtr, CopiesMadeAndDroppedOnManyThreadsDestroyTheObjectOnce)
{
    std::atomic<int> destroyed{0};
    SSharedPtr<Tracked> original(new Tracked(destroyed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Only the copies change the count while the threads run; original itself is not written
        // until all threads are joined.
        threads.emplace_back([&original] {
            for (int i = 0; i < 20000; ++i) {
                SSharedPtr<Tracked> copy(original);
                SSharedPtr<Tracked> other;
                other = copy;
                // A failing ASSERT here returns only from this thread's lambda, ending that
                // thread's loop, not the test.
                ASSERT_EQ(other->value, 42);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // After the joins every copy is gone, so only original still holds the object.
    EXPECT_EQ(destroyed, 0);
    original.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(FrameworkSharedPtr, SelfAssignmentKeepsTheObjectAndEmptyPointersTouchNoBlock)
{
    std::atomic<int> destroyed{0};
    SSharedPtr<Tracked> pointer(new Tracked(destroyed));
    // same names the very same object, so the next line is a self-assignment; releasing before
    // acquiring would free the object here.
    SSharedPtr<Tracked>& same = pointer;
    pointer = same;
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->value, 42);
    EXPECT_EQ(destroyed, 0);

    // Copying and assigning empty pointers must leave them empty, and both a default and a nullptr
    // construction must test false.
    SSharedPtr<Tracked> empty;
    SSharedPtr<Tracked> copy(empty);
    copy = empty;
    EXPECT_FALSE(copy);
    EXPECT_FALSE(SSharedPtr<Tracked>(nullptr));
}

TEST(FrameworkSharedPtr, AnObjectWhoseDestructorReleasesOtherPointersRunsInsideTheLastRelease)
{
    std::atomic<int> destroyed{0};
    SSharedPtr<Tracked> inner(new Tracked(destroyed));
    SSharedPtr<Holder> outer(new Holder);
    // inner's object is now held twice: by inner and by the vector.
    outer->held.push_back(inner);
    outer->held.push_back(SSharedPtr<Tracked>(new Tracked(destroyed)));
    inner.reset();
    EXPECT_EQ(destroyed, 0);
    SSharedPtr<Holder> second(outer);
    // Trace: second holds the Holder after outer.reset, so nothing is destroyed yet; second.reset
    // then runs ~Holder, which releases both Tracked objects, so destroyed goes from 0 to 2 within
    // that one call.
    outer.reset();
    EXPECT_EQ(destroyed, 0);
    second.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(FrameworkMutex, IsReentrantAndSerialisesThreads)
{
    SMutex mutex;
    {
        SMutexLocker outer(mutex);
        // A mutex that is not re-entrant would block forever on this second lock by the same
        // thread.
        SMutexLocker inner(mutex);  // the holder locks again
    }
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                SMutexLocker locker(mutex);
                // counter is a plain long, so only the mutex keeps increments from being lost: 4
                // threads × 10000 = 40000.
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
}

TEST(FrameworkString, DataIsAlwaysTerminatedTextAndCopiesOwnTheirBuffers)
{
    HFString empty;
    ASSERT_NE(empty.c_str(), nullptr);
    EXPECT_EQ(empty.c_str()[0], L'\0');
    // An empty string still has non-null, terminated data, but a capacity of zero.
    EXPECT_EQ(empty.capacity(), 0u);
    HFString emptyCopy(empty);
    // The copy of an empty string gets data of its own rather than sharing the source's pointer.
    EXPECT_NE(emptyCopy.c_str(), empty.c_str());  // its own capacity word
    EXPECT_TRUE(emptyCopy.empty());

    HFString text(L"abc");
    // The source text is the buffer being appended to, which may be moved while growing; the
    // expectation shows "abc" read before any such move.
    text.append(text);  // from its own buffer
    text += L'd';
    // Length trace: 3 + 3 from the self-append, + 1 for 'd', + 22 letters = 29, as checked on
    // moved below.
    text += L"efghijklmnopqrstuvwxyz";
    EXPECT_EQ(text.view(), L"abcabcdefghijklmnopqrstuvwxyz");
    HFString moved(std::move(text));
    // The moved-from string must still give empty, terminated text, not null data.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.c_str()[0], L'\0');
    EXPECT_EQ(moved.length(), 29u);
    EXPECT_TRUE(HFString(L"ab") == L"ab");
    EXPECT_FALSE(HFString(L"ab") == L"abc");
    // A comparison with nullptr counts an empty string as equal and any non-empty one as
    // different.
    EXPECT_TRUE(HFString() == nullptr);
    EXPECT_FALSE(moved == nullptr);

    HFNarrowString narrow("x");
    // Assigns from the string's own buffer with length 1; the result must still read "x".
    narrow.assign(narrow.c_str(), 1);
    EXPECT_EQ(narrow.view(), "x");
    narrow.clear();
    EXPECT_STREQ(narrow.c_str(), "");
}

TEST(FrameworkStopwatch, CountsAcrossTheWrapOfTheTickCounter)
{
    // The virtual clock starts 256 ticks below the 32-bit wrap: 0xFFFFFF00 + 512 = 0x1_0000_0100,
    // which a 32-bit tick count shows as 0x100.
    tessel::platform::VirtualClock clock(0xFFFFFF00ull);
    clock.Install();
    SStopwatch stopwatch;
    EXPECT_EQ(stopwatch.elapsed(), 0u);
    SleepMs(512);  // the virtual clock moves on
    EXPECT_EQ(GetTickCount(), 0x100u);
    // 512 is the 32-bit unsigned difference 0x100 − 0xFFFFFF00 mod 2^32, so the stopwatch must not
    // go by the raw ticks, which went down.
    EXPECT_EQ(stopwatch.elapsed(), 512u);
    clock.Uninstall();
}
