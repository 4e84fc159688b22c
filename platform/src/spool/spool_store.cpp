// Reading and writing the spooler's records in the registry's database.
#include "spool/spool_store.h"

#include <algorithm>
#include <cstring>

#include "win/codepage.h"
#include "win/registry.h"

namespace tessel::platform::spool {

namespace {

bool IsText(DWORD type)
{
    // The three string types; TextValue, StoredData and WideData treat only these as UTF-16 text.
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Every UTF-16LE unit of stored text, terminators included.
std::wstring Units(const std::string& stored)
{
    // Two bytes make one unit, low byte first, and an odd trailing byte is dropped. Example: bytes
    // 41 00 42 00 00 00 give "AB" plus a terminator unit.
    std::wstring units(stored.size() / 2, L'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<unsigned char>(stored[2 * i]) | (static_cast<unsigned char>(stored[2 * i + 1]) << 8);
    return units;
}

// Missing values read as empty text or 0; name, server and connection are left for the caller,
// which knows the key name.
PrinterRecord ReadPrinter(RegistryDb& db, int64_t key)
{
    PrinterRecord r;
    r.key = key;
    r.shareName = TextValue(db, key, L"Share Name");
    r.port = TextValue(db, key, L"Port");
    r.driver = TextValue(db, key, L"Printer Driver");
    r.comment = TextValue(db, key, L"Description");
    r.location = TextValue(db, key, L"Location");
    r.sepFile = TextValue(db, key, L"Separator File");
    r.printProcessor = TextValue(db, key, L"Print Processor");
    r.datatype = TextValue(db, key, L"Datatype");
    r.parameters = TextValue(db, key, L"Parameters");
    r.attributes = NumberValue(db, key, L"Attributes");
    r.priority = NumberValue(db, key, L"Priority");
    r.defaultPriority = NumberValue(db, key, L"Default Priority");
    r.startTime = NumberValue(db, key, L"StartTime");
    r.untilTime = NumberValue(db, key, L"UntilTime");
    r.status = NumberValue(db, key, L"Status");
    int64_t jobs = db.FindChild(key, L"Jobs");
    // The job count is the number of subkeys under Jobs, or 0 when there is no Jobs key.
    r.jobs = jobs ? static_cast<DWORD>(db.ChildCount(jobs)) : 0;
    return r;
}

// ",,server,printer" -> the connection's names; false for another form.
bool SplitConnectionKey(std::wstring_view key, std::wstring& server, std::wstring& printer)
{
    if (key.substr(0, 2) != L",,")
        return false;
    key.remove_prefix(2);
    size_t comma = key.find(L',');
    // Refuses an empty server (",,,p"), a missing printer part (",,srv") and an empty one
    // (",,srv,"). Only the first comma splits, so ",,srv,a,b" gives the printer "\\srv\a,b".
    if (comma == 0 || comma == std::wstring_view::npos || comma + 1 == key.size())
        return false;
    // Rebuilds "\\srv" and "\\srv\p", the forms that callers use to open the printer.
    server = L"\\\\" + std::wstring(key.substr(0, comma));
    printer = server + L"\\" + std::wstring(key.substr(comma + 1));
    return true;
}

}  // namespace

std::string StoredText(std::wstring_view text)
{
    // Appends the two zero bytes of a UTF-16 terminator.
    return WideToUtf16Le(text, false) + std::string(2, '\0');
}

std::wstring TextValue(RegistryDb& db, int64_t key, std::wstring_view name)
{
    RegistryValue value;
    // A missing key, a missing value and a non-text type all give empty text, so an empty value
    // cannot be told from a missing one.
    if (!key || !db.GetValue(key, name, value) || !IsText(value.type))
        return {};
    std::wstring units = Units(value.data);
    // Stops at the first terminator, so a REG_MULTI_SZ value gives only its first string.
    return units.substr(0, units.find(L'\0'));
}

DWORD NumberValue(RegistryDb& db, int64_t key, std::wstring_view name)
{
    RegistryValue value;
    DWORD number = 0;
    // Anything other than a 4-byte REG_DWORD reads as 0.
    if (key && db.GetValue(key, name, value) && value.type == REG_DWORD && value.data.size() == sizeof number)
        memcpy(&number, value.data.data(), sizeof number);
    return number;
}

void SetText(RegistryDb& db, int64_t key, std::wstring_view name, std::wstring_view text)
{
    db.SetValue(key, name, REG_SZ, StoredText(text));
}

void SetNumber(RegistryDb& db, int64_t key, std::wstring_view name, DWORD number)
{
    // Stores the DWORD's in-memory bytes; NumberValue copies them back the same way.
    db.SetValue(key, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number));
}

std::string StoredData(DWORD type, const BYTE* data, DWORD size)
{
    // Non-text types are kept byte for byte.
    if (!IsText(type))
        return std::string(reinterpret_cast<const char*>(data), size);
    // Counts whole WCHAR elements only, so 7 bytes give 3 elements and the seventh byte is
    // dropped. The memcpy is skipped when there are none, so data is never read for a size of 0 or
    // 1.
    std::wstring units(size / sizeof(WCHAR), L'\0');
    if (!units.empty())
        memcpy(units.data(), data, units.size() * sizeof(WCHAR));
    // A terminator is kept only if the caller's data held one; WideData supplies one on the way
    // out.
    return WideToUtf16Le(units, false);
}

std::string WideData(const RegistryValue& value)
{
    if (!IsText(value.type))
        return value.data;
    std::wstring units = Units(value.data);
    // Example: text stored as "AB" with no terminator comes back as "AB" plus a terminator, and
    // empty text comes back as a lone terminator.
    if (units.empty() || units.back() != L'\0')
        units.push_back(L'\0');
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(WCHAR));
}

int64_t FindKey(RegistryDb& db, int64_t root, std::initializer_list<std::wstring_view> path, bool create)
{
    return db.FindPath(root, path, create);
}

int64_t PrintKey(RegistryDb& db, bool create)
{
    // The machine-wide root under which the Printers and Monitors keys hang.
    return FindKey(db, RegistryDb::kLocalMachine, {L"SYSTEM", L"CurrentControlSet", L"Control", L"Print"}, create);
}

int64_t PrintersKey(RegistryDb& db, bool create)
{
    int64_t print = PrintKey(db, create);
    // Without create, a missing Print key gives 0 and the lookup goes no further.
    return print ? FindKey(db, print, {L"Printers"}, create) : 0;
}

int64_t MonitorsKey(RegistryDb& db, bool create)
{
    int64_t print = PrintKey(db, create);
    return print ? FindKey(db, print, {L"Monitors"}, create) : 0;
}

int64_t ConnectionsKey(RegistryDb& db, bool create)
{
    // Connections are kept per user, not under the machine's Print key.
    return FindKey(db, RegistryDb::kCurrentUser, {L"Printers", L"Connections"}, create);
}

int64_t DefaultPrinterKey(RegistryDb& db, bool create)
{
    // The per-user key that holds the Device value naming the default printer.
    return FindKey(db, RegistryDb::kCurrentUser,
                   {L"Software", L"Microsoft", L"Windows NT", L"CurrentVersion", L"Windows"}, create);
}

std::vector<std::wstring> SubkeyNames(RegistryDb& db, int64_t key)
{
    std::vector<std::wstring> names;
    RegistrySubkey subkey;
    // A key of 0 gives an empty list, so callers can pass a lookup that found nothing.
    for (DWORD i = 0; key && db.ChildAt(key, i, subkey); ++i)
        names.push_back(subkey.name);
    return names;
}

bool IsConnectionName(std::wstring_view name)
{
    // Only the two leading backslashes are checked; IsPrinterName in spool_admin checks the rest.
    return name.substr(0, 2) == L"\\\\";
}

std::wstring ConnectionKeyName(std::wstring_view name)
{
    std::wstring key(name);
    // Every backslash becomes a comma, so "\\srv\p" gives ",,srv,p".
    std::replace(key.begin(), key.end(), L'\\', L',');
    return key;
}

bool FindPrinter(RegistryDb& db, std::wstring_view name, PrinterRecord& out)
{
    bool connection = IsConnectionName(name);
    std::wstring keyName = connection ? ConnectionKeyName(name) : std::wstring(name);
    // A local name containing a backslash or a comma cannot be one key name, so it fails before
    // any lookup.
    if (keyName.empty() || (!connection && keyName.find_first_of(L"\\,") != std::wstring::npos))
        return false;
    // Without create, a missing parent gives 0 and SubkeyNames gives an empty list, so the lookup
    // fails.
    int64_t parent = connection ? ConnectionsKey(db) : PrintersKey(db);
    // The stored spelling, not the caller's.
    std::wstring folded = FoldRegistryName(keyName);
    // A linear scan comparing folded names, so "office" finds a key stored as "Office".
    for (const std::wstring& stored : SubkeyNames(db, parent)) {
        if (FoldRegistryName(stored) != folded)
            continue;
        std::wstring server, printer = stored;
        // A connection key that matches but does not split ends the search with false.
        if (connection && !SplitConnectionKey(stored, server, printer))
            return false;
        out = ReadPrinter(db, db.FindChild(parent, stored));
        out.connection = connection;
        // For a connection the name is rebuilt from the stored key, for example "\\srv\p".
        out.name = printer;
        out.server = server;
        return true;
    }
    return false;
}

std::vector<PrinterRecord> ListPrinters(RegistryDb& db, bool local, bool connections)
{
    std::vector<PrinterRecord> printers;
    // Local printers come first, then connections, each in enumeration order.
    if (local) {
        int64_t parent = PrintersKey(db);
        for (const std::wstring& name : SubkeyNames(db, parent)) {
            PrinterRecord r = ReadPrinter(db, db.FindChild(parent, name));
            r.name = name;
            printers.push_back(std::move(r));
        }
    }
    if (connections) {
        int64_t parent = ConnectionsKey(db);
        for (const std::wstring& name : SubkeyNames(db, parent)) {
            std::wstring server, printer;
            // Connection keys not of the ",,server,printer" form are skipped.
            if (!SplitConnectionKey(name, server, printer))
                continue;
            PrinterRecord r = ReadPrinter(db, db.FindChild(parent, name));
            r.connection = true;
            r.name = printer;
            r.server = server;
            printers.push_back(std::move(r));
        }
    }
    return printers;
}

std::vector<JobRecord> ListJobs(RegistryDb& db, int64_t printerKey)
{
    std::vector<JobRecord> jobs;
    int64_t parent = db.FindChild(printerKey, L"Jobs");
    for (const std::wstring& name : SubkeyNames(db, parent)) {
        int64_t key = db.FindChild(parent, name);
        JobRecord job;
        // A key name that is not a number gives id 0.
        job.id = static_cast<DWORD>(wcstoul(name.c_str(), nullptr, 10));
        job.document = TextValue(db, key, L"Document");
        job.userName = TextValue(db, key, L"User Name");
        job.machineName = TextValue(db, key, L"Machine Name");
        job.datatype = TextValue(db, key, L"Datatype");
        job.status = NumberValue(db, key, L"Status");
        job.priority = NumberValue(db, key, L"Priority");
        job.totalPages = NumberValue(db, key, L"Total Pages");
        job.pagesPrinted = NumberValue(db, key, L"Pages Printed");
        job.size = NumberValue(db, key, L"Size");
        RegistryValue submitted;
        // The time is copied only when the value has exactly SYSTEMTIME's size; otherwise
        // submitted stays zeroed.
        if (db.GetValue(key, L"Submitted", submitted) && submitted.data.size() == sizeof job.submitted)
            memcpy(&job.submitted, submitted.data.data(), sizeof job.submitted);
        jobs.push_back(std::move(job));
    }
    // Key names sort as text ("10" before "9"); the queue goes by id.
    std::sort(jobs.begin(), jobs.end(), [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
    return jobs;
}

std::vector<MonitorRecord> ListMonitors(RegistryDb& db)
{
    std::vector<MonitorRecord> monitors;
    // With no Monitors key the list is empty.
    int64_t parent = MonitorsKey(db);
    for (const std::wstring& name : SubkeyNames(db, parent)) {
        int64_t key = db.FindChild(parent, name);
        monitors.push_back(MonitorRecord{key, name, TextValue(db, key, L"Driver")});
    }
    return monitors;
}

std::vector<PortRecord> ListPorts(RegistryDb& db)
{
    std::vector<PortRecord> ports;
    for (const MonitorRecord& monitor : ListMonitors(db)) {
        // The name that ports report is the stored Port Monitor Name, or the monitor's key name
        // when that is empty.
        std::wstring reported = TextValue(db, monitor.key, L"Port Monitor Name");
        if (reported.empty())
            reported = monitor.name;
        int64_t parent = db.FindChild(monitor.key, L"Ports");
        for (const std::wstring& name : SubkeyNames(db, parent)) {
            int64_t key = db.FindChild(parent, name);
            // Ports are listed monitor by monitor, each group in its own enumeration order.
            ports.push_back(PortRecord{key, name, reported, TextValue(db, key, L"Description"),
                                       NumberValue(db, key, L"Port Type")});
        }
    }
    return ports;
}

int64_t FindPort(RegistryDb& db, std::wstring_view name)
{
    // Empty names and names containing a backslash are refused before any lookup.
    if (name.empty() || name.find(L'\\') != std::wstring_view::npos)
        return 0;
    int64_t monitors = MonitorsKey(db);
    for (const std::wstring& monitor : SubkeyNames(db, monitors)) {
        // The first monitor in enumeration order that has a matching port wins.
        int64_t port = FindKey(db, db.FindChild(monitors, monitor), {L"Ports", name});
        if (port)
            return port;
    }
    return 0;
}

int64_t FindMonitor(RegistryDb& db, std::wstring_view name)
{
    if (name.empty() || name.find(L'\\') != std::wstring_view::npos)
        return 0;
    int64_t monitors = MonitorsKey(db);
    // Only a direct child of Monitors can match.
    return monitors ? db.FindChild(monitors, name) : 0;
}

std::wstring DefaultPrinter(RegistryDb& db)
{
    std::wstring device = TextValue(db, DefaultPrinterKey(db), L"Device");
    // Takes the text before the first comma of Device, so "Office,winspool,LPT1:" gives "Office";
    // with no Device value the result is empty.
    return device.substr(0, device.find(L','));
}

}  // namespace tessel::platform::spool
