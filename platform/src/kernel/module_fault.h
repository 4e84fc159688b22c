// What the module seams (tessel/modulefault.h) hide and replace, for the module functions.
#pragma once

#include <string>

namespace tessel::platform::detail {

bool ModuleHidden(const std::string& fileName);
bool EntryPointHidden(const char* name);
// The native path of the library standing in for the module name (a stem
// without ".dll"); empty when none stands in.
std::string StandInFor(const std::string& stem);

}  // namespace tessel::platform::detail
