// What the module fault seam (tessel/modulefault.h) hides, for the module functions.
#pragma once

#include <string>

namespace tessel::platform::detail {

bool ModuleHidden(const std::string& fileName);
bool EntryPointHidden(const char* name);

}  // namespace tessel::platform::detail
