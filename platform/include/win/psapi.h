// The modules loaded into the own process (the process status interface),
// exported by their C names, as callers bind them by name.
#pragma once

#include "win/types.h"

// Where a module lies: the start of its mapped image (its module handle),
// the size of the mapping and its entry point (null for a library without
// one).
typedef struct _MODULEINFO {
    LPVOID lpBaseOfDll;
    DWORD SizeOfImage;
    LPVOID EntryPoint;
} MODULEINFO, *LPMODULEINFO;

extern "C" {

// Every loaded object, the program first, into bytes of modules; needed gets
// the bytes the whole list takes. Only the own process (GetCurrentProcess or
// a handle from OpenProcess); another gives ERROR_INVALID_HANDLE.
PLATFORM_API BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed);
// The range of a loaded module. size must be sizeof(MODULEINFO)
// (ERROR_INSUFFICIENT_BUFFER otherwise); a module that is not loaded gives
// ERROR_INVALID_HANDLE.
PLATFORM_API BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO info, DWORD size);

}  // extern "C"
