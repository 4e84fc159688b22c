// Files and device handles of the engine: empty files, the module's folder,
// overlapped device handles.
#pragma once

#include <cstddef>
#include <string>

#include "win/cstring.h"
#include "win/types.h"

// Results: 0x80000000 with a Windows error number.
constexpr DWORD kDeviceInvalidHandle = 0x80000006;
constexpr DWORD kDeviceCloseFailed = 0x800004CD;

// 0, kDeviceInvalidHandle for a null handle, kDeviceCloseFailed.
DWORD CloseDeviceHandle(HANDLE handle);
// Opens for overlapped reading and writing; 0 or kDeviceInvalidHandle.
DWORD OpenDeviceOverlapped(CString path, HANDLE* handle);
// Creates the file, or truncates an existing one, and closes it.
bool CreateEmptyFile(CString path);
// The file's bytes; false when it does not open.
bool ReadFileBytes(const CString& path, std::string* bytes);
// The folder of the engine library's file with its trailing separator, cut
// to the buffer's capacity (in characters, with the terminator); its length.
int GetModuleDirectory(wchar_t* buffer, size_t capacity);
// The folder part of a module path, cut after its last separator (only the
// first character when there is none after it); its length.
int ModuleDirectoryOf(const wchar_t* path, wchar_t* buffer, size_t capacity);
