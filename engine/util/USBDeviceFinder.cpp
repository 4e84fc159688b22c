/*
 * Identifies USB printers and keeps their records by port name. EnumerateDevices clears the map,
 * walks the USB printer interfaces and opens each device path for reading and writing. It hands
 * each open handle to IdentifyAndStore. Identify reads the status while the port is open, then
 * looks the device up in the framework by its registry path and falls back to the port for the ID
 * and the model. It filters by model, and for wanted printers reads the extension and firmware
 * texts. Then it closes the port and clears the caller's handle.
 */
#include "engine/util/USBDeviceFinder.h"

#include <cstring>

#include "engine/util/DeviceFiles.h"
#include "engine/util/FrameworkText.h"
#include "engine/util/UsbPrinterInterfaces.h"
#include "engine/util/UsbPrinterPorts.h"
#include "win/file.h"

using HalvernFramework::Common::USB::SUSBDeviceInfo;

struct USBDeviceFinder::Identified {
    SUSBDeviceInfo info;
    // The 5 is overwritten by the status query, which is the first step of Identify.
    int status = 5;
    BYTE statusBytes[8] = {};
    CString deviceId;
    CString model;
    CString extension;
    CString firmware;
};

bool USBDeviceFinder::Identify(HANDLE* port, const CString& devicePath, const CString* model, Identified* found)
{
    found->status = QueryUSBPrinterStatus(*port, found->statusBytes);
    found->info.setRegistryPath(devicePath.GetString());
    m_discovery.findDevice(found->info);
    found->deviceId = FrameworkText(found->info.getDeviceId());
    // The framework cannot read the ID while the port is open here; the port can.
    if (found->deviceId.IsEmpty())
        GetDeviceID(*port, &found->deviceId);
    found->model = FrameworkText(found->info.getModelName());
    if (found->model.IsEmpty())
        GetModelFromDeviceID(found->deviceId, &found->model);
    // No model, or an empty one, accepts every printer; otherwise the found model must contain the
    // requested text.
    const bool wanted = !model || model->IsEmpty() || found->model.Find(*model) >= 0;
    if (wanted) {
        // Both reads need the port, so they come before it is closed; unwanted printers skip them.
        GetEXTInfoFromDeviceID(port, found->deviceId, &found->extension);
        GetShortFWVersionFromDeviceID(*port, found->deviceId, &found->firmware);
    }
    // The port is closed on both outcomes, and the caller's handle is set to null so that it never
    // keeps a closed handle.
    CloseDeviceHandle(*port);
    *port = nullptr;
    return wanted;
}

void USBDeviceFinder::IdentifyDevice(HANDLE* port, const CString& devicePath, const CString&, const CString* model,
                                     SUSBDeviceInfo* out)
{
    Identified found;
    // A null out still identifies the printer and closes the port.
    if (Identify(port, devicePath, model, &found) && out)
        *out = found.info;
}

void USBDeviceFinder::IdentifyAndStore(HANDLE* port, const CString& devicePath, const CString& portName,
                                       const CString* model)
{
    Identified found;
    const bool wanted = Identify(port, devicePath, model, &found);
    if (!wanted)
        return;
    DeviceInfoRecord record;
    record.status = found.status;
    std::memcpy(record.rawStatus, found.statusBytes, sizeof record.rawStatus);
    record.usbDevicePath = devicePath;
    record.portName = portName;
    record.serialNumber = FrameworkText(found.info.getSerialNumber());
    // The record gets "N/A" when the framework reports no serial number.
    if (record.serialNumber.IsEmpty())
        record.serialNumber = L"N/A";
    record.vendorName = FrameworkText(found.info.getVendorName());
    record.deviceId = found.deviceId;
    record.productId = found.info.getProductId();
    record.vendorId = found.info.getVendorId();
    record.modelName = found.model;
    record.text4 = found.extension;
    record.text14 = found.firmware;
    // Keyed by port name, so a second device on the same port replaces the first one.
    m_devices[portName] = record;
}

bool USBDeviceFinder::EnumerateDevices(const CString* model)
{
    m_devices.clear();
    UsbPrinterInterfaces ports;
    if (!ports.HasList())
        return false;
    while (ports.Next()) {
        CString path;
        // A path that cannot be read ends the whole enumeration with false, but the entries
        // already stored are kept.
        if (!ports.ReadDevicePath(&path))
            return false;
        HANDLE port = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Devices that fail to open are skipped without a record.
        if (port != INVALID_HANDLE_VALUE)
            IdentifyAndStore(&port, path, ports.PortName(), model);
    }
    return true;
}
