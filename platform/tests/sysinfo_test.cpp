/*
 * Checks that GetVersionExW reports the NT platform at major version 6 with an empty service-pack
 * string and refuses a wrong size, and that MulDiv rounds its 64-bit product and fails as -1.
 */
#include <gtest/gtest.h>

#include "win/error.h"
#include "win/muldiv.h"
#include "win/sysinfo.h"

TEST(SystemVersion, NtFamilyForTheRightSizeOnly)
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), info.dwPlatformId);
    EXPECT_EQ(6u, info.dwMajorVersion);
    EXPECT_EQ(0, info.szCSDVersion[0]);

    // A size of 12 is smaller than the structure, so the call fails and fills in nothing.
    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsAsMinusOne)
{
    // Halves round away from zero: 10 * 3 / 4 is 7.5 and gives 8, and -7.5 gives -8. A zero
    // divisor or a result beyond 32 bits gives -1.
    struct Case {
        int number, numerator, denominator, result;
    } cases[] = {
        {10, 3, 4, 8},    // 7.5
        {-10, 3, 4, -8},  // -7.5
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, -4, -8},
        {7, 1, 3, 2},  // 2.33
        {8, 1, 3, 3},  // 2.67
        {-8, 1, 3, -3},
        {5, 1, 2, 3},  // 2.5
        {1, 1, 2, 1},  // 0.5
        {-1, 1, 2, -1},
        {0, 5, 7, 0},
        {12, 96, 72, 16},  // 12 points at 96 dpi
        {-9, 96, 72, -12},
        {2000000000, 2, 2, 2000000000},  // the product needs 64 bits
        {7, 1, 0, -1},                   // no divisor
        {2000000000, 2, 1, -1},          // too large for 32 bits
        {-2000000000, 2, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}
