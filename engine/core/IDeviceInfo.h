// The engine's view of one printer: its status and its record.
#pragma once

#include "engine/core/DeviceInfoRecord.h"
#include "win/types.h"

class IDeviceInfo {
public:
    virtual BOOL GetDeviceStatus(int* status, bool refresh) = 0;
    virtual BOOL QueryDeviceStatus(int* status, bool refresh) = 0;
    virtual BOOL FindDevice(DeviceInfoRecord* record, int* useCallerRecord) = 0;
    virtual BOOL CopyDeviceInfo(DeviceInfoRecord* out) = 0;

protected:
    // Never deleted through the interface.
    ~IDeviceInfo() = default;
};
