/*
 * Gives a test its own registry database file in a fresh temporary folder for the object's
 * lifetime, and writes text values through the registry calls.
 */
#include "support/TempRegistry.h"

#include <cstdlib>
#include <filesystem>

#include "tessel/registry.h"
#include "win/registry.h"

TempRegistry::TempRegistry()
{
    char pattern[] = "/tmp/engine-registry-XXXXXX";
    // mkdtemp replaces the X's in pattern in place, so on success pattern names the new folder.
    folder_ = mkdtemp(pattern) ? pattern : "/tmp";
    tessel::platform::SetRegistryDatabase((folder_ + "/registry.db").c_str());
}

TempRegistry::~TempRegistry()
{
    tessel::platform::SetRegistryDatabase(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool TempRegistry::SetText(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& text, DWORD type)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool set = RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}
