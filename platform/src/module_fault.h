// What the module fault seam (win/modulefault.h) hides, for the module functions.
#pragma once

#include <string>

namespace tessel::platform {

bool ModuleHidden(const std::string& fileName);
bool EntryPointHidden(const char* name);

}  // namespace tessel::platform
