// The process environment behind one lock, so that the layer's readers and
// writers of variables never race each other.
#pragma once

#include <optional>
#include <string>

namespace tessel::platform {

std::optional<std::string> ReadEnvironment(const std::string& name);

}  // namespace tessel::platform
