// The trace each firmware update leaves for the maker's live-update product
// (HKEY_CURRENT_USER "Software\Halvern\HalvernPatchRelay\FW\<port>", value
// "UpdateStatus": empty while unknown, "Done" after a success), and the
// progress bookkeeping of a job.
#pragma once

#include "engine/core/UpgradeJob.h"
#include "engine/http/HttpClient.h"
#include "win/cstring.h"

// Creates the job's port key and an empty "UpdateStatus" where they are
// missing; an existing value stays. Registry failures are silent.
void EnsureUpdateStatusEntry(UpgradeJob* job);
// "UpdateStatus" := "Done"; 1, or 0 when the key or value cannot be written.
int MarkUpdateStatusDone(const CString& port);
// The percent posted so far (0 without a total), after a 30 ms pause.
void ReportUploadProgress(const Tarvo::CHttpClientW::CHttpPostStat& stat, UpgradeJob* job);
// Sub progress := percent; main progress := percent / 5 when percent is a
// non-zero multiple of 5. Returns 1.
int SetJobProgress(int percent, UpgradeJob* job);
