// Test controls of the screen's settings (user): the system metrics that
// win/sysmetrics.h lists, and the way back to its table. System colours
// change through SetSysColors.
#pragma once

#include "win/types.h"

namespace tessel::platform {

PLATFORM_API void SetSystemMetric(int index, int value);
// The system colours and metrics as the table gives them.
PLATFORM_API void ResetSystemSettings();

}  // namespace tessel::platform
