// Windows error numbers for the errno values of the file-system calls.
#pragma once

#include <string>

#include "win/types.h"

namespace tessel::platform {

DWORD ErrorFromErrno(int error);

// ENOENT means ERROR_PATH_NOT_FOUND when the folder of the native path is
// missing and ERROR_FILE_NOT_FOUND otherwise, as the original tells them apart.
DWORD MissingPathError(const std::string& nativePath);

// Sets the last error for errno after a call on nativePath and returns it.
DWORD SetLastErrorFromErrno(int error, const std::string& nativePath = std::string());

}  // namespace tessel::platform
