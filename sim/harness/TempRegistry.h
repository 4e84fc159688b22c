// A registry database of the test's own in a fresh temporary folder, the
// process's from construction to destruction (children started meanwhile
// get it through Environment()).
#pragma once

#include <map>
#include <string>

#include "win/registry.h"

namespace tessel::harness {

class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& Folder() const { return m_folder; }
    const std::string& Path() const { return m_path; }
    // "TESSEL_REGISTRY=<path>", for a child's environment.
    std::string Environment() const { return "TESSEL_REGISTRY=" + m_path; }

    // Creates the key when needed and sets the text value; false on failure.
    static bool SetText(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& text,
                        DWORD type = REG_SZ);

    // Every value of the key and of the keys below it, for comparing what is
    // stored before and after: "<path>|<name>" to "<type>:<bytes>", and
    // "<path>\\<subkey>" to "key", paths beginning with label. Empty when the
    // key does not open.
    static std::map<std::wstring, std::string> Dump(HKEY root, const std::wstring& path, const std::wstring& label);

private:
    std::string m_folder;
    std::string m_path;
};

}  // namespace tessel::harness
