// Delivery of a firmware (ROM) file to the printer of a job: over USB in
// 4096-byte chunks behind the PJL upgrade command, or over the network as the
// PJL command on the raw port 9100 and a multipart upload to the printer's
// "/FileDownload.cgi". Both end with status 15 in the job (true) or with a
// failure status (false).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/UpgradeJob.h"
#include "win/types.h"

// The PJL command that puts a printer into firmware upgrade mode.
constexpr size_t kUpgradePjlBytes = 45;
void BuildUpgradePjl(BYTE command[kUpgradePjlBytes]);

// deviceTimeout: the printer's time-out in seconds, per operation.
// frame: the authentication frame for the head of the first chunk (may be empty).
bool SendFirmwareOverUsb(UpgradeJob& job, int deviceTimeout, const BYTE* pjl, const std::vector<BYTE>& frame);
bool SendFirmwareOverNetwork(UpgradeJob& job, int deviceTimeout, const BYTE* pjl);

// A pause of the worker; false (early) when the job is asked to stop.
bool WorkerPause(const UpgradeJob& job, DWORD milliseconds);
