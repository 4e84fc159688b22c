/*
 * Reads the SNMP community text from the machine-wide registry, using its 64-bit view, and falls
 * back to "public" when no usable text is stored.
 */
#include "engine/core/GetSNMPCommunity.h"

#include "win/registry.h"

bool GetSNMPCommunity(CString* community)
{
    constexpr DWORD kMaxCharacters = 1024;
    bool found = false;
    CString value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        // The text, its terminator, and one spare element that keeps it terminated.
        WCHAR buffer[kMaxCharacters + 2] = {};
        DWORD type = 0;
        DWORD size = (kMaxCharacters + 1) * sizeof(WCHAR);
        if (RegQueryValueExW(key, L"SNMP Community", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            found = true;
            value = buffer;
        }
        RegCloseKey(key);
    }
    *community = value.IsEmpty() ? CString(L"public") : value;
    return found;
}
