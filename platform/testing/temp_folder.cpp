/*
 * Makes a uniquely named folder under the system temp folder with mkdtemp, and on destruction
 * removes it together with everything in it. Path, Write and Read join names onto the folder with
 * '/'. Write and Read use binary streams, so content passes byte for byte.
 */
#include "testing/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/wtext.h"

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X's in place, so on success pattern holds the folder's name. On
    // failure path_ stays empty, the expectation below fails, and the destructor does nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        path_ = pattern;
    EXPECT_FALSE(path_.empty());
}

TempFolder::~TempFolder()
{
    if (path_.empty())
        return;
    // Read-only entries would survive a removal by an ordinary user.
    std::error_code ignored;
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    // Errors go into ignored instead of being thrown out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::Path(const std::wstring& name) const
{
    std::wstring folder = tessel::platform::Utf8ToWide(path_);
    return name.empty() ? folder : folder + L"/" + name;
}

void TempFolder::Write(const std::string& name, const std::string& content) const
{
    std::ofstream(path_ + "/" + name, std::ios::binary) << content;
}

std::string TempFolder::Read(const std::string& name) const
{
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
