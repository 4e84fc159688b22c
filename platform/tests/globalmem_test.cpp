/*
 * Exercises the global memory functions. A fixed block's handle is its data address, while a
 * moveable block has a separate pointer and a lock count. Reallocation moves a block only when
 * that is allowed. Freed, foreign and made-up handles are rejected with ERROR_INVALID_HANDLE.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win/error.h"
#include "win/globalmem.h"

TEST(GlobalMemory, FixedBlocksAreTheirAddress)
{
    // GPTR is fixed plus zero-init, so only that pass checks for zeroed contents.
    for (UINT flags : {GMEM_FIXED, GPTR}) {
        HGLOBAL block = GlobalAlloc(flags, 64);
        ASSERT_NE(block, nullptr);
        char* data = static_cast<char*>(GlobalLock(block));
        // Locking a fixed block returns the handle itself.
        EXPECT_EQ(static_cast<void*>(data), block);
        if (flags & GMEM_ZEROINIT) {
            EXPECT_EQ(std::string(data, 64), std::string(64, '\0'));
        }
        EXPECT_TRUE(GlobalUnlock(block)) << "fixed blocks carry no lock count";
        EXPECT_EQ(GlobalSize(block), 64u);
        EXPECT_EQ(GlobalHandle(data), block);
        // GlobalFree returns null on success and its argument on failure.
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST(GlobalMemory, MoveableBlocksCountLocks)
{
    // GHND is moveable plus zero-init.
    HGLOBAL block = GlobalAlloc(GHND, 10);
    ASSERT_NE(block, nullptr);
    char* data = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(static_cast<void*>(data), block);
    EXPECT_EQ(std::string(data, 10), std::string(10, '\0'));
    // A second lock returns the same pointer and raises the lock count to 2.
    EXPECT_EQ(GlobalLock(block), data);
    EXPECT_EQ(GlobalHandle(data), block);

    // ERROR_BUSY is set first, so a later ERROR_SUCCESS can only come from the unlock that drops
    // the count to zero, which returns FALSE just like a failure.
    SetLastError(ERROR_BUSY);
    EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "unlocked by this call";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

    memcpy(GlobalLock(block), "text", 5);
    GlobalUnlock(block);
    // The block is unlocked here, so its data may move while the handle stays.
    HGLOBAL grown = GlobalReAlloc(block, 4096, GMEM_ZEROINIT);
    EXPECT_EQ(grown, block) << "a moveable block keeps its handle";
    char* moved = static_cast<char*>(GlobalLock(block));
    EXPECT_STREQ(moved, "text");
    // Zero-init fills the grown tail past the copied text.
    EXPECT_EQ(moved[4095], '\0');
    EXPECT_EQ(GlobalSize(block), 4096u);
    // Still locked from the lock above, so it cannot move and growing fails.
    EXPECT_EQ(GlobalReAlloc(block, 8192, 0), nullptr) << "a locked block stays where it is";
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    GlobalUnlock(block);
    EXPECT_EQ(LocalFree(block), nullptr) << "local and global blocks share the heap";
}

TEST(GlobalMemory, FixedBlocksMoveOnlyWhenAllowed)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 16);
    // Writes through the handle directly, since a fixed handle is its address.
    memcpy(block, "0123456789abcdef", 16);
    EXPECT_EQ(GlobalReAlloc(block, 8, 0), block) << "shrinking stays in place";
    EXPECT_EQ(GlobalSize(block), 8u);
    // Growing would need a move, which a fixed block is refused without GMEM_MOVEABLE.
    EXPECT_EQ(GlobalReAlloc(block, 1024, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    HGLOBAL moved = GlobalReAlloc(block, 1024, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(moved, nullptr);
    // Only 8 bytes survived the shrink; everything after them is zeroed.
    EXPECT_EQ(std::string(static_cast<char*>(moved), 8), "01234567");
    EXPECT_EQ(static_cast<char*>(moved)[8], '\0');
    // The move may still land at the same address, so the stale-handle check runs only when the
    // handle changed.
    if (moved != block) {
        SetLastError(0);
        EXPECT_EQ(GlobalSize(block), 0u) << "the old handle went with the move";
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, StaleAndForeignHandlesFail)
{
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(fixed), nullptr);
    ASSERT_EQ(GlobalFree(moveable), nullptr);
    int local = 0;
    // A freed moveable handle, a stack address and a made-up value.
    for (HGLOBAL stale : {moveable, HGLOBAL(&local), HGLOBAL(0x12345678)}) {
        SetLastError(0);
        EXPECT_EQ(GlobalFree(stale), stale);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_EQ(GlobalLock(stale), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(0);
        EXPECT_EQ(GlobalSize(stale), 0u);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GlobalReAlloc(stale, 16, GMEM_MOVEABLE), nullptr);
    }
    // Freeing null succeeds and returns null.
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, AFreedFixedHandleIsNotHandedOutAgainAtOnce)
{
    // The C heap gives a freed address back for the next block of its size;
    // a handle freed a moment ago must not name that new block.
    HGLOBAL freed = GlobalAlloc(GMEM_FIXED, 48);
    ASSERT_EQ(GlobalFree(freed), nullptr);
    std::vector<HGLOBAL> later;
    // Thirty-two blocks of the same size give the C heap many chances to hand back the freed
    // address.
    for (int i = 0; i < 32; ++i)
        later.push_back(GlobalAlloc(GMEM_FIXED, 48));
    SetLastError(0);
    EXPECT_EQ(GlobalSize(freed), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    for (HGLOBAL block : later) {
        EXPECT_NE(block, freed);
        GlobalFree(block);
    }
}
