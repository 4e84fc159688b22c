// Single registry values named by one path text:
// "<root>\<subkey path>\<value name>", where the root is "HKCU" (any case)
// for the current user and any other four characters for the local machine.
#pragma once

#include "win/cstring.h"
#include "win/registry.h"
#include "win/types.h"

class RegistryUtil {
public:
    RegistryUtil() = default;
    ~RegistryUtil() = default;

    // Whether the process is a 32-bit process on 64-bit Windows; false in
    // *isWow64 when that cannot be told.
    bool IsWow64(HANDLE process, bool* isWow64);
    // use32BitView false lets a 32-bit process on 64-bit Windows reach the 64-bit view.
    bool RegReadValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD* type, BYTE* data, DWORD* size,
                      bool use32BitView);
    // The key must exist; it is never created.
    bool RegWriteValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD type, const BYTE* data,
                       DWORD size, bool use32BitView);

    bool ReadRegistryDword(CString path, DWORD* value, bool use32BitView);
    // Up to 259 characters; the out text is empty after a failure.
    bool ReadRegistryString(CString path, CString* value, bool use32BitView);
    bool WriteRegistryDword(CString path, DWORD value, bool use32BitView);
    bool WriteRegistryString(CString path, CString value, bool use32BitView);

private:
    bool OpenKey(HKEY root, const wchar_t* subKey, REGSAM access, bool use32BitView, HKEY* key);
};
