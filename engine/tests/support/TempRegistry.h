// A registry database of the test's own in a fresh temporary folder.
#pragma once

#include <string>

#include "win/registry.h"

class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& Folder() const { return folder_; }
    // Creates the key when needed and sets the text value; false on failure.
    static bool SetText(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& text,
                        DWORD type = REG_SZ);

private:
    std::string folder_;
};
