// The import directory of a loaded module, in the original's layout: one
// descriptor per system module it imports from, naming the module and its
// import address table (one 64-bit slot per function, a zero slot after the
// last). Offsets (RVAs) count from the module's base, its module handle.
//
// The directory holds the slots of the patchable functions only (see
// tessel/imports.h); the layer's own system modules have none.
#pragma once

#include "win/types.h"

#define IMAGE_DIRECTORY_ENTRY_EXPORT 0
#define IMAGE_DIRECTORY_ENTRY_IMPORT 1

typedef struct _IMAGE_IMPORT_DESCRIPTOR {
    union {
        DWORD Characteristics;
        DWORD OriginalFirstThunk;  // 0: the names are not listed
    };
    DWORD TimeDateStamp;
    DWORD ForwarderChain;
    DWORD Name;        // RVA of the module's name, "USER32.DLL"
    DWORD FirstThunk;  // RVA of the import address table
} IMAGE_IMPORT_DESCRIPTOR, *PIMAGE_IMPORT_DESCRIPTOR;

typedef struct _IMAGE_THUNK_DATA64 {
    union {
        ULONGLONG ForwarderString;
        ULONGLONG Function;
        ULONGLONG Ordinal;
        ULONGLONG AddressOfData;
    } u1;
} IMAGE_THUNK_DATA64, *PIMAGE_THUNK_DATA64;
typedef IMAGE_THUNK_DATA64 IMAGE_THUNK_DATA;
typedef PIMAGE_THUNK_DATA64 PIMAGE_THUNK_DATA;

// The first descriptor of the module at base and, through size, the bytes of
// the descriptors up to and with the empty one that ends them. Null for any
// other directory (ERROR_NOT_SUPPORTED), for a module without imports
// (ERROR_BAD_EXE_FORMAT) and for an address that is no module's base
// (ERROR_MOD_NOT_FOUND).
PLATFORM_API PVOID ImageDirectoryEntryToData(PVOID base, BOOLEAN mappedAsImage, USHORT directoryEntry, PULONG size);
