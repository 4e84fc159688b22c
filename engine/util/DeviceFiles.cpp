/*
 * Small Win32 helpers for device handles and plain files. They open a device for overlapped I/O
 * and close it with the engine's result codes, create or truncate an empty file, and read a whole
 * file into a byte string. GetModuleDirectory finds the file of the module holding this code
 * through OwnFile. It then cuts that path to its folder with ModuleDirectoryOf, which always
 * leaves room for the terminator.
 */
#include "engine/util/DeviceFiles.h"

#include <cstring>
#include <string>

#include "win/file.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/path.h"
#include "win/wtext.h"

namespace {

constexpr size_t kModulePathChars = 520;

// The file this code was loaded from: the engine library, or the program
// that holds the engine's objects.
std::wstring OwnFile()
{
    HMODULE module = nullptr;
    wchar_t path[kModulePathChars];
    // Passing the address of a function in this file finds whichever module holds this code;
    // UNCHANGED_REFCOUNT means the returned handle needs no FreeLibrary.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&GetModuleDirectory), &module)) {
        const DWORD length = GetModuleFileNameW(module, path, kModulePathChars);
        // A length equal to the buffer size means the name was cut, so that case falls back to the
        // program's path just like a failed call.
        if (length > 0 && length < kModulePathChars)
            return std::wstring(path, length);
    }
    return tessel::platform::ProgramPath();
}

}  // namespace

DWORD CloseDeviceHandle(HANDLE handle)
{
    if (!handle)
        return kDeviceInvalidHandle;
    return CloseHandle(handle) ? 0 : kDeviceCloseFailed;
}

DWORD OpenDeviceOverlapped(CString path, HANDLE* handle)
{
    *handle = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    return *handle == INVALID_HANDLE_VALUE ? kDeviceInvalidHandle : 0;
}

bool CreateEmptyFile(CString path)
{
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool ReadFileBytes(const CString& path, std::string* bytes)
{
    bytes->clear();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char chunk[4096];
    DWORD read = 0;
    // ReadFile returns true with 0 bytes at end of file, which ends the loop; a failing ReadFile
    // also ends it, and the bytes read so far stay with a true result.
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
        bytes->append(chunk, read);
    CloseHandle(file);
    return true;
}

int ModuleDirectoryOf(const wchar_t* path, wchar_t* buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    std::wstring folder = path ? path : L"";
    if (folder.size() >= kModulePathChars)
        folder.resize(kModulePathChars - 1);
    const size_t separator = tessel::platform::FindLastPathSeparator(folder);
    // Example: "C:\a\b.dll" has its last separator at 4, so the 5 characters "C:\a\" stay; "b.dll"
    // (no separator) and "\b" (separator at 0) keep one character.
    folder.resize(separator != std::wstring::npos && separator > 0 ? separator + 1
                                                                   : std::min<size_t>(folder.size(), 1));
    if (folder.size() >= capacity)
        folder.resize(capacity - 1);
    std::memcpy(buffer, folder.c_str(), (folder.size() + 1) * sizeof(wchar_t));
    return static_cast<int>(folder.size());
}

int GetModuleDirectory(wchar_t* buffer, size_t capacity)
{
    return ModuleDirectoryOf(OwnFile().c_str(), buffer, capacity);
}
