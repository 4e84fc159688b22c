// The process-wide state of the web-service client: the folder of the work
// files and the diagnosis URL the service gave last. Request workers read
// them on their own threads, so both are held under a lock.
#pragma once

#include "win/cstring.h"

CString WorkFolder();
void SetWorkFolder(const CString& folder);
CString StoredDiagnosisUrl();
void StoreDiagnosisUrl(const CString& url);
