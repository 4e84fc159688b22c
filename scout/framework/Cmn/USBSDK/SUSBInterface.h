#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/USBSDK/SUSBDevice.h"

namespace HalvernFramework::USBSDK {

namespace Inner {
class SUSBInterfaceImpl;
}

// The bulk pipes of an opened printer; one open interface object per device.
class SUSBInterface : private SNoncopyable {
public:
    explicit SUSBInterface(const SUSBDevice& device);
    ~SUSBInterface();

    SUSBRes::E open();
    bool isOpened() const;
    // One read request of at most 4096 bytes.
    SUSBRes::E bulkRead(void* data, uint32_t size, uint32_t timeout, uint32_t& read);
    // 4096-byte pieces, all within one time-out.
    SUSBRes::E bulkWrite(const void* data, uint32_t size, uint32_t timeout, uint32_t& written);

private:
    Inner::SUSBInterfaceImpl* m_impl;
};

}  // namespace HalvernFramework::USBSDK
