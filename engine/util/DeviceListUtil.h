// Merges lists of printer records into one entry per printer; used through
// one process-wide instance.
#pragma once

#include <vector>

#include "engine/core/DeviceInfoRecord.h"

class DeviceListUtil {
public:
    // Created on first use; safe to call from several threads.
    static DeviceListUtil* GetInstance();
    // Destroys the instance; a later GetInstance makes a new one.
    static void ReleaseInstance();

    // One record per USB port name and per network address, in ascending key
    // order, assigned to out. A kept USB record yields to a later one unless
    // its number14 is set; a kept network record yields to a later one whose
    // number14 is set, or else when the kept one is not installed.
    std::vector<DeviceInfoRecord>& MergeDeviceList(std::vector<DeviceInfoRecord>& out,
                                                   const std::vector<DeviceInfoRecord>& in);
};
