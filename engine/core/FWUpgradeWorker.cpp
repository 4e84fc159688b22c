#include "engine/core/FWUpgradeWorker.h"

// The delivery is not built yet: a started job keeps the status its
// initialisation gave it.
DWORD WINAPI FWUpgradeProcessThread(LPVOID)
{
    return 0;
}
