// TesselApp's record of one printer: the engine's DeviceInfoRecord with the
// wizard's own fields (firmware version, location, the update's status and
// progress, the network login) and without some of the engine's. A plain
// value copied member by member; fields without a fixed meaning are named by
// their place (1 = the first). The rules both deliverables apply to a record
// (engine/util/DeviceRecordRules.h) go by the named fields only.
#pragma once

#include <cstdint>

#include "win/cstring.h"
#include "win/types.h"

// The sixth field of the record: texts and a number the wizard keeps with a
// printer; the fifth and sixth members are the network login.
struct AppLoginRecord {
    CString text1;
    CString text2;
    int32_t number3 = 0;
    CString text4;
    CString userName;
    CString password;  // already Base64 through the engine's Encrypt
};

struct AppDeviceInfoRecord {
    CString serialNumber;
    CString ipAddress;
    CString portName;  // a USB port (USB001), or a network printer's address
    int32_t status = 5;
    CString statusText;     // the device list's status line
    CString statusMessage;  // the status-monitor lookup's message
    CString statusElement;  // the status entry that lookup matched
    CString deviceName;
    CString modelName;
    CString spareText;
    CString text11;
    CString deviceId;
    CString extInfo;
    CString hostName;
    CString firmwareVersion;  // as the printer reports it, "Main Firmware Version@" removed
    CString ipv6Address;
    CString location;           // network printers; "Not Available" for USB ones
    int32_t engineStatus = 28;  // the engine's last status; 27 marks a duplicate left alone
    int32_t number19 = 0;
    int32_t resultShown = 0;  // 1 once the update page shows a final result
    int32_t lastProgress = 1000;
    CString printerName = L"Halvern Printer";
    int32_t connectionKind = 0;  // 1 USB, 0 network
    int32_t number24 = 0;
    int32_t number25 = 0;
    int32_t spareValue1 = 0;
    int32_t number27 = 0;
    int32_t found = 0;
    int32_t spareValue2 = 0;  // 1 for an IPv6 port
    CString text30;
    CString vendorName;
    int32_t spareValue3 = 0;
    uint16_t productId = 0;
    uint16_t vendorId = 0;
    int32_t spareValue4 = 0;  // 1 for a printer of the installed-printer scan
    int32_t spareValue5 = 0;
    CString devicePath;
    int32_t spareValue6 = -1;
    int32_t spareValue7 = -1;
    int32_t spareValue8 = -1;
    int32_t spareValue9 = -1;
    BYTE spareFlag1 = 0;
    int32_t number43 = -1;
    BYTE flag44 = 0;
    int32_t spareValue10 = 0;  // 1 when the address was resolved from a host name
    AppLoginRecord login;
    BYTE rawStatus[8] = {};
};

// The fields CopyDeviceInfo hands on beyond the named ones (DeviceRecordRules.h).
void CopyUnnamedFields(const AppDeviceInfoRecord& from, AppDeviceInfoRecord& to);
