#include "support/TempRegistry.h"

#include <cstdlib>
#include <filesystem>

#include "tessel/registry.h"
#include "win/registry.h"

TempRegistry::TempRegistry()
{
    char pattern[] = "/tmp/engine-registry-XXXXXX";
    folder_ = mkdtemp(pattern) ? pattern : "/tmp";
    tessel::platform::SetRegistryDatabase((folder_ + "/registry.db").c_str());
}

TempRegistry::~TempRegistry()
{
    tessel::platform::SetRegistryDatabase(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}
