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

// The present USB printing interfaces whose "Port Description" holds the
// model (both trimmed of white space at both ends; case counts), each traced
// "[GetConnectedPrinters] pass" or "fail", by their port names: the base name
// (at most four characters; "USB" when it cannot be read) and the port number
// in at least three digits.
// 1 when the last of them has the port name portName (without regard to
// case); 0 when it has another or none holds the model.
int GetConnectedPrinters(const CString& model, const CString& portName);
// Each of them goes to *portName (so the last one stays there) and is opened
// for reading and writing and closed again; 1 at the end of the list, 0 when
// the list cannot be had or an interface's device path cannot be read.
int GetConnectedPrinters(const CString& model, CString* portName);

// The same check of a device's firmware version as the engine's
// (engine/core/FirmwareVersion.h) against the version TesselApp keeps for
// it, which is none: 0 for an empty version, 4 for any other.
namespace TesselApp {
int CheckVersionScript(const CString& deviceVersion);
}
