// TesselApp's binding of the maker's device-port library "vordevm.dll"
// (engine/util/PortLibraryT.h): a module handle and table of TesselApp's own,
// whose trace lines are dropped, and the firmware-version read built on it.
#pragma once

#include "engine/util/PortLibraryT.h"
#include "win/cstring.h"

struct AppPortLibraryRules {
    static void Trace(const wchar_t*) {}
};
extern template class PortLibraryT<AppPortLibraryRules>;
using AppPortLibrary = PortLibraryT<AppPortLibraryRules>;

// The room of the version text that ReadFirmwareVersionViaPortLibrary reads.
constexpr int kPortLibraryVersionBytes = 64;

// The printer of TesselApp.ini's "ModelID", else of the name "VNR" (twice, the
// second time followed by the library's port set-up), with the library
// already loaded; the last open's result, 0 when the library is not loaded
// or has no DeviceOpen.
int OpenPortByIniModel();
// Opens the printer of that port name and asks it for its firmware version
// (at most kPortLibraryVersionBytes bytes, and no more than length, into
// buffer, not terminated; their count into *returned), then closes it. 0
// when the printer does not open, when it is one of the maker's whose device
// ID has no "FWV", or when the request gives nothing; else 1.
int ReadFirmwareVersionViaPortLibrary(char* buffer, int length, int* returned, const CString& portName);
