// IDeviceInfo of a USB printer, found by its port name among the USB
// printing interfaces and asked with the printing class's requests.
#pragma once

#include "engine/util/IDeviceInfo.h"

template <class Record> class ZIZUsbDeviceInfoT : public IDeviceInfoT<Record> {
public:
    // The target is the object's own record.
    ZIZUsbDeviceInfoT();
    // The target is the caller's record, which must outlive the object.
    explicit ZIZUsbDeviceInfoT(Record* target);
    ~ZIZUsbDeviceInfoT() = default;
    ZIZUsbDeviceInfoT(const ZIZUsbDeviceInfoT&) = delete;
    ZIZUsbDeviceInfoT& operator=(const ZIZUsbDeviceInfoT&) = delete;

    // FALSE until the printer was found; a status 13 is reported as 14 with FALSE.
    BOOL GetDeviceStatus(int* status, bool refresh) override;
    BOOL QueryDeviceStatus(int* status, bool refresh) override;
    int FindDevice(Record* out, int* mode) override;
    int CopyDeviceInfo(Record* out) override;

    // The status request to the target's port: the status (5 when the port
    // is not there or does not answer) into *status and the target; true
    // when the port was found.
    bool RefreshStatus(int* status);

private:
    Record* m_target;
    int m_searched = 0;
    int m_found = 0;
    int m_lastUsbStatus = 5;
    Record m_own;
};

extern template class ZIZUsbDeviceInfoT<DeviceInfoRecord>;
using ZIZUsbDeviceInfo = ZIZUsbDeviceInfoT<DeviceInfoRecord>;
