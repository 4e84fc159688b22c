/*
 * Points the registry layer at a database file in a fresh temporary folder for the object's
 * lifetime, then removes the folder.
 */
#include "support/framework_registry.h"

#include <cstdlib>
#include <filesystem>

#include "tessel/registry.h"

namespace framework_test {

TempRegistry::TempRegistry()
{
    char pattern[] = "/tmp/framework-registry-XXXXXX";
    m_folder = mkdtemp(pattern);
    m_path = m_folder + "/registry.db";
    tessel::platform::SetRegistryDatabase(m_path.c_str());
}

TempRegistry::~TempRegistry()
{
    // The registry is detached from the file before its folder is deleted.
    tessel::platform::SetRegistryDatabase(nullptr);
    std::filesystem::remove_all(m_folder);
}

}  // namespace framework_test
