// IDeviceInfo of a network printer: found at the address of its record with
// the framework's network discovery, its status read over SNMP.
#pragma once

#include "engine/util/IDeviceInfo.h"
#include "hfdll/DiscoverySDK/SNetDiscovery.h"
#include "win/cstring.h"

template <class Record> class ZIZNetDeviceInfoT : public IDeviceInfoT<Record> {
public:
    // The target is the object's own record.
    ZIZNetDeviceInfoT();
    // The target is the caller's record, which must outlive the object.
    explicit ZIZNetDeviceInfoT(Record* target);
    ~ZIZNetDeviceInfoT() = default;
    ZIZNetDeviceInfoT(const ZIZNetDeviceInfoT&) = delete;
    ZIZNetDeviceInfoT& operator=(const ZIZNetDeviceInfoT&) = delete;

    // TRUE for the statuses 2, 3, 4 and 5.
    BOOL GetDeviceStatus(int* status, bool refresh) override;
    BOOL QueryDeviceStatus(int* status, bool refresh) override;
    int FindDevice(Record* out, int* mode) override;
    int CopyDeviceInfo(Record* out) override;

    // The status bytes and status of the record's printer; a printer that
    // does not answer gets status 5 and false.
    bool QueryStatusBySNMP(Record* record);
    bool RefreshStatusBySNMP(Record* record);
    // The extension text of the target's printer.
    bool QueryTextBySNMP(CString* text);
    CString GetTextBySNMP();

private:
    Record* m_target;
    HalvernFramework::DiscoverySDK::SNetDiscovery m_discovery;
    int m_searched = 0;
    int m_found = 0;
    Record m_own;
};

extern template class ZIZNetDeviceInfoT<DeviceInfoRecord>;
using ZIZNetDeviceInfo = ZIZNetDeviceInfoT<DeviceInfoRecord>;
