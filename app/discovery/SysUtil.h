// TesselApp's SysUtil: the maker's printers installed in the print spooler
// as TesselApp's records, and the spooler readers around them. The port and
// printer steps are the engine's (engine/util/PrinterPortSteps.h) with
// TesselApp's address checks; the records are TesselApp's own.
#pragma once

#include <map>
#include <vector>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "engine/util/SpoolerRecords.h"
#include "win/cstring.h"
#include "win/setupapi.h"
#include "win/types.h"
#include "win/winspool.h"

// The IPv4 addresses of this host's name, in order (the list is cleared
// first); S_OK, or E_FAIL when the name does not resolve.
HRESULT GetLocalIPv4Addresses(std::vector<CString>* addresses);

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

    // The spooler, port and folder operations (engine/util/SpoolerRecords.h,
    // shared with the engine's SysUtil). Records come in LocalAlloc memory
    // that the caller frees with LocalFree; results are 0 or kSysUtilFailed
    // unless said.
    // True when the printer's record reads and no job is queued.
    bool IsPrinterIdle(const CString& printerName);
    // The open printer (the caller closes it) when the job is queued there, else null.
    HANDLE OpenPrinterWithJob(const CString& printerName, DWORD jobId);
    // The first local printer whose queue holds the job: its printer name
    // (deviceName), driver name (spareText) and port name (portName).
    DWORD FindPrinterOfJob(AppDeviceInfoRecord* printer, DWORD jobId);
    DWORD GetJobInfo(const CString& printerName, DWORD jobId, JOB_INFO_2W** job);
    // kSysUtilPrinterQueryFailed when the printer's record cannot be sized.
    DWORD GetPrinterJobs(const CString& printerName, JOB_INFO_2W** jobs, DWORD* count);
    DWORD GetPrinterInfo(const CString& printerName, PRINTER_INFO_2W** printer);
    DWORD GetPrinterPortName(const CString& printerName, CString* portName);
    // The record of the port of exactly that name.
    DWORD FindPortInfo(const CString& portName, PORT_INFO_2W** port);
    // 0 USB, 1 standard TCP/IP ("TCPMON.DLL"), 2 any other monitor.
    DWORD GetPortKind(const CString& portName, int* kind);
    // The device path of the present USB printing interface whose port name
    // ("%s%03d" of its base name and number) is exactly portName, in a block
    // the caller frees with free(); the codes of GetUSBInterfaceDetail.
    DWORD GetUSBPortDevicePath(const CString& portName, PSP_DEVICE_INTERFACE_DETAIL_DATA_W* detail);
    // "<application data>\Halvern\ORRIN\IMG_DB", made when missing; " " on failure.
    DWORD GetImageDatabaseFolder(CString* path);
    bool IsFileAtLeast30Bytes(const CString& path);

    // A dotted IPv4 address as it is, a name resolved to its first IPv4
    // address; S_OK, or E_FAIL with the address empty.
    HRESULT GetIPAddressFromName(const CString& name, CString* address);
    // A port name with "IP_" gives itself without every "IP_" (and S_OK);
    // any other is resolved as a host name.
    HRESULT GetPortIPAddress(const CString& portName, CString* address);

    // The firmware version of the printer on that USB port through the
    // device-port library, with the port held for the read: without "Main
    // Firmware Version@" and cut before the first ";"; empty when the
    // library does not load, the port cannot be taken or the printer gives none.
    CString GetFirmwareVersionViaPortLibrary(const CString& portName);
};

using SysUtil = AppSysUtil;
