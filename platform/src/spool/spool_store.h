// The spooler's records as they stand in the registry's database (the layout
// is told in win/winspool.h). Every function runs inside one registry
// transaction (RegistryStore::Run) and works on its RegistryDb.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_store.h"
#include "win/types.h"

namespace tessel::platform::spool {

struct PrinterRecord {
    int64_t key = 0;
    bool connection = false;
    std::wstring name;    // as the caller names it: "X" or "\\server\X"
    std::wstring server;  // "\\server" for a connection
    std::wstring shareName, port, driver, comment, location, sepFile, printProcessor, datatype, parameters;
    DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0;
    DWORD jobs = 0;
};

struct PortRecord {
    int64_t key = 0;
    std::wstring name;
    std::wstring monitorName;  // as its ports report it
    std::wstring description;
    DWORD portType = 0;
};

struct MonitorRecord {
    int64_t key = 0;
    std::wstring name;
    std::wstring driver;
};

struct JobRecord {
    DWORD id = 0;
    std::wstring document, userName, machineName, datatype;
    DWORD status = 0, priority = 0, totalPages = 0, pagesPrinted = 0, size = 0;
    SYSTEMTIME submitted{};
};

// Values of a key. Text is kept as UTF-16LE with its terminator, as the
// registry's wide calls store it.
std::string StoredText(std::wstring_view text);
std::wstring TextValue(RegistryDb& db, int64_t key, std::wstring_view name);
DWORD NumberValue(RegistryDb& db, int64_t key, std::wstring_view name);
void SetText(RegistryDb& db, int64_t key, std::wstring_view name, std::wstring_view text);
void SetNumber(RegistryDb& db, int64_t key, std::wstring_view name, DWORD number);

// Value data as the wide calls pass it in and get it back: text types in
// WCHAR elements (a partial trailing element is dropped; the answer always
// ends in a terminator), other types as raw bytes.
std::string StoredData(DWORD type, const BYTE* data, DWORD size);
std::string WideData(const RegistryValue& value);

// The key below root along path; with create, missing keys are made. 0 when missing.
int64_t FindKey(RegistryDb& db, int64_t root, std::initializer_list<std::wstring_view> path, bool create = false);
int64_t PrintKey(RegistryDb& db, bool create = false);
int64_t PrintersKey(RegistryDb& db, bool create = false);
int64_t MonitorsKey(RegistryDb& db, bool create = false);
int64_t ConnectionsKey(RegistryDb& db, bool create = false);
int64_t DefaultPrinterKey(RegistryDb& db, bool create = false);
// The subkeys' names in enumeration order.
std::vector<std::wstring> SubkeyNames(RegistryDb& db, int64_t key);

// "\\server\printer" <-> ",,server,printer"; false for a name of another form.
bool IsConnectionName(std::wstring_view name);
std::wstring ConnectionKeyName(std::wstring_view name);

// A printer by the name it is opened with (local or connection); false when missing.
bool FindPrinter(RegistryDb& db, std::wstring_view name, PrinterRecord& out);
std::vector<PrinterRecord> ListPrinters(RegistryDb& db, bool local, bool connections);
std::vector<JobRecord> ListJobs(RegistryDb& db, int64_t printerKey);

std::vector<MonitorRecord> ListMonitors(RegistryDb& db);
std::vector<PortRecord> ListPorts(RegistryDb& db);
// A port of any monitor; 0 when missing.
int64_t FindPort(RegistryDb& db, std::wstring_view name);
int64_t FindMonitor(RegistryDb& db, std::wstring_view name);

// The default printer's name; empty when none is set.
std::wstring DefaultPrinter(RegistryDb& db);

}  // namespace tessel::platform::spool
