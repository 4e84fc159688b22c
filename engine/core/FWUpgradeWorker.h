// The worker that delivers the firmware of one job: the thread routine the
// job table starts for STARTFWUPGRADE, with the job as its parameter.
#pragma once

#include <string>

#include "win/types.h"

DWORD WINAPI FWUpgradeProcessThread(LPVOID job);

// The time-out for a transfer step that a printer gives in its answer to the
// status request: over USB in bytes 4-5 when bytes 2-3 hold status 0 or 5;
// over the network in the answer's hex text, the status in its first four
// digits (last one first), the time-out in its sixth and fifth. 5 s when the
// printer does not say.
int DeviceTimeoutOfUsbAnswer(const BYTE answer[6]);
int DeviceTimeoutOfNetworkText(const std::string& hex);
