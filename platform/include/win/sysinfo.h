// What the system asks about the operating system itself.
#pragma once

#include "win/types.h"

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;

// This layer is of the NT family (version 6.2, build 9200, no service pack).
// The caller sets dwOSVersionInfoSize; another size fails with
// ERROR_INSUFFICIENT_BUFFER.
PLATFORM_API BOOL GetVersionExW(LPOSVERSIONINFOW info);
