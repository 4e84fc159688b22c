/*
 * Declares the control-transfer object over a shared opened device; it is an endpoint whose base
 * open() must succeed before controlTransfer moves data.
 */
#pragma once

#include <cstdint>

#include "scout/framework/Win/USBSDK/Inner/SUSBDeviceImpl.h"

namespace HalvernFramework::USBSDK::Inner {

class SUSBDeviceControlImpl : public SUSBEndpointImpl {
public:
    explicit SUSBDeviceControlImpl(const SSharedPtr<SUSBDeviceImpl>& device);

    SUSBRes::E controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, void* data,
                               uint16_t length, uint32_t timeout, uint16_t& transferred);
};

}  // namespace HalvernFramework::USBSDK::Inner
