// How the worker follows a printer once it has the firmware file: the
// download acknowledgement and the update status of printers that report
// it, the restart waits of printers that do not, and the version check
// after the update. All run on the job's worker thread and report through
// the job's status, message and progress.
#pragma once

#include "engine/core/UpgradeJob.h"
#include "win/cstring.h"

// Whether the printer took the file: 1 (*accepted = 1, *duration = the
// printer's update time in seconds, 0 when it gives none) or 0.
int WaitForDownloadAck(int* accepted, int* duration, UpgradeJob* job);
// Follows the printer's update for *duration seconds; *ok = 1 on success,
// 0 otherwise. Returns 0.
int PollFWUpdateStatus(int* ok, int* duration, UpgradeJob* job);
// 1 when the printer was seen to restart (or the wait ran its course); 0
// after the time limit.
int WaitForPrinterRestart(UpgradeJob* job);
// 1 when the printer shows the new version (or the wait ran its course); 0
// after the time limit.
int WaitForRestartOrNewVersion(UpgradeJob* job);
// Whether a USB printer answers a firmware-version request.
bool IsDeviceResponding(UpgradeJob* job);
// Compares the version (read from the printer when empty) with the job's
// new version and keeps the verdict in the job.
bool CheckFWVersionUpdatedAfterUpgrade(CString versionText, UpgradeJob* job);
// 1 when the printer's version confirms the update (status 18), else 0.
int ValidateFWUpgrade(UpgradeJob* job);
