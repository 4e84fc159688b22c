// The worker that delivers the firmware of one job: the thread routine the
// job table starts for STARTFWUPGRADE, with the job as its parameter.
#pragma once

#include "win/types.h"

DWORD WINAPI FWUpgradeProcessThread(LPVOID job);
