// The library-wide vendor name: empty until the first option document is
// read in the process, then the vendor of the last one read. The SNMP
// settings record that every SNMP query and search uses is this vendor's.
// Searches on worker threads read it while an option reader may write it,
// so it is reached only through these two calls, under a lock.
#pragma once

#include "win/cstring.h"

CString GetVendorName();
void SetVendorName(const CString& vendor);
