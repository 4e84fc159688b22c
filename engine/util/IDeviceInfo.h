// A printer found and asked through its connection: its status and its
// record. A template over the record, as TesselApp's record is another type
// with the same named fields.
#pragma once

#include "engine/core/DeviceInfoRecord.h"
#include "win/types.h"

template <class Record> class IDeviceInfoT {
public:
    // refresh: the printer is searched afresh before its status is reported.
    virtual BOOL GetDeviceStatus(int* status, bool refresh) = 0;
    virtual BOOL QueryDeviceStatus(int* status, bool refresh) = 0;
    // Non-zero when the printer was found. mode non-zero: the printer that
    // `out` describes is searched and the object's target takes the result;
    // mode zero: the target's printer, and `out` takes the result.
    virtual int FindDevice(Record* out, int* mode) = 0;
    // The target into `out`; 1.
    virtual int CopyDeviceInfo(Record* out) = 0;

protected:
    // Never deleted through the interface.
    ~IDeviceInfoT() = default;
};

using IDeviceInfo = IDeviceInfoT<DeviceInfoRecord>;
