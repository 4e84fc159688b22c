#include "sim/harness/TempRegistry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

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

}  // namespace tessel::harness
