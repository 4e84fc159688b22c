// Identifies the USB printer behind an open port with the framework's USB
// discovery, and keeps what it found per port name.
#pragma once

#include <map>

#include "engine/core/DeviceInfoRecord.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/DiscoverySDK/SUSBDiscovery.h"
#include "win/cstring.h"
#include "win/types.h"

class USBDeviceFinder {
public:
    USBDeviceFinder() = default;
    ~USBDeviceFinder() = default;
    USBDeviceFinder(const USBDeviceFinder&) = delete;
    USBDeviceFinder& operator=(const USBDeviceFinder&) = delete;

    // The framework description of the port's printer into *out when its
    // model holds the requested one (or none is requested). The port is
    // closed in every case.
    void IdentifyDevice(HANDLE* port, const CString& devicePath, const CString& portName, const CString* model,
                        HalvernFramework::Common::USB::SUSBDeviceInfo* out);
    // The same into a record kept as the port's entry of Devices().
    void IdentifyAndStore(HANDLE* port, const CString& devicePath, const CString& portName, const CString* model);
    // Identifies the printer of every present USB printer port; false when
    // the ports cannot be listed or read.
    bool EnumerateDevices(const CString* model);

    const std::map<CString, DeviceInfoRecord>& Devices() const { return m_devices; }

private:
    struct Identified;
    // The status request, then the framework's look-up; the model's texts
    // when the printer is of the requested model.
    bool Identify(HANDLE* port, const CString& devicePath, const CString* model, Identified* found);

    HalvernFramework::DiscoverySDK::SUSBDiscovery m_discovery;
    std::map<CString, DeviceInfoRecord> m_devices;
    DeviceInfoRecord m_unused;
};
