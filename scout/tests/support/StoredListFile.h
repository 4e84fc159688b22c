// Stored device lists as files: written as the library writes them (UTF-16
// with a byte-order mark) and read back with libxml2 from disk.
#pragma once

#include <string>

#include "scout/service/PrinterInfo.h"
#include "support/ScoutDlgHost.h"

namespace scout_test {

// The devices as entries of devicename, ipaddress, macaddress,
// systemdescription, iotype, devicepath, port, modelname, location,
// productname and mode; a selecteddevice entry repeats the device whose
// ipaddress is `selected`. The folder is made.
void WriteStoredList(const std::string& path, const PrinterInfoList& devices, const std::wstring& selected = L"");
// The same with `selected` as the selecteddevice entry, as a host may have
// stored it (for example without its MAC address).
void WriteStoredList(const std::string& path, const PrinterInfoList& devices, const PrinterInfo& selected);

// The file as libxml2 reads it; it must begin with the UTF-16 byte-order mark.
DeviceListDocument ReadStoredList(const std::string& path);

}  // namespace scout_test
