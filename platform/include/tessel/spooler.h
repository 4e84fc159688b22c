// Setting up the print spooler's store (win/winspool.h) for tests and set-up
// tools: monitors, ports, printers and jobs. Results are Windows error numbers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/winspool.h"

namespace tessel::platform::spooler {

// The monitors of the original that the system knows by name, with the names
// their ports report.
inline constexpr const wchar_t* kStandardTcpIpMonitor = L"Standard TCP/IP Port";  // ports report "TCPMON.DLL"
inline constexpr const wchar_t* kUsbMonitor = L"USB Monitor";                     // "USB Print Monitor"
inline constexpr const wchar_t* kWsdMonitor = L"WSD Port";                        // "WSD Port Monitor"
inline constexpr const wchar_t* kLocalMonitor = L"Local Port";                    // "Local Port"

struct Monitor {
    Monitor(std::wstring name, std::wstring driver, std::wstring portMonitorName = {})
        : name(std::move(name)), driver(std::move(driver)), portMonitorName(std::move(portMonitorName))
    {
    }
    std::wstring name;             // the key name
    std::wstring driver;           // "Driver"
    std::wstring portMonitorName;  // reported by its ports; empty: the key name
};

struct Port {
    Port(std::wstring name, std::wstring monitor, std::wstring description = {},
         DWORD portType = PORT_TYPE_WRITE | PORT_TYPE_READ)
        : name(std::move(name)), monitor(std::move(monitor)), description(std::move(description)), portType(portType)
    {
    }
    std::wstring name;
    std::wstring monitor;  // the monitor's key name
    std::wstring description;
    DWORD portType;
    std::vector<std::pair<std::wstring, std::wstring>> texts;  // REG_SZ values of the port key
    std::vector<std::pair<std::wstring, DWORD>> numbers;       // REG_DWORD values
};

struct Printer {
    Printer(std::wstring name, std::wstring driver, std::wstring port = {})
        : name(std::move(name)), driver(std::move(driver)), port(std::move(port))
    {
    }
    std::wstring name;  // "\\server\printer" makes a printer connection
    std::wstring driver;
    std::wstring port;  // not checked: a printer may name a port that is gone
    std::wstring shareName;
    std::wstring comment;
    std::wstring location;
    std::wstring printProcessor = L"winprint";
    std::wstring datatype = L"RAW";
    std::wstring parameters;
    DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
    DWORD priority = 1;
    DWORD defaultPriority = 0;
    DWORD status = 0;
};

struct Job {
    explicit Job(std::wstring document = {}, std::wstring userName = {})
        : document(std::move(document)), userName(std::move(userName))
    {
    }
    std::wstring document;
    std::wstring userName;
    std::wstring machineName;
    std::wstring datatype = L"RAW";
    DWORD status = 0;
    DWORD priority = 1;
    DWORD totalPages = 0;
    DWORD pagesPrinted = 0;
    DWORD size = 0;
};

// Adds the four monitors above (existing ones are kept).
PLATFORM_API DWORD InstallStandardMonitors();
// ERROR_ALREADY_EXISTS when the monitor exists.
PLATFORM_API DWORD AddMonitor(const Monitor& monitor);
// Removes the monitor with its ports; ERROR_UNKNOWN_PRINT_MONITOR when missing.
PLATFORM_API DWORD DeleteMonitor(const std::wstring& name);
// ERROR_UNKNOWN_PRINT_MONITOR without the monitor, ERROR_ALREADY_EXISTS when a
// port of that name exists under any monitor, ERROR_INVALID_NAME for an empty
// name or one with '\' or ','.
PLATFORM_API DWORD AddPort(const Port& port);
// ERROR_UNKNOWN_PORT when missing.
PLATFORM_API DWORD DeletePort(const std::wstring& name);
// ERROR_PRINTER_ALREADY_EXISTS, or ERROR_INVALID_PRINTER_NAME for an empty or
// too long name, or one with ',' or with '\' other than the connection form.
PLATFORM_API DWORD AddPrinter(const Printer& printer);
// Removes the printer with its data and jobs, and the default when it was
// this printer. ERROR_INVALID_PRINTER_NAME when missing.
PLATFORM_API DWORD DeletePrinter(const std::wstring& name);
// Empty clears the default. ERROR_INVALID_PRINTER_NAME for a printer that
// does not exist.
PLATFORM_API DWORD SetDefaultPrinter(const std::wstring& name);
// Queues a job; its id (unique in the store, from 1) goes to *jobId.
PLATFORM_API DWORD AddPrintJob(const std::wstring& printer, const Job& job, DWORD* jobId);
// ERROR_INVALID_PARAMETER when the printer has no such job.
PLATFORM_API DWORD RemovePrintJob(const std::wstring& printer, DWORD jobId);

}  // namespace tessel::platform::spooler
