// An enumerated printer's device file, opened for overlapped I/O. Control
// requests and bulk transfers go through the channels opened on it
// (SUSBDeviceControl, SUSBInterface), at most one of each kind at a time.
#pragma once

#include <cstdint>

#include "hfdll/Common/SSharedPtr.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/USBSDK/SUSBDescriptors.h"
#include "hfdll/USBSDK/SUSBDeviceInfo.h"
#include "hfdll/USBSDK/SUSBRes.h"

namespace HalvernFramework::USBSDK {

namespace Inner {
class SUSBDeviceImpl;
}

class HFDLL_API SUSBDevice {
public:
    explicit SUSBDevice(const SUSBDeviceInfo& info);
    SUSBDevice(const SUSBDevice& other);
    SUSBDevice& operator=(const SUSBDevice& other);
    ~SUSBDevice();

    SUSBRes::E open();
    bool isOpened() const;
    // False while not open or while a channel is open on the device.
    bool close();
    // Configuration descriptors are not available from the printing class driver.
    bool getConfigurationDescriptor(uint8_t index, SUSBConfigurationDescriptor& descriptor) const;

    const SSharedPtr<Inner::SUSBDeviceImpl>& impl() const { return m_impl; }

private:
    SSharedPtr<Inner::SUSBDeviceImpl> m_impl;
};

}  // namespace HalvernFramework::USBSDK
