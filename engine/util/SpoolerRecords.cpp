/*
 * Fetches spooler records into LocalAlloc blocks through TwoCallsLocal, or into vectors through
 * the SpoolerQuery functions. Each printer is opened only for use, and every handle opened here is
 * closed before returning, except the one SpoolerOpenPrinterWithJob hands back. The job functions
 * first read the printer's level 2 record for its job count and free it. They then open the
 * printer again to list that many jobs. DWORD results are 0 or kSysUtilFailed;
 * kSysUtilPrinterQueryFailed comes only from a failed first sizing call.
 */
#include "engine/util/SpoolerRecords.h"

#include <vector>

#include "engine/util/AddressUtil.h"
#include "engine/util/FrameworkText.h"
#include "engine/util/SpoolerQuery.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/path.h"

namespace {

// Returns null on failure, so callers need to test only the handle.
HANDLE OpenForUse(const CString& printerName)
{
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName.GetString()), &printer, &defaults))
        return nullptr;
    return printer;
}

}  // namespace

DWORD SpoolerPortRecord(const CString& portName, PORT_INFO_2W** port)
{
    DWORD count = 0;
    BYTE* memory = TwoCallsLocal(
        [&](BYTE* data, DWORD size, DWORD* needed) { return EnumPortsW(nullptr, 2, data, size, needed, &count); });
    if (!memory)
        return kSysUtilFailed;
    PORT_INFO_2W* ports = reinterpret_cast<PORT_INFO_2W*>(memory);
    for (DWORD i = 0; i < count; ++i) {
        if (ports[i].pPortName && portName == ports[i].pPortName) {
            // Copying the match into slot 0 lets the caller free the whole list with one LocalFree
            // on the returned pointer. The copied text pointers still point into this block.
            ports[0] = ports[i];  // its texts stay where they are, in the same buffer
            *port = ports;
            return 0;
        }
    }
    // When no port has that name, the list is freed and nothing is handed out.
    LocalFree(memory);
    return kSysUtilFailed;
}

DWORD SpoolerPrinterRecord(const CString& printerName, PRINTER_INFO_2W** printer)
{
    HANDLE handle = OpenForUse(printerName);
    if (!handle)
        return kSysUtilFailed;
    DWORD needed = 0;
    // This first call only separates a printer whose record cannot be sized from one that can;
    // TwoCallsLocal sizes the record again for the actual read.
    if (!GetPrinterW(handle, 2, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        ClosePrinter(handle);
        return kSysUtilPrinterQueryFailed;
    }
    BYTE* memory =
        TwoCallsLocal([&](BYTE* data, DWORD size, DWORD* asked) { return GetPrinterW(handle, 2, data, size, asked); });
    // The handle is closed before the memory check, so neither path leaves it open.
    ClosePrinter(handle);
    if (!memory)
        return kSysUtilFailed;
    *printer = reinterpret_cast<PRINTER_INFO_2W*>(memory);
    return 0;
}

DWORD SpoolerJobRecords(const CString& printerName, JOB_INFO_2W** jobs, DWORD* count)
{
    *count = 0;
    PRINTER_INFO_2W* info = nullptr;
    const DWORD result = SpoolerPrinterRecord(printerName, &info);
    if (result != 0)
        return result;
    // The count read here is the largest number of jobs EnumJobsW is asked for.
    const DWORD queued = info->cJobs;
    LocalFree(info);
    // SpoolerPrinterRecord closed its own handle, so the printer is opened again here.
    HANDLE printer = OpenForUse(printerName);
    if (!printer)
        return kSysUtilFailed;
    DWORD returned = 0;
    BYTE* memory = TwoCallsLocal([&](BYTE* data, DWORD size, DWORD* needed) {
        return EnumJobsW(printer, 0, queued, 2, data, size, needed, &returned);
    });
    ClosePrinter(printer);
    if (!memory)
        return kSysUtilFailed;
    *jobs = reinterpret_cast<JOB_INFO_2W*>(memory);
    *count = returned;
    return 0;
}

DWORD SpoolerJobRecord(const CString& printerName, DWORD jobId, JOB_INFO_2W** job)
{
    HANDLE printer = OpenForUse(printerName);
    if (!printer)
        return kSysUtilFailed;
    BYTE* memory = TwoCallsLocal(
        [&](BYTE* data, DWORD size, DWORD* needed) { return GetJobW(printer, jobId, 2, data, size, needed); });
    ClosePrinter(printer);
    if (!memory)
        return kSysUtilFailed;
    *job = reinterpret_cast<JOB_INFO_2W*>(memory);
    return 0;
}

HANDLE SpoolerOpenPrinterWithJob(const CString& printerName, DWORD jobId)
{
    PRINTER_INFO_2W* info = nullptr;
    if (SpoolerPrinterRecord(printerName, &info) != 0)
        return nullptr;
    const DWORD queued = info->cJobs;
    LocalFree(info);
    HANDLE printer = OpenForUse(printerName);
    if (!printer)
        return nullptr;
    std::vector<BYTE> buffer;
    DWORD count = 0;
    // When no job is queued, the listing is skipped and null is returned. Level 1 records carry
    // the JobId that is compared.
    if (queued > 0 && QueryJobs(printer, queued, 1, &buffer, &count)) {
        const JOB_INFO_1W* jobs = Records<JOB_INFO_1W>(buffer);
        // On a match the handle is returned still open; otherwise it is closed below.
        for (DWORD i = 0; i < count; ++i)
            if (jobs[i].JobId == jobId)
                return printer;
    }
    ClosePrinter(printer);
    return nullptr;
}

DWORD SpoolerFindPrinterOfJob(DWORD jobId, CString* printerName, CString* driverName, CString* portName)
{
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!QueryLocalPrinters(&buffer, &count))
        return kSysUtilFailed;
    const PRINTER_INFO_2W* printers = Records<PRINTER_INFO_2W>(buffer);
    for (DWORD i = 0; i < count; ++i) {
        HANDLE printer = SpoolerOpenPrinterWithJob(TextOrEmpty(printers[i].pPrinterName), jobId);
        if (!printer)
            continue;
        // Only the names are needed here, so the handle left open by the check is closed at once.
        ClosePrinter(printer);
        *printerName = TextOrEmpty(printers[i].pPrinterName);
        *driverName = TextOrEmpty(printers[i].pDriverName);
        *portName = TextOrEmpty(printers[i].pPortName);
        return 0;
    }
    return kSysUtilFailed;
}

bool SpoolerIsPrinterIdle(const CString& printerName)
{
    PRINTER_INFO_2W* info = nullptr;
    if (SpoolerPrinterRecord(printerName, &info) != 0)
        return false;
    const bool idle = info->cJobs == 0;
    LocalFree(info);
    return idle;
}

DWORD SpoolerPrinterPortName(const CString& printerName, CString* portName)
{
    PRINTER_INFO_2W* info = nullptr;
    const DWORD result = SpoolerPrinterRecord(printerName, &info);
    if (result != 0)
        return result;
    *portName = TextOrEmpty(info->pPortName);
    LocalFree(info);
    return 0;
}

DWORD SpoolerPortKind(const CString& portName, int* type)
{
    PORT_INFO_2W* port = nullptr;
    const DWORD result = SpoolerPortRecord(portName, &port);
    if (result != 0)
        return result;
    const CString monitor = TextOrEmpty(port->pMonitorName);
    LocalFree(port);
    // Every comparison here is case-sensitive: "USB Monitor" gives 0, while "tcpmon.dll" in lower
    // case gives 2.
    if (monitor.Find(L"USB") >= 0 || monitor == L"Dynamic Print Monitor")
        *type = 0;
    else if (monitor == L"TCPMON.DLL")
        *type = 1;
    else
        *type = 2;
    return 0;
}

HRESULT SpoolerPortIPAddress(const CString& portName, CString* address)
{
    // A name such as "IP_printer1" becomes "printer1". Every occurrence of "IP_" is removed, not
    // only a leading one.
    if (portName.Find(L"IP_") >= 0) {
        CString bare = portName;
        bare.Replace(L"IP_", L"");
        *address = bare;
        return S_OK;
    }
    return GetIPAddressFromName(portName, address);
}

DWORD ImageDatabaseFolder(CString* path)
{
    WCHAR folder[MAX_PATH] = {};
    // TRUE asks the shell to create the application data folder when it is missing.
    if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, TRUE)) {
        CString images = folder;
        images += L"\\Halvern\\ORRIN\\IMG_DB";
        const int result = SHCreateDirectoryExW(nullptr, images, nullptr);
        // A folder that already exists counts as made.
        if (result == ERROR_SUCCESS || result == ERROR_FILE_EXISTS || result == ERROR_ALREADY_EXISTS) {
            *path = images;
            return 0;
        }
    }
    *path = L" ";
    return kSysUtilFailed;
}
