// The members of ZIZUsbDeviceInfoT, for the files that instantiate it.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/util/DeviceRecordRules.h"
#include "engine/util/UsbPrinterPorts.h"
#include "engine/util/ZIZUsbDeviceInfo.h"
#include "win/cstring.h"
#include "win/types.h"

// What the search of a USB port found.
struct UsbPortFound {
    // Empty when no interface has the port's name.
    CString devicePath;
    CString deviceId;
    // The instance of the device behind the path; "N/A" when it has none.
    CString serialNumber;
    // From the framework's description of the device; empty and 0 when it
    // has none.
    CString vendorName;
    CString modelName;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// The printing interface of that port name (any case): its path, device ID
// and description. The open interface when it answered its device ID, else
// 0; an interface is open only when its path was found.
HANDLE SearchUsbPort(const CString& model, const CString& portName, UsbPortFound* found);

template <class Record> ZIZUsbDeviceInfoT<Record>::ZIZUsbDeviceInfoT() : m_target(&m_own)
{
}

template <class Record> ZIZUsbDeviceInfoT<Record>::ZIZUsbDeviceInfoT(Record* target) : m_target(target)
{
}

template <class Record> int ZIZUsbDeviceInfoT<Record>::FindDevice(Record* out, int* mode)
{
    const bool outMode = mode && *mode != 0;
    // The result goes into the record that names the printer; the other one
    // is made equal to it.
    Record* searched = outMode ? out : m_target;
    if (searched->portName.IsEmpty())
        return 0;
    if (m_searched) {
        *out = *m_target;
        return m_found;
    }
    UsbPortFound printer;
    HANDLE port = SearchUsbPort(searched->modelName, searched->portName, &printer);
    m_searched = 1;
    m_found = printer.devicePath.IsEmpty() ? 0 : 1;
    if (m_found) {
        searched->found = 1;
        searched->connectionKind = 1;
        searched->serialNumber = printer.serialNumber;
        searched->vendorName = printer.vendorName;
        searched->vendorId = printer.vendorId;
        searched->productId = printer.productId;
        searched->deviceId = printer.deviceId;
        searched->devicePath = printer.devicePath;
        if (!printer.modelName.IsEmpty())
            searched->modelName = printer.modelName;
    } else {
        out->status = 5;
        m_target->status = 5;
    }
    RemoveFirstSeries(searched->modelName);
    if (outMode)
        *m_target = *out;
    else
        *out = *m_target;

    if (m_found && port) {
        CString text;
        if (GetEXTInfoFromDeviceID(&port, m_target->deviceId, &text)) {
            m_target->extInfo = text;
            out->extInfo = text;
        }
        NormalisePrinterNames(*m_target, *out);
        m_lastUsbStatus = GetUSBPrinterStatus(&port, m_target->rawStatus);
        m_target->status = m_lastUsbStatus;
        out->status = m_lastUsbStatus;
        std::memcpy(out->rawStatus, m_target->rawStatus, sizeof out->rawStatus);
    }
    return m_found;
}

template <class Record> bool ZIZUsbDeviceInfoT<Record>::RefreshStatus(int* status)
{
    wchar_t path[kDevicePathChars] = {};
    HANDLE port = GetUSBControlPortName(m_target->modelName, m_target->portName, nullptr, path);
    const bool found = port != nullptr;
    // The request closes the port.
    m_lastUsbStatus = found ? GetUSBPrinterStatus(&port, m_target->rawStatus) : 5;
    *status = m_lastUsbStatus;
    m_target->status = m_lastUsbStatus;
    if (m_lastUsbStatus == 5)
        std::memset(m_target->rawStatus, 0, sizeof m_target->rawStatus);
    return found;
}

template <class Record> BOOL ZIZUsbDeviceInfoT<Record>::GetDeviceStatus(int* status, bool refresh)
{
    if (refresh) {
        m_searched = 0;
        Record scratch;
        int targetMode = 0;
        static_cast<IDeviceInfoT<Record>*>(this)->FindDevice(&scratch, &targetMode);
    } else if (RefreshStatus(status)) {
        m_found = 1;
    }
    if (!m_found)
        return FALSE;
    if (m_lastUsbStatus == 13) {
        *status = 14;
        return FALSE;
    }
    *status = m_lastUsbStatus;
    return TRUE;
}

template <class Record> BOOL ZIZUsbDeviceInfoT<Record>::QueryDeviceStatus(int* status, bool refresh)
{
    return static_cast<IDeviceInfoT<Record>*>(this)->GetDeviceStatus(status, refresh);
}

template <class Record> int ZIZUsbDeviceInfoT<Record>::CopyDeviceInfo(Record* out)
{
    CopyIdentification(*m_target, *out);
    return 1;
}
