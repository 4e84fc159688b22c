// What the original reports about a file: attributes, times and size.
#pragma once

#include <string>

#include "win/file.h"

namespace tessel::platform {

// Fills data for a native path; false with errno set when it cannot be read.
bool QueryFileInformation(const std::string& nativePath, WIN32_FILE_ATTRIBUTE_DATA* data);

}  // namespace tessel::platform
