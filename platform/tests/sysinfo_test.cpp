#include <gtest/gtest.h>

#include "win/error.h"
#include "win/sysinfo.h"

TEST(SystemVersion, NtFamilyForTheRightSizeOnly)
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), info.dwPlatformId);
    EXPECT_EQ(6u, info.dwMajorVersion);
    EXPECT_EQ(0, info.szCSDVersion[0]);

    info.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}
