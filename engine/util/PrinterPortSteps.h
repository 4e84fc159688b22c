// The spooler steps the engine's SysUtil and TesselApp's share: the kind of
// a port's monitor, the address behind a network port, the printer's
// "SupportAlert" probe and the USB status request. Each side brings its own
// address checks.
#pragma once

#include "win/cstring.h"
#include "win/types.h"

// The port of that name (any case): its monitor's name into *monitor; 0 with
// *isUsb = 1 for "USB Print Monitor" and "Dynamic Print Monitor", 1 for
// "TCPMON.DLL" and "WSD Port Monitor" (any case), 0 when no such port is
// known (another monitor lets the walk go on).
int PortMonitorKindOf(const CString& portName, CString* monitor, int* isUsb);

// How a side tells an address text.
struct AddressChecks {
    bool (*isIPv4)(const wchar_t* text);
    bool (*isIPv6)(const wchar_t* text);
};

// The address of a network port: a WSD port's device address, else the
// Standard TCP/IP port's "HostName" (an address as it is; anything else:
// the port name resolved as a host name, *resolvedByName) or, without a host
// name, its "IPAddress"; a port named like an IPv4 address with neither
// gives its own name.
void NetworkPortAddressOf(const CString& portName, const CString& monitor, const AddressChecks& checks,
                          CString* address, bool* isIPv6, bool* resolvedByName);

// Opens the printer for use and reads its "SupportAlert" value (not kept);
// 1 when the printer opened.
int ReadPrinterSupportAlert(const CString& printerName);

// The USB status request on the port: 4, 3 or 2 by the reply's highest
// flag, else 12. Closes the handle and clears *port.
int UsbStatusOfVendorRequest(HANDLE* port);
