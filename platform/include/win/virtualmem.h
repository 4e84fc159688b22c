// Memory protection, as far as rewriting import tables needs it: the slots
// of the modules' import tables (win/imagehlp.h) are the only memory the
// layer describes. Their protection starts as PAGE_READONLY; changing it is
// recorded and the slots stay writable for the rewriting.
#pragma once

#include "win/types.h"

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define PAGE_EXECUTE 0x10u
#define PAGE_EXECUTE_READ 0x20u
#define PAGE_EXECUTE_READWRITE 0x40u

#define MEM_COMMIT 0x1000u
#define MEM_IMAGE 0x1000000u

typedef struct _MEMORY_BASIC_INFORMATION {
    PVOID BaseAddress;
    PVOID AllocationBase;
    DWORD AllocationProtect;
    SIZE_T RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;

// The import-table region that holds address: its start and size, the
// module's base as allocation base, its protection. 0 with
// ERROR_INVALID_ADDRESS for any other address, ERROR_BAD_LENGTH when the
// buffer is smaller than MEMORY_BASIC_INFORMATION.
PLATFORM_API SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length);
// Sets the protection of the import-table region that the range touches and
// gives the previous one. FALSE with ERROR_INVALID_ADDRESS for a range that
// touches none.
PLATFORM_API BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, PDWORD oldProtect);
