// The own process as the kernel's calls take it.
#pragma once

#include "win/types.h"

namespace tessel::platform::detail {

// True for GetCurrentProcess() and for an open handle from OpenProcess.
bool IsOwnProcess(HANDLE process);

}  // namespace tessel::platform::detail
