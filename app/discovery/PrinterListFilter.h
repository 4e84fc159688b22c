// The process-wide filter that leaves one record per printer in a printer list.
#pragma once

#include <vector>

#include "app/discovery/AppDeviceInfoRecord.h"

class PrinterListFilter {
public:
    // Created on first use; safe from several threads.
    static PrinterListFilter* GetInstance();
    static void DestroyInstance();

    // One record per USB port name and per network address, in ascending
    // key order (case-sensitive): of two USB records the later one stays; of
    // two network records the later one, unless the earlier one carries the
    // installed mark (spareValue4).
    std::vector<AppDeviceInfoRecord> RemoveDuplicates(const std::vector<AppDeviceInfoRecord>& printers) const;
};
