// The update worker: for each chosen printer it writes the engine input file
// and initialises the engine's job, then starts every job that needs an
// update. The wizard's update page and the no-UI run both start it.
#pragma once

#include "win/types.h"

// argument: the CZELPropertySheet. 0, or 5 when the engine is not bound.
DWORD WINAPI OnStartFirmwareUpgradeThread(LPVOID argument);
