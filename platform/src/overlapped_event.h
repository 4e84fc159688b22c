// The event of an OVERLAPPED request, set and reset through the events area.
#pragma once

#include "win/types.h"

namespace tessel::platform {

void SignalOverlappedEvent(HANDLE event);
void ResetOverlappedEvent(HANDLE event);

}  // namespace tessel::platform
