// The spooler's two-call queries: the first call asks for the size, the
// second fills a buffer of that size (asked again when the spooler grew in
// between).
#pragma once

#include <vector>

#include "win/error.h"
#include "win/globalmem.h"
#include "win/types.h"
#include "win/winspool.h"

// call(data, size, &needed) -> BOOL.
template <class Call> bool TwoCalls(std::vector<BYTE>* buffer, Call call)
{
    buffer->clear();
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD needed = 0;
        if (call(buffer->empty() ? nullptr : buffer->data(), static_cast<DWORD>(buffer->size()), &needed))
            return true;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
            return false;
        buffer->assign(needed, 0);
    }
    return false;
}

// The same into LocalAlloc memory that the caller frees with LocalFree; null on failure.
template <class Call> BYTE* TwoCallsLocal(Call call)
{
    BYTE* memory = nullptr;
    DWORD size = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD needed = 0;
        if (call(memory, size, &needed))
            return memory ? memory : static_cast<BYTE*>(LocalAlloc(LPTR, 1));
        if (memory)
            LocalFree(memory);
        memory = nullptr;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
            return nullptr;
        memory = static_cast<BYTE*>(LocalAlloc(LPTR, needed));
        if (!memory)
            return nullptr;
        size = needed;
    }
    if (memory)
        LocalFree(memory);
    return nullptr;
}

// Level 2 port records; false when the spooler cannot list them.
bool QueryPorts(std::vector<BYTE>* buffer, DWORD* count);
// Level 2 records of the local printers.
bool QueryLocalPrinters(std::vector<BYTE>* buffer, DWORD* count);
// A printer record of the given level.
bool QueryPrinter(HANDLE printer, DWORD level, std::vector<BYTE>* buffer);
// The level 2 record of the printer of that name (opened for use and closed
// again); false when it cannot be opened or read.
bool QueryPrinterByName(const wchar_t* printerName, std::vector<BYTE>* buffer);
// Up to `wanted` job records of the given level.
bool QueryJobs(HANDLE printer, DWORD wanted, DWORD level, std::vector<BYTE>* buffer, DWORD* count);

// The spooler's level 2 port records, for a range-for; empty when they
// cannot be listed.
class PortList {
public:
    PortList() { QueryPorts(&m_buffer, &m_count); }
    const PORT_INFO_2W* begin() const { return reinterpret_cast<const PORT_INFO_2W*>(m_buffer.data()); }
    const PORT_INFO_2W* end() const { return begin() + m_count; }

private:
    std::vector<BYTE> m_buffer;
    DWORD m_count = 0;
};

template <class Record> const Record* Records(const std::vector<BYTE>& buffer)
{
    return reinterpret_cast<const Record*>(buffer.data());
}
