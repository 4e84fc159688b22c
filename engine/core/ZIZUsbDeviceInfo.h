// IDeviceInfo of a USB printer, kept in a caller's record.
#pragma once

#include "engine/core/IDeviceInfo.h"

class ZIZUsbDeviceInfo : public IDeviceInfo {
public:
    // The record is the caller's and must outlive the object.
    explicit ZIZUsbDeviceInfo(DeviceInfoRecord* stored);
    ~ZIZUsbDeviceInfo() = default;

    BOOL GetDeviceStatus(int* status, bool refresh) override;
    BOOL QueryDeviceStatus(int* status, bool refresh) override;
    BOOL FindDevice(DeviceInfoRecord* record, int* useCallerRecord) override;
    BOOL CopyDeviceInfo(DeviceInfoRecord* out) override;

    bool RefreshStatus(int* status);

private:
    DeviceInfoRecord* m_stored;
    int m_lookedUp = 0;
    int m_found = 0;
    int m_status = 5;
    DeviceInfoRecord m_own;
};
