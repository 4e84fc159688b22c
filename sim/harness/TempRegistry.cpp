/*
 * Points the registry layer at a database file in a fresh temporary folder for the object's
 * lifetime. It also offers helpers to write a string value and to flatten a key tree into a map
 * that tests can compare.
 */
#include "sim/harness/TempRegistry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "tessel/registry.h"

namespace tessel::harness {

TempRegistry::TempRegistry()
{
    char pattern[] = "/tmp/tessel-registry-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error(std::string("no folder for a registry of the test's own: ") + std::strerror(errno));
    m_folder = pattern;
    m_path = m_folder + "/registry.db";
    tessel::platform::SetRegistryDatabase(m_path.c_str());
}

TempRegistry::~TempRegistry()
{
    // Reset before the folder is removed, so the registry no longer points at the file being
    // deleted.
    tessel::platform::SetRegistryDatabase(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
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

namespace {

void DumpOpenKey(HKEY key, const std::wstring& path, std::map<std::wstring, std::string>& dump)
{
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD length = 256;
        DWORD type = 0;
        std::vector<BYTE> data(65536);
        DWORD size = static_cast<DWORD>(data.size());
        if (RegEnumValueW(key, i, name, &length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        // Each value maps "path|name" to its type number, a colon and its raw data bytes.
        // Enumeration stops at the first index that fails.
        dump[path + L"|" + name] = std::to_string(type) + ":" + std::string(data.begin(), data.begin() + size);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Each subkey maps "path\name" to "key", and subkeys are walked depth first. A subkey that
        // will not open is listed but not descended into.
        dump[path + L"\\" + name] = "key";
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            DumpOpenKey(child, path + L"\\" + name, dump);
            RegCloseKey(child);
        }
    }
}

}  // namespace

std::map<std::wstring, std::string> TempRegistry::Dump(HKEY root, const std::wstring& path, const std::wstring& label)
{
    std::map<std::wstring, std::string> dump;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return dump;
    // Entries are named under label rather than path, so dumps of different locations can be
    // compared. A key that cannot be opened gives an empty map.
    DumpOpenKey(key, label, dump);
    RegCloseKey(key);
    return dump;
}

}  // namespace tessel::harness
