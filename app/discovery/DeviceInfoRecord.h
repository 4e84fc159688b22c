// TesselApp's record of one printer: a plain value copied member by member.
// The engine keeps a longer record with the same named fields in another
// order; fields without a fixed meaning are named by their place (1 = the
// first) and are kept and copied like the others.
#pragma once

#include <cstdint>

#include "win/cstring.h"
#include "win/types.h"

// The record's sub-record (field 46): two texts, a number and three texts;
// the fifth and sixth members hold a network printer's web login.
struct DeviceLoginRecord {
    CString text1;
    CString text2;
    int32_t number3 = 0;
    CString text4;
    CString userName;
    CString password;  // already encoded with the engine's Encrypt
};

struct DeviceInfoRecord {
    CString serialNumber;
    CString ipAddress;  // a network printer's address
    CString portName;   // a USB printer's port, such as USB001
    int32_t status = 5;
    CString statusText;     // the status line of the device list
    CString statusMessage;  // the status-monitor lookup's message
    CString statusElement;  // the status entry the lookup matched
    CString deviceName;
    CString modelName;
    CString spareText;  // the printer driver's name of an installed printer
    CString text11;
    CString deviceId;  // the IEEE-1284 device ID
    CString extInfo;
    CString hostName;         // the host name given instead of an address
    CString firmwareVersion;  // as the device list shows it
    CString ipv6Address;
    CString location;
    int32_t engineStatus = 28;  // the engine's last status of the update; 27: a duplicate left out
    int32_t number19 = 0;
    int32_t resultShown = 0;     // 1 once the update page shows a final result
    int32_t lastProgress = 1000;  // the progress percentage last drawn
    CString printerName = L"Halvern Printer";
    int32_t connectionKind = 0;  // 1 USB, 0 network
    int32_t number24 = 0;
    int32_t number25 = 0;
    int32_t spareValue1 = 0;
    int32_t number27 = 0;
    int32_t found = 0;        // 1 once a search or a device list filled the record
    int32_t spareValue2 = 0;  // 1 for an IPv6 port
    CString text30;
    CString vendorName;
    int32_t spareValue3 = 0;
    uint16_t productId = 0;
    uint16_t vendorId = 0;
    int32_t spareValue4 = 0;  // 1 for a record of the installed-printer scan
    int32_t spareValue5 = 0;
    CString devicePath;  // the USB interface path that opens the printer
    int32_t spareValue6 = -1;
    int32_t spareValue7 = -1;
    int32_t spareValue8 = -1;
    int32_t spareValue9 = -1;
    BYTE spareFlag1 = 0;
    int32_t number43 = -1;
    BYTE flag44 = 0;
    int32_t spareValue10 = 0;  // 1 when the address was resolved from a host name
    DeviceLoginRecord login;
    BYTE rawStatus[8] = {};  // the first 8 bytes of the printer's status answer
};
