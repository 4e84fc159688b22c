// TesselApp's SysUtil: the maker's printers installed in the print spooler
// as TesselApp's records, and the spooler readers around them. The port and
// printer steps are the engine's (engine/util/PrinterPortSteps.h) with
// TesselApp's address checks; the records are TesselApp's own.
#pragma once

#include <map>
#include <vector>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "win/cstring.h"
#include "win/types.h"

class AppSysUtil {
public:
    AppSysUtil() = default;
    ~AppSysUtil() = default;

    // The first step of every printer search: each local printer whose
    // driver carries the maker's name ("Halvern", "HALVERN" or "halvern"),
    // by its port's monitor: a USB printer that opens and reports a firmware
    // version goes to *usb; a network printer found at its port's address
    // (status, extension text and firmware version read) goes to *network;
    // others are dropped. Both lists are appended to.
    void CollectInstalledPrinters(std::vector<AppDeviceInfoRecord>* usb, std::vector<AppDeviceInfoRecord>* network);

    // 1 for a network port ("TCPMON.DLL", "WSD Port Monitor"); 0 with
    // *isUsb = 1 for a USB port; 0 for an unknown port or monitor.
    int GetPortMonitor(const CString& portName, CString* monitor, int* isUsb);
    // The address of a network port (PrinterPortSteps.h).
    void GetNetworkPortAddress(CString* address, const CString& monitor, const CString& portName, int* isIPv6,
                               int* resolvedFromName);

    // Nothing in TesselApp calls these.
    // The maker's installed printers from the spooler's records alone, one
    // per port or address (PrinterListFilter), into *printers.
    void ListInstalledPrinters(std::vector<AppDeviceInfoRecord>* printers);
    // The default printer's record; 0 when there is none or it is not the maker's.
    int GetDefaultPrinterRecord(AppDeviceInfoRecord* record);
    // 1 when the printer of that name is the maker's; its record then filled.
    int GetInstalledPrinterRecord(const CString& printerName, AppDeviceInfoRecord* record);
    // 1 when the printer opened; its "SupportAlert" value is read, not kept.
    int ReadSupportAlert(const CString& printerName, AppDeviceInfoRecord* record);
    // 4, 3 or 2 by the USB status reply's highest flag, else 12; closes the port.
    int ReadUSBStatusByVendorRequest(HANDLE port);
    // The "[STATUS]" section of the language file (any case) by upper-cased
    // keys without '.', '\'' and ':'; false when the file does not open.
    bool LoadStatusTexts(std::map<CString, CString>* texts);
};

using SysUtil = AppSysUtil;
