// Test control of the registry (win/registry.h): which database file it uses.
#pragma once

#include <cstdint>

#include "win/registry.h"

namespace tessel::platform {

// Points the registry at another database file from the next call on; null or
// empty goes back to TESSEL_REGISTRY or the default. Handles opened on the
// previous database answer ERROR_KEY_DELETED. For tests.
PLATFORM_API void SetRegistryDatabase(const char* path);

// The steps the registry's queries of this process have taken so far (the
// database engine's own count of the rows and operations it went through).
// For tests that count the work of a call.
PLATFORM_API uint64_t RegistryStepsTaken();

}  // namespace tessel::platform
