/*
 * Checks that BCryptGenRandom fills buffers only with the system-preferred generator and no
 * algorithm handle. Two 64-byte draws must differ and not be all zero. The test also covers a
 * non-null handle, a missing flag, a null buffer with a nonzero length, and an empty request.
 */
#include <gtest/gtest.h>

#include <array>

#include "win/bcrypt.h"

TEST(BCryptGenRandom, FillsFromTheSystemGeneratorOnly)
{
    std::array<UCHAR, 64> a{}, b{};
    ASSERT_EQ(STATUS_SUCCESS, BCryptGenRandom(nullptr, a.data(), a.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
    ASSERT_EQ(STATUS_SUCCESS, BCryptGenRandom(nullptr, b.data(), b.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
    EXPECT_NE(a, b);
    EXPECT_NE(a, (std::array<UCHAR, 64>{}));

    int dummy = 0;
    EXPECT_EQ(STATUS_INVALID_HANDLE, BCryptGenRandom(&dummy, a.data(), a.size(), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, BCryptGenRandom(nullptr, a.data(), a.size(), 0));
    EXPECT_EQ(STATUS_INVALID_PARAMETER, BCryptGenRandom(nullptr, nullptr, 4, BCRYPT_USE_SYSTEM_PREFERRED_RNG));
    // A zero length needs no buffer, so a null buffer is accepted here.
    EXPECT_EQ(STATUS_SUCCESS, BCryptGenRandom(nullptr, nullptr, 0, BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}
