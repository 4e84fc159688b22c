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

// The processor and memory layout. Addresses of the own process lie between
// lpMinimumApplicationAddress and lpMaximumApplicationAddress (the highest
// user-space address of this system).
typedef struct _SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        };
    };
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

#define PROCESSOR_ARCHITECTURE_AMD64 9

PLATFORM_API void GetSystemInfo(LPSYSTEM_INFO info);
