// The spooler's records of printers, jobs and ports, the kind of a port's
// monitor and the folder of cached images: the one implementation behind the
// engine's SysUtil and TesselApp's, which give them their own names. Records
// come in LocalAlloc memory that the caller frees with LocalFree.
#pragma once

#include "win/cstring.h"
#include "win/types.h"
#include "win/winspool.h"

// Results of the record functions: 0 for success.
constexpr DWORD kSysUtilFailed = 0x8000065B;
constexpr DWORD kSysUtilPrinterQueryFailed = 0x8003007A;

// The level 2 record of the port of exactly that name, copied to the start of
// the spooler's list (its texts stay in the same block).
DWORD SpoolerPortRecord(const CString& portName, PORT_INFO_2W** port);
// kSysUtilPrinterQueryFailed when the printer's record cannot be sized.
DWORD SpoolerPrinterRecord(const CString& printerName, PRINTER_INFO_2W** printer);
// The level 2 records of the printer's queued jobs.
DWORD SpoolerJobRecords(const CString& printerName, JOB_INFO_2W** jobs, DWORD* count);
DWORD SpoolerJobRecord(const CString& printerName, DWORD jobId, JOB_INFO_2W** job);
// An open printer handle (the caller closes it) when the job is queued there, else null.
HANDLE SpoolerOpenPrinterWithJob(const CString& printerName, DWORD jobId);
// The first local printer whose queue holds the job: its printer, driver and port names.
DWORD SpoolerFindPrinterOfJob(DWORD jobId, CString* printerName, CString* driverName, CString* portName);
// True when the printer's record reads and no job is queued.
bool SpoolerIsPrinterIdle(const CString& printerName);
DWORD SpoolerPrinterPortName(const CString& printerName, CString* portName);
// By the port's monitor: 0 USB (a name with "USB", or "Dynamic Print
// Monitor"), 1 "TCPMON.DLL" (exactly), 2 any other.
DWORD SpoolerPortKind(const CString& portName, int* kind);
// A port name with "IP_" gives itself without every "IP_" (and S_OK); any
// other is resolved as a host name (GetIPAddressFromName).
HRESULT SpoolerPortIPAddress(const CString& portName, CString* address);
// "<application data>\Halvern\ORRIN\IMG_DB", created with its parents when
// missing; a single blank and kSysUtilFailed when it cannot be made.
DWORD ImageDatabaseFolder(CString* path);
