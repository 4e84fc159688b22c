/*
 * Every completion step here answers as if the printer never replied. Each out value that is not
 * null is set to 0, and every call returns 0 or false.
 */
#include "engine/core/UpdateCompletion.h"

// Placeholders until the completion steps are built: no printer answer.

int WaitForDownloadAck(int* accepted, int* duration, UpgradeJob*)
{
    // Null out pointers are allowed, and only the pointers given are written.
    if (accepted)
        *accepted = 0;
    if (duration)
        *duration = 0;
    return 0;
}

int PollFWUpdateStatus(int* ok, int*, UpgradeJob*)
{
    if (ok)
        *ok = 0;
    return 0;
}

int WaitForPrinterRestart(UpgradeJob*)
{
    return 0;
}

int WaitForRestartOrNewVersion(UpgradeJob*)
{
    return 0;
}

bool IsDeviceResponding(UpgradeJob*)
{
    return false;
}

bool CheckFWVersionUpdatedAfterUpgrade(CString, UpgradeJob*)
{
    return false;
}

int ValidateFWUpgrade(UpgradeJob*)
{
    return 0;
}
