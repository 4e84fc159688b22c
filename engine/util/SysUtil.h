// The printer-side utilities of the engine: print monitors and ports, the
// maker's installed printers, spooler job and port records, USB status and
// device-ID helpers, and the folder for cached images.
#pragma once

#include <map>
#include <vector>

#include "engine/core/DeviceInfoRecord.h"
#include "engine/util/SpoolerRecords.h"
#include "win/cstring.h"
#include "win/types.h"
#include "win/winspool.h"

class SysUtil {
public:
    SysUtil() = default;
    ~SysUtil() = default;

    // 0 with *isUsb = 1 for a USB monitor's port, 1 for a network monitor's
    // port, 0 when no such port is known; the port's monitor goes to *monitor.
    int GetPortMonitorKind(const CString& portName, CString* monitor, int* isUsb);
    // The address of a network port: from the WSD device or the Standard
    // TCP/IP port's host name or address; a host name is resolved.
    void GetPortAddress(const CString& portName, const CString& monitor, CString* address, bool* isIPv6,
                        bool* resolvedByName);
    int ProbePrinterAlert(const CString& printerName);
    // 1 when the printer's driver is the maker's and the record was filled.
    int GetPrinterInfoByName(const CString& printerName, DeviceInfoRecord* record);
    int GetDefaultPrinterInfo(DeviceInfoRecord* record);
    void GetInstalledPrinters(std::vector<DeviceInfoRecord>* printers);
    // USB printers that answer a status request, network printers found on the network.
    void GetInstalledPrintersByConnection(std::vector<DeviceInfoRecord>* usbPrinters,
                                          std::vector<DeviceInfoRecord>* networkPrinters);
    // The "[STATUS]" section of a text file: upper-cased keys without '.', '\'' and ':'.
    bool ReadStatusSection(const CString& path, std::map<CString, CString>* values);

    // Records in a LocalAlloc buffer that the caller frees with LocalFree
    // (SpoolerRecords.h, shared with TesselApp's SysUtil).
    DWORD GetPortInfo(const CString& portName, PORT_INFO_2W** port);
    DWORD GetPrinterInfo2(const CString& printerName, PRINTER_INFO_2W** printer);
    DWORD GetPrinterJobs(const CString& printerName, JOB_INFO_2W** jobs, DWORD* count);
    DWORD GetJobInfo(const CString& printerName, DWORD jobId, JOB_INFO_2W** job);
    // An open printer handle (the caller closes it) when the job is queued there.
    HANDLE OpenPrinterOfJob(const CString& printerName, DWORD jobId);
    DWORD FindPrinterOfJob(DeviceInfoRecord* record, DWORD jobId);
    int IsPrinterIdle(const CString& printerName);
    DWORD GetPrinterPortName(const CString& printerName, CString* portName);
    // 0 USB, 1 Standard TCP/IP, 2 other.
    DWORD GetPortMonitorType(const CString& portName, int* type);
    HRESULT GetPortIPAddress(const CString& portName, CString* address);
    bool IsFileLargeEnough(const CString& path);
    // "<application data>\Halvern\ORRIN\IMG_DB", created when missing; a
    // single blank on failure.
    DWORD GetImageFolder(CString* path);

    // The USB status and device-ID helpers (the object is not used).
    // 4, 3 or 2 by the status reply's highest flag, else 12; closes the handle.
    int CheckUSBPrinterStatus(HANDLE* port);
    bool GetDeviceID(HANDLE port, wchar_t* deviceId, size_t capacity);
    bool GetEXTInfoFromDeviceID(HANDLE* port, CString deviceId, CString* text);
    void GetModelFromDeviceID(CString deviceId, CString* model);
};
