// A registry database of the test's own in a fresh temporary folder.
#pragma once

#include <string>

class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};
