// What TesselApp reads of a printer's IEEE-1284 device ID and of its USB
// printing interface.
#pragma once

#include "win/cstring.h"

// All 0 unless the ID holds "Halvern"; then, without "FMV": notFMV 1, pic 1
// with "PIC", bdn 1 with "BDN"; with "FMV" all stay 0.
void ParseDeviceIdFlags(const CString& deviceId, int& notFMV, int& pic, int& bdn);

// The version text the printer's USB interface at the path reports (only a
// device ID with "FWV" gets one), "Main Firmware Version@" removed and cut
// before the first ';'; empty when the interface does not open or gives none.
CString ReadUsbFirmwareVersion(const CString& devicePath, const CString& deviceId);
