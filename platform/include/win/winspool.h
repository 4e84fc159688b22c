// The print spooler: printers, their print jobs and printer data, ports, port
// monitors and the default printer, read through the calls of the original
// platform's spooler.
//
// Store. Everything lives in the registry (win/registry.h), where the
// original keeps it too, so code that reads those keys directly sees the same
// printers and ports:
//   HKLM\SYSTEM\CurrentControlSet\Control\Print
//       "NextJobId" (ours, REG_DWORD): the id the next queued job gets.
//   ...\Print\Printers\<printer>
//       "Name", "Printer Driver", "Port", "Share Name", "Description" (the
//       comment), "Location", "Separator File", "Print Processor",
//       "Datatype", "Parameters" (REG_SZ); "Attributes", "Priority",
//       "Default Priority", "StartTime", "UntilTime", "Status" (REG_DWORD);
//       subkey "PrinterDriverData" holds the printer data (Get/SetPrinterDataW);
//       subkey "Jobs\<id>" holds a queued job (ours: the original spools to
//       files): "Document", "User Name", "Machine Name", "Datatype" (REG_SZ),
//       "Status", "Priority", "Total Pages", "Pages Printed", "Size"
//       (REG_DWORD), "Submitted" (REG_BINARY, a SYSTEMTIME in UTC).
//   ...\Print\Monitors\<monitor>
//       "Driver" (REG_SZ, the monitor's library); "Port Monitor Name" (ours,
//       REG_SZ: the monitor name that its ports report in PORT_INFO_2, as the
//       original's monitors report their own; the key name when missing).
//   ...\Monitors\<monitor>\Ports\<port>
//       "Description" (REG_SZ), "Port Type" (REG_DWORD, PORT_TYPE_*), and any
//       values of the monitor's own, such as "HostName", "IPAddress" and
//       "SNMP Community" of a Standard TCP/IP port, or "DeviceID" and "PnPXID"
//       of a WSD port (answered through XcvDataW).
//   HKCU\Printers\Connections\,,<server>,<printer>
//       a printer connection "\\<server>\<printer>", with the values of a
//       printer (no server is asked: the connection carries its own record).
//   HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows "Device"
//       the default printer, "<name>,winspool,<port>".
// Each call reads the store afresh in one registry transaction, so several
// processes may share it. Printer, port and monitor names compare without
// regard to case, as registry key names do.
//
// Sizes. Structures are this platform's: pointers are 8 bytes and WCHAR is 4
// bytes (one UTF-16 code unit in each), so every size a call reports differs
// from the original's. Callers size buffers only from what a call reports
// (the two-call pattern: a first call without a buffer fails with
// ERROR_INSUFFICIENT_BUFFER and *pcbNeeded; the second gets that many bytes).
// The structures come first in the caller's buffer, the texts they point to
// after them, inside the same buffer. Printer data and XcvDataW text is
// counted in bytes of this WCHAR, as the registry counts it.
//
// Errors go to the thread's last error: ERROR_INVALID_PRINTER_NAME for a
// printer (or Xcv port/monitor) that does not exist, ERROR_INVALID_HANDLE for
// a stale handle or one of the wrong kind, ERROR_INVALID_LEVEL for a level
// that the call does not give, ERROR_INVALID_PARAMETER for a missing pointer.
// Access rights asked for in PRINTER_DEFAULTS are accepted and not enforced.
#pragma once

#include "win/error.h"
#include "win/types.h"

typedef DWORD ACCESS_MASK;
typedef PVOID PSECURITY_DESCRIPTOR;
// The device mode belongs to the drawing layer; the spooler hands out none
// and only passes the pointer along.
struct _devicemodeW;
typedef struct _devicemodeW DEVMODEW, *PDEVMODEW, *LPDEVMODEW;

// EnumPrintersW flags.
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_FAVORITE 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040
#define PRINTER_ENUM_EXPAND 0x00004000
#define PRINTER_ENUM_CONTAINER 0x00008000
#define PRINTER_ENUM_ICON8 0x00800000

// Printer attributes.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400

// Printer status.
#define PRINTER_STATUS_PAUSED 0x00000001
#define PRINTER_STATUS_ERROR 0x00000002
#define PRINTER_STATUS_PENDING_DELETION 0x00000004
#define PRINTER_STATUS_PAPER_JAM 0x00000008
#define PRINTER_STATUS_PAPER_OUT 0x00000010
#define PRINTER_STATUS_OFFLINE 0x00000080
#define PRINTER_STATUS_BUSY 0x00000200
#define PRINTER_STATUS_PRINTING 0x00000400

// Access rights.
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define SERVER_ALL_ACCESS 0x000F0003
#define PRINTER_ALL_ACCESS 0x000F000C

// Port types (PORT_INFO_2.fPortType).
#define PORT_TYPE_WRITE 0x0001
#define PORT_TYPE_READ 0x0002
#define PORT_TYPE_REDIRECTED 0x0004
#define PORT_TYPE_NET_ATTACHED 0x0008

// Job status.
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080

// The longest printer name, in characters.
#define MAX_PRINTER_NAME 220

typedef struct _PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

typedef struct _PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;  // "<name>,<driver>,<location>"
    LPWSTR pName;
    LPWSTR pComment;
} PRINTER_INFO_1W, *PPRINTER_INFO_1W, *LPPRINTER_INFO_1W;

typedef struct _PRINTER_INFO_2W {
    LPWSTR pServerName;  // null for a local printer
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;  // always null
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;  // always null
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

typedef struct _PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W, *LPPRINTER_INFO_4W;

typedef struct _PORT_INFO_1W {
    LPWSTR pName;
} PORT_INFO_1W, *PPORT_INFO_1W, *LPPORT_INFO_1W;

typedef struct _PORT_INFO_2W {
    LPWSTR pPortName;
    LPWSTR pMonitorName;
    LPWSTR pDescription;
    DWORD fPortType;
    DWORD Reserved;
} PORT_INFO_2W, *PPORT_INFO_2W, *LPPORT_INFO_2W;

typedef struct _MONITOR_INFO_1W {
    LPWSTR pName;
} MONITOR_INFO_1W, *PMONITOR_INFO_1W, *LPMONITOR_INFO_1W;

typedef struct _MONITOR_INFO_2W {
    LPWSTR pName;
    LPWSTR pEnvironment;  // empty: the store keeps no environments
    LPWSTR pDLLName;
} MONITOR_INFO_2W, *PMONITOR_INFO_2W, *LPMONITOR_INFO_2W;

typedef struct _JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;  // null: the status is in Status
    DWORD Status;
    DWORD Priority;
    DWORD Position;  // 1 for the first job in the queue
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

typedef struct _JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    LPDEVMODEW pDevMode;  // always null
    LPWSTR pStatus;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;  // always null
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
} JOB_INFO_2W, *PJOB_INFO_2W, *LPJOB_INFO_2W;

// Opens a printer by name, a printer connection ("\\server\printer"), the
// local server (null or empty name), or a port monitor's configuration
// channel: ",XcvPort <port>" for a port, ",XcvMonitor <monitor>" for a
// monitor (only XcvDataW and ClosePrinter take those). pDefault may be null.
PLATFORM_API BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
PLATFORM_API BOOL ClosePrinter(HANDLE hPrinter);

// Levels 1, 2 and 4. Flags: PRINTER_ENUM_LOCAL (also PRINTER_ENUM_NAME with
// no name) lists the local printers, PRINTER_ENUM_CONNECTIONS the printer
// connections, PRINTER_ENUM_SHARED keeps the shared ones; the network is never
// browsed (PRINTER_ENUM_REMOTE, PRINTER_ENUM_NETWORK list nothing). Name must
// be null or empty (this machine), else ERROR_INVALID_NAME. Local printers
// come first, each list in the order of the registry's key enumeration.
PLATFORM_API BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned);
// Levels 1, 2 and 4 of a printer handle.
PLATFORM_API BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);

// Printer data: results, not the last error. ERROR_FILE_NOT_FOUND for a
// missing value, ERROR_MORE_DATA (with *pcbNeeded) for a buffer too small.
PLATFORM_API DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                   LPDWORD pcbNeeded);
PLATFORM_API DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);

// The printer's queue, ordered by job id. EnumJobsW returns up to NoJobs jobs
// from the zero-based position FirstJob; levels 1 and 2. GetJobW answers
// ERROR_INVALID_PARAMETER for a job that is not in the printer's queue.
PLATFORM_API BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                            LPDWORD pcbNeeded, LPDWORD pcReturned);
PLATFORM_API BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);

// Levels 1 and 2; pName null or empty (this machine). Ports are listed by
// monitor, in the order of the registry's key enumeration.
PLATFORM_API BOOL EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned);
// Levels 1 and 2; pName null or empty.
PLATFORM_API BOOL EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded,
                                LPDWORD pcReturned);

// Asks the port monitor behind an Xcv handle. A port answers pszDataName with
// the value of that name in its port key, a monitor with the value in its
// monitor key: text as wide text with its terminator, a number as its 4
// bytes, other data as stored. The call returns TRUE once the monitor was
// asked; the monitor's answer is *pdwStatus: ERROR_SUCCESS, ERROR_INSUFFICIENT_BUFFER
// (with *pcbOutputNeeded), or ERROR_NOT_SUPPORTED for a name it has no value
// of. The input data is not used. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not an Xcv handle, or whose port or monitor went away.
PLATFORM_API BOOL XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                           DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);

// The default printer's name. *pcchBuffer is in characters with the
// terminator, in and out. ERROR_INSUFFICIENT_BUFFER (with the size needed) for
// a buffer too small or null, ERROR_FILE_NOT_FOUND when there is no default.
PLATFORM_API BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer);

// The spooler library's default-printer query that the original exports by
// ordinal only (ordinal 203) and the system imports by that number. It
// behaves as GetDefaultPrinterW. C linkage, so that a by-ordinal lookup can
// be mapped onto this name.
#define SPOOLER_ORDINAL_DEFAULT_PRINTER_QUERY 203
typedef BOOL (*PFN_SPOOLER_DEFAULT_PRINTER_QUERY)(LPWSTR pszBuffer, LPDWORD pcchBuffer);
extern "C" PLATFORM_API BOOL SpoolerDefaultPrinterQueryW(LPWSTR pszBuffer, LPDWORD pcchBuffer);
