// The engine's record of one printer. Fields the engine utilities do not
// know by meaning are named by their position (textN, numberN).
#pragma once

#include <cstdint>
#include <string>

#include "win/cstring.h"
#include "win/types.h"

struct DeviceInfoRecord {
    CString serialNumber;     // text 0
    CString ipAddress;        // text 1
    CString portName;         // text 2: for a USB printer the port, such as USB001
    CString text3;
    CString statusText;       // text 4
    CString text5;
    CString text6;
    CString printerName;      // text 7: the spooler's printer name
    CString modelName;        // text 8
    CString driverName;       // text 9
    CString deviceId;         // text 10: the IEEE-1284 device ID
    CString extInfo;          // text 11
    CString networkPortName;  // text 12
    CString text13;
    CString ipv6Address;      // text 14: without its zone
    CString text15;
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
    CString displayName = L"Halvern Printer";  // text 31

    int32_t isUsb = 0;  // number 0
    int32_t number1 = 0;
    int32_t number2 = 0;
    int32_t number3 = 0;
    int32_t number4 = 0;
    int32_t isFound = 0;  // number 5
    int32_t isIPv6 = 0;   // number 6

    CString usbDevicePath;
    CString vendorName;
    int32_t number7 = 0;
    uint16_t productId = 0;
    uint16_t vendorId = 0;
    int32_t status = 5;
    int32_t isInstalled = 0;  // number 8: filled from an installed spooler printer
    int32_t number9 = 0;
    std::string usbDevicePathA;
    int32_t number10 = -1;
    int32_t number11 = -1;
    int32_t number12 = -1;
    int32_t number13 = -1;
    bool number14 = false;
    int32_t number15 = -1;
    bool number16 = false;
    int32_t resolvedByName = 0;  // number 17: the address came from resolving the port name
    BYTE statusBytes[8] = {};
};
