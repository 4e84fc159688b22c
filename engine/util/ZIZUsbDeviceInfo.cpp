#include "engine/core/ZIZUsbDeviceInfo.h"

#include <cstring>

#include "engine/util/DeviceRecordText.h"
#include "engine/util/StringUtil.h"
#include "engine/util/UsbPrinterPorts.h"
#include "win/codepage.h"
#include "win/handle.h"

ZIZUsbDeviceInfo::ZIZUsbDeviceInfo(DeviceInfoRecord* stored) : m_stored(stored)
{
}

BOOL ZIZUsbDeviceInfo::FindDevice(DeviceInfoRecord* record, int* useCallerRecord)
{
    if (m_lookedUp) {
        *record = *m_stored;
        return m_found;
    }
    const bool callerMode = useCallerRecord && *useCallerRecord != 0;
    DeviceInfoRecord* target = callerMode ? record : m_stored;
    CString devicePath;
    CString deviceId;
    int result = 0;
    HANDLE port = OpenUSBControlPortByName(target->modelName, target->portName, &result, &deviceId, &devicePath);
    bool found = false;
    CString serial;
    if (!devicePath.IsEmpty()) {
        GetUSBSerialFromDevicePath(devicePath, &serial);
        target->isUsb = 1;
        found = true;
    }
    if (found) {
        target->isFound = 1;
        target->serialNumber = serial;
        target->vendorName.Empty();
        target->vendorId = 0;
        target->deviceId = deviceId;
        target->modelName.Empty();
        target->productId = 0;
        if (!callerMode)
            target->usbDevicePathA = WideToMultiByte(std::wstring(devicePath.GetString()), CP_ACP);
    } else {
        target->status = 5;
    }
    RemoveFirstSeries(target->modelName);
    if (callerMode)
        *m_stored = *record;
    else
        *record = *m_stored;
    m_lookedUp = 1;
    m_found = found ? 1 : 0;

    if (port && found) {
        CString text;
        if (GetEXTInfoFromDeviceID(&port, m_stored->deviceId, &text)) {
            m_stored->extInfo = text;
            record->extInfo = text;
        }
        CString model;
        if (ModelOfDeviceId(m_stored->deviceId, &model)) {
            m_stored->modelName = model;
            record->modelName = model;
        }
        const CString display = DisplayNameOf(m_stored->modelName);
        m_stored->displayName = display;
        record->displayName = display;
        m_status = GetUSBPrinterStatus(&port, m_stored->statusBytes);
        m_stored->status = m_status;
        record->status = m_status;
        std::memcpy(record->statusBytes, m_stored->statusBytes, sizeof record->statusBytes);
    } else if (port) {
        CloseHandle(port);
    }
    return m_found;
}

bool ZIZUsbDeviceInfo::RefreshStatus(int* status)
{
    wchar_t path[kDevicePathChars] = {};
    HANDLE port = GetUSBControlPortName(m_stored->modelName, m_stored->portName, nullptr, path);
    const bool answered = port != nullptr;
    m_status = answered ? GetUSBPrinterStatus(&port, m_stored->statusBytes) : 5;
    *status = m_status;
    m_stored->status = m_status;
    if (m_status == 5)
        std::memset(m_stored->statusBytes, 0, sizeof m_stored->statusBytes);
    return answered;
}

BOOL ZIZUsbDeviceInfo::GetDeviceStatus(int* status, bool refresh)
{
    if (refresh) {
        m_lookedUp = 0;
        DeviceInfoRecord fresh;
        int ownRecord = 0;
        static_cast<IDeviceInfo*>(this)->FindDevice(&fresh, &ownRecord);
    } else if (RefreshStatus(status)) {
        m_found = 1;
    }
    if (!m_found)
        return FALSE;
    if (m_status == 13) {
        *status = 14;
        return FALSE;
    }
    *status = m_status;
    return TRUE;
}

BOOL ZIZUsbDeviceInfo::QueryDeviceStatus(int* status, bool refresh)
{
    return static_cast<IDeviceInfo*>(this)->GetDeviceStatus(status, refresh);
}

BOOL ZIZUsbDeviceInfo::CopyDeviceInfo(DeviceInfoRecord* out)
{
    CopySharedFields(*m_stored, out);
    out->number1 = m_stored->number1;
    return 1;
}
