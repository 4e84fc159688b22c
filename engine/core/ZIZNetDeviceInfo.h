// IDeviceInfo of a network printer: found at the address of its record with
// the framework's network discovery, its status read over SNMP.
#pragma once

#include "engine/core/IDeviceInfo.h"
#include "hfdll/DiscoverySDK/SNetDiscovery.h"
#include "win/cstring.h"

class ZIZNetDeviceInfo : public IDeviceInfo {
public:
    // The object's own record is the stored one.
    ZIZNetDeviceInfo();
    // The record is the caller's and must outlive the object.
    explicit ZIZNetDeviceInfo(DeviceInfoRecord* stored);
    ~ZIZNetDeviceInfo() = default;
    ZIZNetDeviceInfo(const ZIZNetDeviceInfo&) = delete;
    ZIZNetDeviceInfo& operator=(const ZIZNetDeviceInfo&) = delete;

    // TRUE for the statuses 2, 3, 4 and 5.
    BOOL GetDeviceStatus(int* status, bool refresh) override;
    BOOL QueryDeviceStatus(int* status, bool refresh) override;
    BOOL FindDevice(DeviceInfoRecord* record, int* useCallerRecord) override;
    BOOL CopyDeviceInfo(DeviceInfoRecord* out) override;

    // The status bytes and status of the record's printer; a printer that
    // does not answer gets status 5 and false.
    bool QueryStatusBySNMP(DeviceInfoRecord* record);
    bool RefreshStatusBySNMP(DeviceInfoRecord* record);
    // The extension text of the stored record's printer.
    bool QueryTextBySNMP(CString* text);
    CString GetTextBySNMP();

private:
    DeviceInfoRecord* m_stored;
    HalvernFramework::DiscoverySDK::SNetDiscovery m_discovery;
    int m_lookedUp = 0;
    int m_found = 0;
    DeviceInfoRecord m_own;
};
