// A fresh folder under the system temp folder, removed with everything in it.
#pragma once

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Native() const { return path_; }
    // The folder, or a name inside it, as wide text.
    std::wstring Path(const std::wstring& name = std::wstring()) const;
    // Writes a file inside the folder.
    void Write(const std::string& name, const std::string& content) const;
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};
