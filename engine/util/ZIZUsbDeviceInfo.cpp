/*
 * Finds a USB printer's control port by model and port name. Takes the serial number from the
 * device path and the vendor, model and IDs from the framework's USB discovery. Instantiates
 * ZIZUsbDeviceInfoT for DeviceInfoRecord.
 */
#include "engine/util/ZIZUsbDeviceInfo.h"

#include "engine/util/FrameworkText.h"
#include "engine/util/ZIZUsbDeviceInfoImpl.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/DiscoverySDK/SUSBDiscovery.h"
#include "win/handle.h"

HANDLE SearchUsbPort(const CString& model, const CString& portName, UsbPortFound* found)
{
    int state = 0;
    HANDLE port = OpenUSBControlPortByName(model, portName, &state, &found->deviceId, &found->devicePath);
    // No path means no interface had that name, so the serial number and description stay empty.
    if (found->devicePath.IsEmpty())
        return port;
    GetUSBSerialFromDevicePath(found->devicePath, &found->serialNumber);
    // After a match, the serial number is never left empty.
    if (found->serialNumber.IsEmpty())
        found->serialNumber = L"N/A";
    // The framework's description of the device on that interface.
    HalvernFramework::Common::USB::SUSBDeviceInfo description;
    description.setRegistryPath(found->devicePath.GetString());
    // When discovery finds no description, the vendor and model stay empty, and FindDevice keeps
    // the record's own model name.
    if (HalvernFramework::DiscoverySDK::SUSBDiscovery().findDevice(description)) {
        found->vendorName = FrameworkText(description.getVendorName());
        found->modelName = FrameworkText(description.getModelName());
        found->vendorId = description.getVendorId();
        found->productId = description.getProductId();
    }
    return port;
}

template class ZIZUsbDeviceInfoT<DeviceInfoRecord>;
