/*
 * Reads and writes DWORD and string registry values named by one path text, using the 64-bit view
 * in a 32-bit process on 64-bit Windows unless the caller asks for the 32-bit view. The path is
 * split into root, subkey and value name; each read or write then opens the key, does one query or
 * set and closes it.
 */
#include "engine/util/RegistryUtil.h"

#include "engine/util/StringUtil.h"
#include "win/module.h"

namespace {

typedef BOOL (*IsWow64ProcessProc)(HANDLE, PBOOL);

struct ValuePath {
    HKEY root;
    CString subKey;
    CString valueName;
};

// "HKLM\SYSTEM\X\Name" becomes HKLM, "SYSTEM\X" and "Name": Mid(5) skips the four root letters and
// their backslash, any root other than hkcu (any case) means HKLM, and a rest without a backslash
// serves as both subkey and value name.
ValuePath SplitValuePath(const CString& path)
{
    ValuePath parts;
    const std::wstring root(path.Left(4).GetString());
    parts.root = CompareNoCase(root, L"hkcu") == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const CString rest = path.Mid(5);
    const int slash = rest.ReverseFind(L'\\');
    if (slash < 0) {
        parts.subKey = rest;
        parts.valueName = rest;
    } else {
        parts.subKey = rest.Left(slash);
        parts.valueName = rest.Mid(slash + 1);
    }
    return parts;
}

}  // namespace

bool RegistryUtil::IsWow64(HANDLE process, bool* isWow64)
{
    *isWow64 = false;
    if (!process || process == INVALID_HANDLE_VALUE)
        return false;
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    // Looked up at run time, so a kernel32 without IsWow64Process gives false and *isWow64 stays
    // false.
    auto query = kernel ? reinterpret_cast<IsWow64ProcessProc>(GetProcAddress(kernel, "IsWow64Process")) : nullptr;
    BOOL result = FALSE;
    if (!query || !query(process, &result))
        return false;
    *isWow64 = result != FALSE;
    return true;
}

bool RegistryUtil::OpenKey(HKEY root, const wchar_t* subKey, REGSAM access, bool use32BitView, HKEY* key)
{
    bool wow64 = false;
    // The pseudo handle of the current process.
    IsWow64(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)), &wow64);
    // IsWow64's own result is ignored: when the query fails, wow64 stays false and no view flag is
    // added.
    if (wow64 && !use32BitView)
        access |= KEY_WOW64_64KEY;
    return RegOpenKeyExW(root, subKey, 0, access, key) == ERROR_SUCCESS;
}

bool RegistryUtil::RegReadValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD* type, BYTE* data,
                                DWORD* size, bool use32BitView)
{
    HKEY key = nullptr;
    if (!OpenKey(root, subKey, KEY_READ, use32BitView, &key))
        return false;
    // *size goes in as the buffer's size in bytes and comes back as the number of bytes stored.
    const bool ok = RegQueryValueExW(key, valueName, nullptr, type, data, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool RegistryUtil::RegWriteValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD type,
                                 const BYTE* data, DWORD size, bool use32BitView)
{
    HKEY key = nullptr;
    if (!OpenKey(root, subKey, KEY_READ | KEY_WRITE, use32BitView, &key))
        return false;
    const bool ok = RegSetValueExW(key, valueName, 0, type, data, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool RegistryUtil::ReadRegistryDword(CString path, DWORD* value, bool use32BitView)
{
    const ValuePath parts = SplitValuePath(path);
    DWORD type = 0;
    DWORD size = sizeof(DWORD);
    return RegReadValue(parts.root, parts.subKey, parts.valueName, &type, reinterpret_cast<BYTE*>(value), &size,
                        use32BitView);
}

bool RegistryUtil::ReadRegistryString(CString path, CString* value, bool use32BitView)
{
    constexpr DWORD kCharacters = 260;  // 259 and the terminator
    const ValuePath parts = SplitValuePath(path);
    // One element more than offered, so that the text is always terminated.
    WCHAR buffer[kCharacters + 1] = {};
    DWORD type = 0;
    // Offers 260 characters while the buffer holds 261, so a 260-character value with no
    // terminator still ends in one.
    DWORD size = kCharacters * sizeof(WCHAR);
    const bool ok = RegReadValue(parts.root, parts.subKey, parts.valueName, &type, reinterpret_cast<BYTE*>(buffer),
                                 &size, use32BitView);
    if (!ok)
        buffer[0] = 0;  // a failed read may have left part of a value
    *value = buffer;
    return ok;
}

bool RegistryUtil::WriteRegistryDword(CString path, DWORD value, bool use32BitView)
{
    const ValuePath parts = SplitValuePath(path);
    return RegWriteValue(parts.root, parts.subKey, parts.valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof(DWORD), use32BitView);
}

bool RegistryUtil::WriteRegistryString(CString path, CString value, bool use32BitView)
{
    const ValuePath parts = SplitValuePath(path);
    // The size counts the terminator: "ab" gives (2 + 1) * 2 = 6 bytes.
    const DWORD size = static_cast<DWORD>((value.GetLength() + 1) * sizeof(WCHAR));
    return RegWriteValue(parts.root, parts.subKey, parts.valueName, REG_SZ,
                         reinterpret_cast<const BYTE*>(value.GetString()), size, use32BitView);
}
