#pragma once

#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"
#include "scout/framework/Cmn/USBSDK/SUSBRes.h"

namespace HalvernFramework::USBSDK {

namespace Inner {
class SUSBDeviceImpl;
}

// One enumerated printer, opened by the device path of its printing
// interface. The file stays open until the last of this object and the
// interface and control objects made over it is gone.
class SUSBDevice {
public:
    explicit SUSBDevice(const SUSBDeviceInfo& info);
    ~SUSBDevice();

    // Opens the printer exclusively for overlapped I/O; a device opens once.
    SUSBRes::E open();

    const SSharedPtr<Inner::SUSBDeviceImpl>& impl() const { return m_impl; }

private:
    SSharedPtr<Inner::SUSBDeviceImpl> m_impl;
};

}  // namespace HalvernFramework::USBSDK
