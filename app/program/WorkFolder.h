// The process-wide state of the web-service client: the folder of the work
// files and the diagnosis URL the service gave last. Request workers read
// them on their own threads, so both are held under a lock.
#pragma once

#include "win/cstring.h"

CString WorkFolder();
// prepared: the folder was chosen and tested for the work files
// (PrepareWorkFolder) and may be deleted with them; the program's own
// folder, which stands in when none was prepared, never is.
void SetWorkFolder(const CString& folder, bool prepared = false);
// The work folder when it was prepared, else empty.
CString PreparedWorkFolder();
CString StoredDiagnosisUrl();
void StoreDiagnosisUrl(const CString& url);
