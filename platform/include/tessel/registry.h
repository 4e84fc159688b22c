// Test control of the registry (win/registry.h): which database file it uses.
#pragma once

#include "win/registry.h"

namespace tessel::platform {

// Points the registry at another database file from the next call on; null or
// empty goes back to TESSEL_REGISTRY or the default. Handles opened on the
// previous database answer ERROR_KEY_DELETED. For tests.
PLATFORM_API void SetRegistryDatabase(const char* path);

}  // namespace tessel::platform
