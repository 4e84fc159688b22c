// The device-path side of CreateFileW.
#pragma once

#include "tessel/fileobject.h"

namespace tessel::platform {

// Asks the registered openers in the order they registered. Null with the
// last error set when none opens the path (ERROR_FILE_NOT_FOUND when none
// knows it).
std::shared_ptr<FileObject> OpenDevicePath(const std::wstring& path, DWORD access, DWORD shareMode, DWORD flags);

}  // namespace tessel::platform
