// The own process. Other processes are started through the test harness and
// the simulator, not through this interface.
#pragma once

#include "win/types.h"

#define PROCESS_VM_READ 0x0010u
#define PROCESS_QUERY_INFORMATION 0x0400u
#define PROCESS_ALL_ACCESS 0x1FFFFFu

// The pseudo handle (-1) that means the calling process; it needs no CloseHandle.
PLATFORM_API HANDLE GetCurrentProcess();
PLATFORM_API DWORD GetCurrentProcessId();
// A handle of the own process (closed with CloseHandle); any other process
// id gives ERROR_INVALID_PARAMETER.
PLATFORM_API HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
