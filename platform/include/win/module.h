// Modules: the program and the shared libraries it loads.
//
// A module handle is the address where the module's image begins, as on the
// original; its import table and range come from win/imagehlp.h and
// win/psapi.h.
//
// A library is named as on the original: "X.dll" (or just "X") is the file
// libX.so, looked for in the program's folder first and then along the
// normal library search; any other name ("libX.so", "Y.bin") is the file of
// that name. A name with a folder is used in that folder only (when its
// "X.dll" file does not exist, libX.so of the same folder is taken). The
// system's own modules are the layer's libraries: "KERNEL32.DLL" and
// "PSAPI.DLL" are libtessel_platform.so, "GDI32.DLL" and "MSIMG32.DLL"
// libtessel_gdi.so, "USER32.DLL" libtessel_user.so, "COMCTL32.DLL"
// libtessel_comctl.so; "UXTHEME.DLL",
// "dwmapi.dll" and "oleacc.dll" do not exist (ERROR_MOD_NOT_FOUND). Module
// file names are native paths (win/path.h).
#pragma once

#include <string>

#include "win/types.h"

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u

// The module's full path into buffer. When it does not fit, the truncated,
// terminated text fills the buffer and the result is size, with
// ERROR_INSUFFICIENT_BUFFER. A null module is the program.
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
PLATFORM_API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// A module already loaded into the process, without loading it or counting a
// reference; null is the program. ERROR_MOD_NOT_FOUND when not loaded.
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
IMPORTED_API(HMODULE, GetModuleHandleA, (LPCSTR moduleName));
// A loaded module named as GetModuleHandleW takes it or, with
// GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, by an address inside its code or
// data. A reference is counted (one more FreeLibrary) unless
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT is given; the program is never
// counted. FALSE with ERROR_MOD_NOT_FOUND when no loaded module holds it.
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u
PLATFORM_API BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
// Loads (or counts one more reference to) a library. ERROR_MOD_NOT_FOUND
// when no file is found, ERROR_BAD_EXE_FORMAT when the file is no library.
IMPORTED_API(HMODULE, LoadLibraryW, (LPCWSTR fileName));
IMPORTED_API(HMODULE, LoadLibraryA, (LPCSTR fileName));
// The flags are accepted; every module is loaded as a library. A resource
// container file (win/resource.h), loaded by any of these calls, is a data
// module: it has its resources and no procedures (GetProcAddress fails with
// ERROR_PROC_NOT_FOUND), and FreeLibrary unloads it.
IMPORTED_API(HMODULE, LoadLibraryExW, (LPCWSTR fileName, HANDLE file, DWORD flags));
IMPORTED_API(HMODULE, LoadLibraryExA, (LPCSTR fileName, HANDLE file, DWORD flags));
// An exported name of that module itself (not of the libraries it uses);
// ERROR_PROC_NOT_FOUND otherwise. Ordinals are not supported.
IMPORTED_API(FARPROC, GetProcAddress, (HMODULE module, LPCSTR procName));
// Gives back one LoadLibrary (or counted GetModuleHandleEx) reference; the
// last unloads the library. One that the loader keeps mapped all the same
// (linked "no delete") counts as unloaded when a LoadLibrary brought it and
// no other library needs it: the module calls no longer find it (its
// handle gives ERROR_MOD_NOT_FOUND) until a LoadLibrary brings it back at
// the same address, its static state as it was left.
PLATFORM_API BOOL FreeLibrary(HMODULE module);

namespace tessel::platform {

// The program's full path and its folder (with the trailing separator).
PLATFORM_API std::wstring ProgramPath();
PLATFORM_API std::wstring ProgramFolder();

}  // namespace tessel::platform
