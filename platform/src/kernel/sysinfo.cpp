/*
 * Answers version and hardware queries in Windows shapes. GetVersionExW always reports 6.2 build
 * 9200 on the NT platform, and GetSystemInfo takes the page size and processor count from sysconf
 * and fixed values for the rest.
 */
#include "win/sysinfo.h"

#include <unistd.h>

#include <cstring>

#include "win/error.h"

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    // The size field must equal sizeof(OSVERSIONINFOW) exactly, so any other value is rejected.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Zeroes everything after the leading size field, so the caller's dwOSVersionInfoSize is kept.
    std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, sizeof(*info) - sizeof(DWORD));
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 2;
    info->dwBuildNumber = 9200;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x10000));
    // The top of the 47-bit user half of the address space.
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x7FFFFFFFEFFF));
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // Falls back to one processor when sysconf fails or returns zero.
    info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    // The guard avoids shifting by 64 or more, which is undefined. For example, 8 processors give
    // (1 << 8) - 1 = 0xFF.
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->dwAllocationGranularity = 0x10000;
}
