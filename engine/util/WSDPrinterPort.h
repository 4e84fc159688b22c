// The network address behind a WSD printer port: the port monitor names the
// device, and the device's registry entry holds its location URL.
#pragma once

#include "win/cstring.h"

class WSDPrinterPort {
public:
    WSDPrinterPort() = default;
    virtual ~WSDPrinterPort() = default;

    // The spooler lists a port of exactly that name served by "WSD Port Monitor".
    int IsWSDPort(const CString& portName);
    // Asks the port monitor for the port's "DeviceID" and "PnPXID" and looks
    // the device's host up (IPv6 hosts in brackets).
    int GetXcvData(const CString& portName, CString* host);
    // The host of the "LocationInformation" URL of the device's entry whose
    // name contains the PnP-X id.
    int QueryRegistryWsdIP(const CString& deviceId, const CString& pnpxId, CString* host);
    // The address of a WSD port (brackets removed).
    int GetWsdIP(const CString& portName, CString* address);
    // The address behind a printer's WSD port.
    int GetWSDPort(const CString& printerName, CString* address);
};
