// Flags an IEEE-1284 device ID of the maker's carries.
#pragma once

#include "win/cstring.h"

// All 0 unless the ID holds "Halvern"; then, without "FMV": notFMV 1, pic 1
// with "PIC", bdn 1 with "BDN"; with "FMV" all stay 0.
void ParseDeviceIdFlags(const CString& deviceId, int& notFMV, int& pic, int& bdn);
