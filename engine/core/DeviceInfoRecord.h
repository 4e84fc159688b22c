// The engine's record of one printer: a plain value copied member by member.
// Fields without a fixed meaning are named by their place (1 = the first)
// and are kept and copied like the others. TesselApp's record holds the
// same named fields in another order; the rules both apply to a record
// (DeviceRecordRules.h) go by those names only.
#pragma once

#include <cstdint>

#include "win/cstring.h"
#include "win/types.h"

struct DeviceInfoRecord {
    CString serialNumber;
    CString ipAddress;   // a network printer's address, the one its search asks
    CString portName;    // a USB printer's port, such as USB001
    CString text4;       // the extension text of a printer the USB device finder identified
    CString statusText;  // the status line of the installed-printer listing
    CString text6;
    CString text7;
    CString deviceName;  // the device list's name, or the spooler's printer name
    CString modelName;
    CString spareText;  // the printer driver's name of an installed printer
    CString deviceId;   // the IEEE-1284 device ID
    CString extInfo;
    CString hostName;  // the host name given instead of an address
    CString text14;    // the short firmware version the USB device finder read
    CString ipv6Address;
    CString text16;
    CString text17;
    CString text18;
    CString text19;
    CString text20;
    CString text21;
    CString text22;
    CString text23;
    CString text24;
    CString text25;
    CString text26;
    CString text27;
    CString text28;
    CString text29;
    CString text30;
    CString text31;
    CString printerName = L"Halvern Printer";  // the name shown, built from the model

    int32_t connectionKind = 0;  // 1 USB, 0 network
    int32_t number34 = 0;
    int32_t number35 = 0;
    int32_t spareValue1 = 0;
    int32_t number37 = 0;
    int32_t found = 0;        // 1 once a search or a device list filled the record
    int32_t spareValue2 = 0;  // 1 for an IPv6 port
    CString usbDevicePath;    // the interface path the USB device finder identified
    CString vendorName;
    int32_t spareValue3 = 0;
    uint16_t productId = 0;
    uint16_t vendorId = 0;
    int32_t status = 5;       // 2, 3, 4 by the printer's status flags; 5 unknown
    int32_t spareValue4 = 0;  // 1 for a record of the installed-printer listing
    int32_t spareValue5 = 0;
    CString devicePath;  // the USB interface path that opens the printer
    int32_t spareValue6 = -1;
    int32_t spareValue7 = -1;
    int32_t spareValue8 = -1;
    int32_t spareValue9 = -1;
    BYTE spareFlag1 = 0;
    int32_t number54 = -1;
    BYTE flag55 = 0;
    int32_t spareValue10 = 0;  // 1 when the address was resolved from a host name
    BYTE rawStatus[8] = {};    // the first 8 bytes of the printer's status answer
};
