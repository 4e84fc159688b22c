// The spooler calls: handles, levels and the packing of their records into
// the caller's buffer. The records themselves come from spool_store.
#include "win/winspool.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "registry/registry_store.h"
#include "spool/spool_store.h"
#include "tessel/handle.h"
#include "win/handle.h"
#include "win/registry.h"

namespace tessel::platform {

namespace {

using namespace spool;

// Kind is fixed when the handle is opened and decides which calls accept the handle; a Server
// handle carries an empty name.
class SpoolerHandle : public KernelObject {
public:
    enum class Kind { Server, Printer, XcvPort, XcvMonitor };
    SpoolerHandle(Kind kind, std::wstring name) : kind(kind), name(std::move(name)) {}
    const Kind kind;
    // For printers this is the stored spelling that FindPrinter returned; for the Xcv kinds it is
    // the text after the prefix, as the caller gave it.
    const std::wstring name;  // printer, port or monitor
};

// OpenPrinterW reads ",XcvPort LPT1:" as an Xcv handle on port "LPT1:"; the trailing space belongs
// to the prefix.
constexpr std::wstring_view kXcvPort = L",XcvPort ";
constexpr std::wstring_view kXcvMonitor = L",XcvMonitor ";

// Runs body as one read of the store; false with the last error set when
// body or the database fails.
bool Read(const std::function<DWORD(RegistryDb&)>& body)
{
    // Run is passed false here, where the writing calls pass true; a nonzero code from body
    // becomes the last error.
    LONG rc = RegistryStore::Instance().Run(false, [&](RegistryDb& db) { return static_cast<LONG>(body(db)); });
    if (rc != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(rc));
        return false;
    }
    return true;
}

std::shared_ptr<SpoolerHandle> Lookup(HANDLE handle, SpoolerHandle::Kind kind)
{
    std::shared_ptr<SpoolerHandle> object = LookupHandleAs<SpoolerHandle>(handle);
    // A SpoolerHandle of another kind gives ERROR_INVALID_HANDLE; a handle that is no
    // SpoolerHandle at all gives null without setting an error here.
    if (object && object->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

// The common arguments of the Enum calls: this machine, one of the levels
// given, the two counts cleared.
bool CheckEnum(LPCWSTR name, DWORD level, std::initializer_list<DWORD> levels, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    // Both counts must exist because they are written before any other check.
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *pcbNeeded = 0;
    *pcReturned = 0;
    // The counts are cleared before the name and level checks, so a refused call still reports
    // zero. Any non-empty server name is refused, so only the local store is served.
    if (name && *name) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // The level must be one of those the caller lists, for example {1, 2} for ports and monitors.
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) {
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
    return true;
}

// Copies texts into the caller's buffer behind the records, or only counts
// their bytes when there is no buffer yet.
class TextSink {
public:
    TextSink(LPBYTE buffer, size_t start) : buffer_(buffer), at_(start) {}
    // Each text takes its length plus a terminator in WCHARs, so "abc" takes 8 bytes. Without a
    // buffer it returns null but still advances, so the counting pass and the copying pass place
    // every text at the same offset.
    LPWSTR operator()(const std::wstring& text)
    {
        size_t bytes = (text.size() + 1) * sizeof(WCHAR);
        LPWSTR placed = nullptr;
        if (buffer_) {
            placed = reinterpret_cast<LPWSTR>(buffer_ + at_);
            memcpy(placed, text.c_str(), bytes);
        }
        at_ += bytes;
        return placed;
    }
    // The offset just past the last text, which is the total number of bytes counted from the
    // buffer's start.
    size_t End() const { return at_; }

private:
    LPBYTE buffer_;
    size_t at_;
};

// The records of one level, each filled by fill(record, info, texts): the
// size query and the copy of every Enum and Get call.
template <class Info, class Record>
bool Pack(const std::vector<Record>& records, const std::function<void(const Record&, Info&, TextSink&)>& fill,
          LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    // Optional, because the Get calls pass null.
    if (pcReturned)
        *pcReturned = 0;
    // A null buffer is allowed only as a size query with cbBuf 0.
    if (!buffer && cbBuf) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return false;
    }
    // The fixed-size records form an array at the start of the buffer and the texts follow it:
    // with 3 records the first text sits at 3 * sizeof(Info).
    const size_t start = records.size() * sizeof(Info);
    TextSink counter(nullptr, start);
    // The first pass only counts bytes; each filled info is discarded.
    for (const Record& record : records) {
        Info info{};
        fill(record, info, counter);
    }
    // The total must fit into the DWORD *pcbNeeded.
    if (counter.End() > UINT32_MAX) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    *pcbNeeded = static_cast<DWORD>(counter.End());
    // *pcbNeeded is set before this check, so a buffer that is too small still reports how much to
    // allocate. An empty list needs 0 bytes and succeeds with a null buffer. Callers must pass a
    // non-null pcbNeeded, which CheckEnum and PrinterQuery ensure.
    if (cbBuf < counter.End()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    // The second pass stores real text pointers, which point into the caller's buffer.
    TextSink texts(buffer, start);
    for (size_t i = 0; i < records.size(); ++i) {
        Info info{};
        fill(records[i], info, texts);
        memcpy(buffer + i * sizeof(Info), &info, sizeof info);  // the caller's buffer may be unaligned
    }
    if (pcReturned)
        *pcReturned = static_cast<DWORD>(records.size());
    return true;
}

void FillPrinter1(const PrinterRecord& r, PRINTER_INFO_1W& info, TextSink& text)
{
    info.Flags = PRINTER_ENUM_ICON8;
    // Joins name, driver and location with commas, for example "Office,DriverX,Hall".
    info.pDescription = text(r.name + L"," + r.driver + L"," + r.location);
    info.pName = text(r.name);
    info.pComment = text(r.comment);
}

void FillPrinter2(const PrinterRecord& r, PRINTER_INFO_2W& info, TextSink& text)
{
    // Only connections get a server name; local printers get null.
    info.pServerName = r.connection ? text(r.server) : nullptr;
    info.pPrinterName = text(r.name);
    info.pShareName = text(r.shareName);
    info.pPortName = text(r.port);
    info.pDriverName = text(r.driver);
    info.pComment = text(r.comment);
    info.pLocation = text(r.location);
    info.pSepFile = text(r.sepFile);
    info.pPrintProcessor = text(r.printProcessor);
    info.pDatatype = text(r.datatype);
    info.pParameters = text(r.parameters);
    // Connections report the network attribute on top of whatever attributes are stored.
    info.Attributes = r.attributes | (r.connection ? PRINTER_ATTRIBUTE_NETWORK : 0);
    info.Priority = r.priority;
    info.DefaultPriority = r.defaultPriority;
    info.StartTime = r.startTime;
    info.UntilTime = r.untilTime;
    info.Status = r.status;
    info.cJobs = r.jobs;
}

void FillPrinter4(const PrinterRecord& r, PRINTER_INFO_4W& info, TextSink& text)
{
    info.pPrinterName = text(r.name);
    info.pServerName = r.connection ? text(r.server) : nullptr;
    info.Attributes = r.attributes | (r.connection ? PRINTER_ATTRIBUTE_NETWORK : 0);
}

bool PackPrinters(const std::vector<PrinterRecord>& printers, DWORD level, LPBYTE buffer, DWORD cbBuf,
                  LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    // Only levels 1, 2 and 4; GetPrinterW does no level check of its own and relies on the default
    // case.
    switch (level) {
    case 1:
        return Pack<PRINTER_INFO_1W, PrinterRecord>(printers, FillPrinter1, buffer, cbBuf, pcbNeeded, pcReturned);
    case 2:
        return Pack<PRINTER_INFO_2W, PrinterRecord>(printers, FillPrinter2, buffer, cbBuf, pcbNeeded, pcReturned);
    case 4:
        return Pack<PRINTER_INFO_4W, PrinterRecord>(printers, FillPrinter4, buffer, cbBuf, pcbNeeded, pcReturned);
    default:
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
}

// A job with the printer it is queued at, for the fields both give.
struct QueuedJob {
    // Borrowed pointer; the record must outlive the packing, as PackQueue's local record does.
    const PrinterRecord* printer;
    JobRecord job;
    // One-based place in the queue ordered by id.
    DWORD position;
};

// The fields that both job levels have.
template <class Info> void FillJobCommon(const QueuedJob& q, Info& info, TextSink& text)
{
    info.JobId = q.job.id;
    info.pPrinterName = text(q.printer->name);
    info.pMachineName = text(q.job.machineName);
    info.pUserName = text(q.job.userName);
    info.pDocument = text(q.job.document);
    info.pDatatype = text(q.job.datatype);
    info.Status = q.job.status;
    info.Priority = q.job.priority;
    info.Position = q.position;
    info.TotalPages = q.job.totalPages;
    info.PagesPrinted = q.job.pagesPrinted;
    info.Submitted = q.job.submitted;
}

void FillJob2(const QueuedJob& q, JOB_INFO_2W& info, TextSink& text)
{
    FillJobCommon(q, info, text);
    // The job's user name doubles as the notify name.
    info.pNotifyName = text(q.job.userName);
    // Processor, parameters, driver and times come from the printer, not from the job.
    info.pPrintProcessor = text(q.printer->printProcessor);
    info.pParameters = text(q.printer->parameters);
    info.pDriverName = text(q.printer->driver);
    info.StartTime = q.printer->startTime;
    info.UntilTime = q.printer->untilTime;
    info.Size = q.job.size;
}

bool PackJobs(const std::vector<QueuedJob>& jobs, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded,
              LPDWORD pcReturned)
{
    switch (level) {
    case 1:
        return Pack<JOB_INFO_1W, QueuedJob>(jobs, FillJobCommon<JOB_INFO_1W>, buffer, cbBuf, pcbNeeded, pcReturned);
    case 2:
        return Pack<JOB_INFO_2W, QueuedJob>(jobs, FillJob2, buffer, cbBuf, pcbNeeded, pcReturned);
    default:
        SetLastError(ERROR_INVALID_LEVEL);
        return false;
    }
}

// EnumPortsW and EnumMonitorsW: the records list gives, at level 1 or 2.
template <class Record, class Info1, class Info2>
BOOL EnumTwoLevels(LPWSTR name, DWORD level, const std::function<std::vector<Record>(RegistryDb&)>& list,
                   const std::function<void(const Record&, Info1&, TextSink&)>& fill1,
                   const std::function<void(const Record&, Info2&, TextSink&)>& fill2, LPBYTE buffer, DWORD cbBuf,
                   LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    // Only levels 1 and 2 are accepted.
    if (!CheckEnum(name, level, {1, 2}, pcbNeeded, pcReturned))
        return FALSE;
    std::vector<Record> records;
    if (!Read([&](RegistryDb& db) {
            // list runs inside the read, so every record comes from one transaction.
            records = list(db);
            return ERROR_SUCCESS;
        }))
        return FALSE;
    // After CheckEnum the level here is 1 or 2.
    return level == 1 ? Pack<Info1, Record>(records, fill1, buffer, cbBuf, pcbNeeded, pcReturned)
                      : Pack<Info2, Record>(records, fill2, buffer, cbBuf, pcbNeeded, pcReturned);
}

// The printer handle of a Get or Enum call, with *pcbNeeded cleared; null
// with the last error set.
std::shared_ptr<SpoolerHandle> PrinterQuery(HANDLE hPrinter, LPDWORD pcbNeeded)
{
    std::shared_ptr<SpoolerHandle> handle = Lookup(hPrinter, SpoolerHandle::Kind::Printer);
    // pcbNeeded is checked only after the handle proves valid, so a bad handle reports its own
    // error first.
    if (handle && !pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (handle)
        *pcbNeeded = 0;
    return handle;
}

// The printer behind an open handle, read afresh.
bool ReadPrinter(const SpoolerHandle& handle, RegistryDb& db, PrinterRecord& out)
{
    // The printer is looked up again by name on each call, so one deleted since the handle was
    // opened fails with ERROR_INVALID_PRINTER_NAME.
    return FindPrinter(db, handle.name, out);
}

// EnumJobsW and GetJobW: the jobs of the handle's printer that pick takes
// (by zero-based queue position, the job, and how many were taken so far);
// none taken fails with none (unless none is ERROR_SUCCESS).
BOOL PackQueue(HANDLE hPrinter, const std::function<bool(size_t, const JobRecord&, size_t)>& pick, DWORD none,
               DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    std::shared_ptr<SpoolerHandle> handle = PrinterQuery(hPrinter, pcbNeeded);
    if (!handle)
        return FALSE;
    PrinterRecord printer;
    std::vector<QueuedJob> jobs;
    if (!Read([&](RegistryDb& db) {
            jobs.clear();
            if (!ReadPrinter(*handle, db, printer))
                return static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME);
            // ListJobs returns the queue sorted by id, so i is the job's zero-based queue
            // position.
            std::vector<JobRecord> queue = ListJobs(db, printer.key);
            // Each QueuedJob points at the local printer record above, which lives until PackJobs
            // returns.
            for (size_t i = 0; i < queue.size(); ++i)
                if (pick(i, queue[i], jobs.size()))
                    jobs.push_back(QueuedJob{&printer, queue[i], static_cast<DWORD>(i + 1)});
            // Passing ERROR_SUCCESS as none lets an empty selection succeed with nothing returned,
            // which is what EnumJobsW needs.
            return jobs.empty() ? none : static_cast<DWORD>(ERROR_SUCCESS);
        }))
        return FALSE;
    return PackJobs(jobs, level, buffer, cbBuf, pcbNeeded, pcReturned);
}

}  // namespace

}  // namespace tessel::platform

using namespace tessel::platform;
using namespace tessel::platform::spool;

BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW /*pDefault*/)
{
    if (!phPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phPrinter = nullptr;
    // A null or empty name opens the server itself, with no lookup and an empty target.
    std::wstring_view name = pPrinterName ? pPrinterName : L"";
    auto kind = SpoolerHandle::Kind::Server;
    std::wstring target;
    bool found = true;
    bool read = true;
    if (!name.empty()) {
        // Xcv targets keep the caller's text: ",XcvPort LPT1:" gives the port target "LPT1:".
        if (name.substr(0, kXcvPort.size()) == kXcvPort) {
            kind = SpoolerHandle::Kind::XcvPort;
            target = name.substr(kXcvPort.size());
            read = Read([&](RegistryDb& db) {
                found = FindPort(db, target) != 0;
                return ERROR_SUCCESS;
            });
        } else if (name.substr(0, kXcvMonitor.size()) == kXcvMonitor) {
            kind = SpoolerHandle::Kind::XcvMonitor;
            target = name.substr(kXcvMonitor.size());
            read = Read([&](RegistryDb& db) {
                found = FindMonitor(db, target) != 0;
                return ERROR_SUCCESS;
            });
        } else {
            kind = SpoolerHandle::Kind::Printer;
            read = Read([&](RegistryDb& db) {
                PrinterRecord printer;
                found = FindPrinter(db, name, printer);
                // The handle keeps the stored spelling, so opening "office" gives a handle named
                // "Office"; for a connection the name is "\\srv\p" again.
                target = found ? printer.name : std::wstring();
                return ERROR_SUCCESS;
            });
        }
    }
    // A failed read has already set the last error.
    if (!read)
        return FALSE;
    // A missing port or monitor is also reported as ERROR_INVALID_PRINTER_NAME.
    if (!found) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    *phPrinter = RegisterHandle(std::make_shared<SpoolerHandle>(kind, target));
    return TRUE;
}

BOOL ClosePrinter(HANDLE hPrinter)
{
    // Any kind of SpoolerHandle is accepted; other handles are refused here.
    if (!LookupHandleAs<SpoolerHandle>(hPrinter))
        return FALSE;
    return CloseHandle(hPrinter);
}

BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned)
{
    if (!CheckEnum(Name, Level, {1, 2, 4}, pcbNeeded, pcReturned))
        return FALSE;
    // NAME and SHARED also select local printers, while connections come only with their own flag;
    // flags with neither give an empty, successful list.
    bool local = (Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME | PRINTER_ENUM_SHARED)) != 0;
    bool connections = (Flags & PRINTER_ENUM_CONNECTIONS) != 0;
    std::vector<PrinterRecord> printers;
    if (!Read([&](RegistryDb& db) {
            printers = ListPrinters(db, local, connections);
            return ERROR_SUCCESS;
        }))
        return FALSE;
    // The shared filter runs after listing, so it also drops connections that lack the shared
    // attribute.
    if (Flags & PRINTER_ENUM_SHARED)
        std::erase_if(printers, [](const PrinterRecord& r) { return !(r.attributes & PRINTER_ATTRIBUTE_SHARED); });
    return PackPrinters(printers, Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    std::shared_ptr<SpoolerHandle> handle = PrinterQuery(hPrinter, pcbNeeded);
    if (!handle)
        return FALSE;
    // A one-element list lets PackPrinters be reused; pcReturned is null for a Get.
    std::vector<PrinterRecord> printer(1);
    if (!Read([&](RegistryDb& db) {
            return ReadPrinter(*handle, db, printer[0]) ? ERROR_SUCCESS : ERROR_INVALID_PRINTER_NAME;
        }))
        return FALSE;
    return PackPrinters(printer, Level, pPrinter, cbBuf, pcbNeeded, nullptr);
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded)
{
    DWORD saved = GetLastError();  // the result carries the error
    std::shared_ptr<SpoolerHandle> handle = Lookup(hPrinter, SpoolerHandle::Kind::Printer);
    // Undoes any error Lookup set, so only the returned code reports failure.
    SetLastError(saved);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    // A null pData is allowed only as a size query with nSize 0.
    if (!pcbNeeded || (!pData && nSize))
        return ERROR_INVALID_PARAMETER;
    RegistryValue value;
    LONG rc = RegistryStore::Instance().Run(false, [&](RegistryDb& db) -> LONG {
        PrinterRecord printer;
        if (!ReadPrinter(*handle, db, printer))
            return ERROR_INVALID_PRINTER_NAME;
        int64_t data = db.FindChild(printer.key, L"PrinterDriverData");
        // Values live in the printer's PrinterDriverData subkey, and a null value name reads the
        // unnamed value; a missing subkey or value gives ERROR_FILE_NOT_FOUND.
        return data && db.GetValue(data, pValueName ? pValueName : L"", value) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (rc != ERROR_SUCCESS)
        return static_cast<DWORD>(rc);
    // Text comes back with a terminator even when it was stored without one.
    std::string bytes = WideData(value);
    *pcbNeeded = static_cast<DWORD>(bytes.size());
    if (pType)
        *pType = value.type;
    // *pcbNeeded and *pType are set before this check, so ERROR_MORE_DATA still reports the size
    // and type.
    if (nSize < bytes.size())
        return ERROR_MORE_DATA;
    memcpy(pData, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData)
{
    DWORD saved = GetLastError();
    std::shared_ptr<SpoolerHandle> handle = Lookup(hPrinter, SpoolerHandle::Kind::Printer);
    SetLastError(saved);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    if (!pData && cbData)
        return ERROR_INVALID_PARAMETER;
    // Converted before the transaction starts; text types keep only whole WCHAR elements.
    std::string stored = StoredData(Type, pData, cbData);
    return static_cast<DWORD>(RegistryStore::Instance().Run(true, [&](RegistryDb& db) -> LONG {
        PrinterRecord printer;
        if (!ReadPrinter(*handle, db, printer))
            return ERROR_INVALID_PRINTER_NAME;
        // The PrinterDriverData subkey is created on the first write.
        db.SetValue(FindKey(db, printer.key, {L"PrinterDriverData"}, true), pValueName ? pValueName : L"", Type,
                    stored);
        return ERROR_SUCCESS;
    }));
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded,
               LPDWORD pcReturned)
{
    if (!pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    // FirstJob is a zero-based position in the queue ordered by id: with four jobs, FirstJob 1 and
    // NoJobs 2 take the second and third jobs, reported at Positions 2 and 3.
    auto pick = [&](size_t position, const JobRecord&, size_t taken) { return position >= FirstJob && taken < NoJobs; };
    // Selecting no jobs is not an error here.
    return PackQueue(hPrinter, pick, ERROR_SUCCESS, Level, pJob, cbBuf, pcbNeeded, pcReturned);
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded)
{
    // Picks by id; with no match the call fails with ERROR_INVALID_PARAMETER, and pcReturned is
    // null.
    auto pick = [&](size_t, const JobRecord& job, size_t) { return job.id == JobId; };
    return PackQueue(hPrinter, pick, ERROR_INVALID_PARAMETER, Level, pJob, cbBuf, pcbNeeded, nullptr);
}

BOOL EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    // Level 1 carries only the port's name; level 2 adds the monitor name as ListPorts reports it,
    // the description and the type.
    return EnumTwoLevels<PortRecord, PORT_INFO_1W, PORT_INFO_2W>(
        pName, Level, ListPorts,
        [](const PortRecord& r, PORT_INFO_1W& info, TextSink& text) { info.pName = text(r.name); },
        [](const PortRecord& r, PORT_INFO_2W& info, TextSink& text) {
            info.pPortName = text(r.name);
            info.pMonitorName = text(r.monitorName);
            info.pDescription = text(r.description);
            info.fPortType = r.portType;
        },
        pPort, cbBuf, pcbNeeded, pcReturned);
}

BOOL EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    return EnumTwoLevels<MonitorRecord, MONITOR_INFO_1W, MONITOR_INFO_2W>(
        pName, Level, ListMonitors,
        [](const MonitorRecord& r, MONITOR_INFO_1W& info, TextSink& text) { info.pName = text(r.name); },
        [](const MonitorRecord& r, MONITOR_INFO_2W& info, TextSink& text) {
            info.pName = text(r.name);
            // The environment is always the empty string, and the DLL name is the monitor's Driver
            // value.
            info.pEnvironment = text(L"");
            info.pDLLName = text(r.driver);
        },
        pMonitor, cbBuf, pcbNeeded, pcReturned);
}

BOOL XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE /*pInputData*/, DWORD /*cbInputData*/, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus)
{
    // For a handle that is no SpoolerHandle the call returns FALSE without setting an error here.
    std::shared_ptr<SpoolerHandle> handle = LookupHandleAs<SpoolerHandle>(hXcv);
    if (!handle)
        return FALSE;
    bool port = handle->kind == SpoolerHandle::Kind::XcvPort;
    if (!port && handle->kind != SpoolerHandle::Kind::XcvMonitor) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // pOutputData may be null only when cbOutputData is 0.
    if (!pcbOutputNeeded || !pdwStatus || !pszDataName || (!pOutputData && cbOutputData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool found = false;
    RegistryValue value;
    // The input data is ignored; the answer is the port's or monitor's registry value named
    // pszDataName.
    if (!Read([&](RegistryDb& db) {
            int64_t key = port ? FindPort(db, handle->name) : FindMonitor(db, handle->name);
            if (!key)
                return ERROR_INVALID_HANDLE;  // the port or monitor went away
            found = db.GetValue(key, pszDataName, value);
            return ERROR_SUCCESS;
        }))
        return FALSE;
    *pcbOutputNeeded = 0;
    // A missing value still returns TRUE; the outcome is in *pdwStatus, here ERROR_NOT_SUPPORTED
    // with 0 bytes needed.
    if (!found) {
        *pdwStatus = ERROR_NOT_SUPPORTED;
        return TRUE;
    }
    std::string bytes = WideData(value);
    *pcbOutputNeeded = static_cast<DWORD>(bytes.size());
    // A buffer that is too small also returns TRUE, with the required size in *pcbOutputNeeded.
    if (cbOutputData < bytes.size()) {
        *pdwStatus = ERROR_INSUFFICIENT_BUFFER;
        return TRUE;
    }
    memcpy(pOutputData, bytes.data(), bytes.size());
    *pdwStatus = ERROR_SUCCESS;
    return TRUE;
}

BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer)
{
    if (!pcchBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring name;
    if (!Read([&](RegistryDb& db) {
            name = DefaultPrinter(db);
            // When no default printer is set the call fails with ERROR_FILE_NOT_FOUND.
            return name.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
        }))
        return FALSE;
    // Counted in characters including the terminator, so "Office" needs 7.
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    // A null buffer acts as a size query: the needed count goes back in *pcchBuffer with
    // ERROR_INSUFFICIENT_BUFFER.
    if (!pszBuffer || *pcchBuffer < needed) {
        *pcchBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(pszBuffer, name.c_str(), needed * sizeof(WCHAR));
    *pcchBuffer = needed;
    return TRUE;
}

extern "C" BOOL SpoolerDefaultPrinterQueryW(LPWSTR pszBuffer, LPDWORD pcchBuffer)
{
    // Behaves as GetDefaultPrinterW, under C linkage.
    return GetDefaultPrinterW(pszBuffer, pcchBuffer);
}
