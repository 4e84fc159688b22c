#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/USBSDK/SUSBDevice.h"

namespace HalvernFramework::USBSDK {

namespace Inner {
class SUSBDeviceControlImpl;
}

// Endpoint zero of an opened printer, as far as the printing-class driver
// passes requests to it; one open control object per device.
class SUSBDeviceControl : private SNoncopyable {
public:
    explicit SUSBDeviceControl(const SUSBDevice& device);
    ~SUSBDeviceControl();

    SUSBRes::E open();
    bool isOpened() const;
    // Device-to-host requests of the interface: vendor (0xC1) and the class's
    // GET_DEVICE_ID and GET_PORT_STATUS (0xA1).
    SUSBRes::E controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, void* data,
                               uint16_t length, uint32_t timeout, uint16_t& transferred);

private:
    Inner::SUSBDeviceControlImpl* m_impl;
};

}  // namespace HalvernFramework::USBSDK
