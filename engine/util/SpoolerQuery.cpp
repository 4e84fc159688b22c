/*
 * Each spooler call is bound to TwoCalls through a lambda, so the vector is sized and refilled in
 * one place. Counts are zeroed first, so a failed query leaves 0 records.
 */
#include "engine/util/SpoolerQuery.h"

bool QueryPorts(std::vector<BYTE>* buffer, DWORD* count)
{
    *count = 0;
    return TwoCalls(buffer, [&](BYTE* data, DWORD size, DWORD* needed) {
        // Level 2 with a null server name lists the ports of the local machine.
        return EnumPortsW(nullptr, 2, data, size, needed, count);
    });
}

bool QueryLocalPrinters(std::vector<BYTE>* buffer, DWORD* count)
{
    *count = 0;
    return TwoCalls(buffer, [&](BYTE* data, DWORD size, DWORD* needed) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, data, size, needed, count);
    });
}

bool QueryPrinter(HANDLE printer, DWORD level, std::vector<BYTE>* buffer)
{
    return TwoCalls(
        buffer, [&](BYTE* data, DWORD size, DWORD* needed) { return GetPrinterW(printer, level, data, size, needed); });
}

bool QueryPrinterByName(const wchar_t* printerName, std::vector<BYTE>* buffer)
{
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults))
        return false;
    const bool read = QueryPrinter(printer, 2, buffer);
    // The handle is closed whether or not the read succeeded.
    ClosePrinter(printer);
    return read;
}

bool QueryJobs(HANDLE printer, DWORD wanted, DWORD level, std::vector<BYTE>* buffer, DWORD* count)
{
    *count = 0;
    return TwoCalls(buffer, [&](BYTE* data, DWORD size, DWORD* needed) {
        // A first job of 0 starts the listing at the head of the queue.
        return EnumJobsW(printer, 0, wanted, level, data, size, needed, count);
    });
}
