// Setting up the spooler's store: monitors, ports, printers, the default
// printer and queued jobs. Each call is one registry write transaction, so a
// failed call leaves nothing behind.
#include <functional>
#include <string>
#include <vector>

#include "registry/registry_store.h"
#include "spool/spool_store.h"
#include "tessel/spooler.h"
#include "win/clock.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace tessel::platform::spooler {

namespace {

using namespace spool;

// Longest name IsKeyName accepts, in characters; a 256-character name is refused before any
// transaction starts.
constexpr size_t kMaxKeyName = 255;

// Runs body as one write transaction of the store and returns its code; the casts between body's
// DWORD and the store's LONG pass each code through unchanged.
DWORD Write(const std::function<DWORD(RegistryDb&)>& body)
{
    return static_cast<DWORD>(
        RegistryStore::Instance().Run(true, [&](RegistryDb& db) { return static_cast<LONG>(body(db)); }));
}

// Deletes the key that find gives, with all below it; missing when there is none.
DWORD DeleteKey(const std::function<int64_t(RegistryDb&)>& find, DWORD missing)
{
    // find runs inside the transaction, so a key found missing returns the caller's code with
    // nothing written.
    return Write([&](RegistryDb& db) -> DWORD {
        int64_t key = find(db);
        if (!key)
            return missing;
        db.DeleteKey(key);
        return ERROR_SUCCESS;
    });
}

// A name that can be one registry key and one element of a printer's port list.
bool IsKeyName(const std::wstring& name)
{
    // Backslash is refused because it separates parts of a registry path. Example: "LPT1:" passes,
    // while "", "a,b" and "a\b" fail.
    return !name.empty() && name.size() <= kMaxKeyName && name.find_first_of(L"\\,") == std::wstring::npos;
}

bool IsPrinterName(const std::wstring& name)
{
    // The length limit applies to the whole name, leading backslashes included, before any
    // splitting.
    if (name.size() > MAX_PRINTER_NAME)
        return false;
    // A name without the two leading backslashes is local and must be one key name.
    if (!IsConnectionName(name))
        return IsKeyName(name);
    // "\\server\printer"
    std::wstring rest = name.substr(2);
    size_t slash = rest.find(L'\\');
    // "\\srv\p" splits into "srv" and "p" and passes; "\\srv" has no second backslash, and
    // "\\srv\a\b" leaves "a\b", which IsKeyName refuses, so both fail.
    return slash != std::wstring::npos && IsKeyName(rest.substr(0, slash)) && IsKeyName(rest.substr(slash + 1));
}

// Writes the value names that ReadPrinter in spool_store reads back; the separator file, StartTime
// and UntilTime are written empty or 0 whatever the Printer holds.
void WritePrinter(RegistryDb& db, int64_t key, const Printer& p)
{
    SetText(db, key, L"Name", p.name);
    SetText(db, key, L"Printer Driver", p.driver);
    SetText(db, key, L"Port", p.port);
    SetText(db, key, L"Share Name", p.shareName);
    SetText(db, key, L"Description", p.comment);
    SetText(db, key, L"Location", p.location);
    SetText(db, key, L"Separator File", L"");
    SetText(db, key, L"Print Processor", p.printProcessor);
    SetText(db, key, L"Datatype", p.datatype);
    SetText(db, key, L"Parameters", p.parameters);
    SetNumber(db, key, L"Attributes", p.attributes);
    SetNumber(db, key, L"Priority", p.priority);
    SetNumber(db, key, L"Default Priority", p.defaultPriority);
    SetNumber(db, key, L"StartTime", 0);
    SetNumber(db, key, L"UntilTime", 0);
    SetNumber(db, key, L"Status", p.status);
}

}  // namespace

// Each monitor is its own AddMonitor transaction, so a failure part way keeps the monitors already
// added; ERROR_ALREADY_EXISTS is passed over so the call can be repeated.
DWORD InstallStandardMonitors()
{
    const Monitor standard[] = {
        {kStandardTcpIpMonitor, L"tcpmon.dll", L"TCPMON.DLL"},
        {kUsbMonitor, L"usbmon.dll", L"USB Print Monitor"},
        {kWsdMonitor, L"WSDMon.dll", L"WSD Port Monitor"},
        {kLocalMonitor, L"localspl.dll", L"Local Port"},
    };
    for (const Monitor& monitor : standard) {
        DWORD rc = AddMonitor(monitor);
        if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS)
            return rc;
    }
    return ERROR_SUCCESS;
}

DWORD AddMonitor(const Monitor& monitor)
{
    // The name is checked before any transaction is opened.
    if (!IsKeyName(monitor.name))
        return ERROR_INVALID_NAME;
    return Write([&](RegistryDb& db) -> DWORD {
        // Creates the Print and Monitors keys on first use.
        int64_t monitors = MonitorsKey(db, true);
        if (db.FindChild(monitors, monitor.name))
            return ERROR_ALREADY_EXISTS;
        int64_t key = db.AddChild(monitors, monitor.name, L"");
        SetText(db, key, L"Driver", monitor.driver);
        // Stored only when given; ListPorts falls back to the monitor's key name when it is
        // missing.
        if (!monitor.portMonitorName.empty())
            SetText(db, key, L"Port Monitor Name", monitor.portMonitorName);
        // An empty Ports subkey, so the monitor lists with no ports until AddPort adds some.
        db.AddChild(key, L"Ports", L"");
        return ERROR_SUCCESS;
    });
}

DWORD DeleteMonitor(const std::wstring& name)
{
    return DeleteKey([&](RegistryDb& db) { return FindMonitor(db, name); }, ERROR_UNKNOWN_PRINT_MONITOR);
}

DWORD AddPort(const Port& port)
{
    if (!IsKeyName(port.name))
        return ERROR_INVALID_NAME;
    return Write([&](RegistryDb& db) -> DWORD {
        // The monitor must already exist; the port goes under its Ports key, which is created if
        // that monitor lacks one.
        int64_t monitor = FindMonitor(db, port.monitor);
        if (!monitor)
            return ERROR_UNKNOWN_PRINT_MONITOR;
        // FindPort searches the ports of every monitor, so a port name can be used only once
        // across all monitors.
        if (FindPort(db, port.name))
            return ERROR_ALREADY_EXISTS;
        int64_t key = db.AddChild(FindKey(db, monitor, {L"Ports"}, true), port.name, L"");
        SetText(db, key, L"Description", port.description);
        SetNumber(db, key, L"Port Type", port.portType);
        // These are written after Description and Port Type, so an entry with one of those names
        // overwrites it.
        for (const auto& [name, text] : port.texts)
            SetText(db, key, name, text);
        for (const auto& [name, number] : port.numbers)
            SetNumber(db, key, name, number);
        return ERROR_SUCCESS;
    });
}

DWORD DeletePort(const std::wstring& name)
{
    return DeleteKey([&](RegistryDb& db) { return FindPort(db, name); }, ERROR_UNKNOWN_PORT);
}

DWORD AddPrinter(const Printer& printer)
{
    // A local name must be one key name; a "\\server\printer" name is checked part by part.
    if (!IsPrinterName(printer.name))
        return ERROR_INVALID_PRINTER_NAME;
    return Write([&](RegistryDb& db) -> DWORD {
        PrinterRecord existing;
        // FindPrinter compares folded names, so a name differing only in case from an existing
        // printer is refused.
        if (FindPrinter(db, printer.name, existing))
            return ERROR_PRINTER_ALREADY_EXISTS;
        bool connection = IsConnectionName(printer.name);
        // Connections live under the current user with backslashes turned into commas, so
        // "\\srv\p" becomes the key ",,srv,p"; local printers are keyed by their own name under
        // the machine's Printers key.
        int64_t parent = connection ? ConnectionsKey(db, true) : PrintersKey(db, true);
        int64_t key = db.AddChild(parent, connection ? ConnectionKeyName(printer.name) : printer.name, L"");
        WritePrinter(db, key, printer);
        return ERROR_SUCCESS;
    });
}

DWORD DeletePrinter(const std::wstring& name)
{
    return Write([&](RegistryDb& db) -> DWORD {
        PrinterRecord printer;
        if (!FindPrinter(db, name, printer))
            return ERROR_INVALID_PRINTER_NAME;
        // Compares folded names, so a default recorded in another spelling is still cleared.
        if (FoldRegistryName(DefaultPrinter(db)) == FoldRegistryName(printer.name))
            db.DeleteValue(DefaultPrinterKey(db), L"Device");
        // Removes the printer's subkeys, such as Jobs and PrinterDriverData, along with it.
        db.DeleteKey(printer.key);
        return ERROR_SUCCESS;
    });
}

DWORD SetDefaultPrinter(const std::wstring& name)
{
    return Write([&](RegistryDb& db) -> DWORD {
        // An empty name clears the default; when the key does not exist yet there is nothing to
        // clear and the call still succeeds.
        if (name.empty()) {
            if (int64_t key = DefaultPrinterKey(db))
                db.DeleteValue(key, L"Device");
            return ERROR_SUCCESS;
        }
        PrinterRecord printer;
        if (!FindPrinter(db, name, printer))
            return ERROR_INVALID_PRINTER_NAME;
        // Stores the printer's stored spelling and port, for example "Office,winspool,LPT1:";
        // DefaultPrinter reads back the text before the first comma.
        SetText(db, DefaultPrinterKey(db, true), L"Device", printer.name + L",winspool," + printer.port);
        return ERROR_SUCCESS;
    });
}

DWORD AddPrintJob(const std::wstring& printer, const Job& job, DWORD* jobId)
{
    if (!jobId)
        return ERROR_INVALID_PARAMETER;
    // Taken before the transaction and stamped on the job as raw SYSTEMTIME bytes.
    SYSTEMTIME now;
    GetSystemTime(&now);
    DWORD id = 0;
    DWORD rc = Write([&](RegistryDb& db) -> DWORD {
        PrinterRecord record;
        if (!FindPrinter(db, printer, record))
            return ERROR_INVALID_PRINTER_NAME;
        int64_t print = PrintKey(db, true);
        // One counter in the Print key serves every printer; a missing value reads as 0 and is
        // treated as 1, so the first job gets id 1 and NextJobId becomes 2. A counter that wraps
        // to 0 restarts at 1.
        id = NumberValue(db, print, L"NextJobId");
        if (id == 0)
            id = 1;
        SetNumber(db, print, L"NextJobId", id + 1);
        // The job's key is its id in decimal under the printer's Jobs key, which is created if
        // missing.
        int64_t key = db.AddChild(FindKey(db, record.key, {L"Jobs"}, true), std::to_wstring(id), L"");
        SetText(db, key, L"Document", job.document);
        SetText(db, key, L"User Name", job.userName);
        SetText(db, key, L"Machine Name", job.machineName);
        SetText(db, key, L"Datatype", job.datatype);
        SetNumber(db, key, L"Status", job.status);
        SetNumber(db, key, L"Priority", job.priority);
        SetNumber(db, key, L"Total Pages", job.totalPages);
        SetNumber(db, key, L"Pages Printed", job.pagesPrinted);
        SetNumber(db, key, L"Size", job.size);
        db.SetValue(key, L"Submitted", REG_BINARY, std::string(reinterpret_cast<const char*>(&now), sizeof now));
        return ERROR_SUCCESS;
    });
    // On failure *jobId is left untouched.
    if (rc == ERROR_SUCCESS)
        *jobId = id;
    return rc;
}

DWORD RemovePrintJob(const std::wstring& printer, DWORD jobId)
{
    return Write([&](RegistryDb& db) -> DWORD {
        PrinterRecord record;
        if (!FindPrinter(db, printer, record))
            return ERROR_INVALID_PRINTER_NAME;
        // The id is looked up as its decimal key name; an unknown id gives
        // ERROR_INVALID_PARAMETER.
        int64_t key = FindKey(db, record.key, {L"Jobs", std::to_wstring(jobId)});
        if (!key)
            return ERROR_INVALID_PARAMETER;
        db.DeleteKey(key);
        return ERROR_SUCCESS;
    });
}

}  // namespace tessel::platform::spooler
