/*
 * Keeps one process-wide filter behind a mutex-guarded pointer and reduces a printer list to one
 * record per key. The key is the port name for USB records and the IP address for network ones,
 * with ties settled by connection kind and the installed mark.
 */
#include "app/discovery/PrinterListFilter.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex gInstanceLock;
PrinterListFilter* gInstance = nullptr;

}  // namespace

PrinterListFilter* PrinterListFilter::GetInstance()
{
    std::lock_guard<std::mutex> guard(gInstanceLock);
    if (!gInstance)
        gInstance = new PrinterListFilter;
    return gInstance;
}

// Any pointer got from GetInstance must not be used after this; a later GetInstance makes a new
// filter.
void PrinterListFilter::DestroyInstance()
{
    std::lock_guard<std::mutex> guard(gInstanceLock);
    delete gInstance;
    gInstance = nullptr;
}

std::vector<AppDeviceInfoRecord>
PrinterListFilter::RemoveDuplicates(const std::vector<AppDeviceInfoRecord>& printers) const
{
    std::map<std::wstring, AppDeviceInfoRecord> byKey;
    for (const AppDeviceInfoRecord& printer : printers) {
        // Any non-zero connectionKind counts as USB; both kinds share one map, so a USB port name
        // equal to a network address would also collide.
        const bool usb = printer.connectionKind != 0;
        const CString& key = usb ? printer.portName : printer.ipAddress;
        auto [entry, added] = byKey.try_emplace(std::wstring(key.GetString(), key.GetLength()), printer);
        // try_emplace keeps the first record; a later one replaces it when it is USB or the kept
        // one lacks spareValue4. E.g. network records A (spareValue4 1) then B, same address: A
        // stays.
        if (!added && (usb || entry->second.spareValue4 == 0))
            entry->second = printer;
    }
    std::vector<AppDeviceInfoRecord> result;
    // The map's ascending wstring order gives the output order, not the input order.
    for (auto& entry : byKey)
        result.push_back(entry.second);
    return result;
}
