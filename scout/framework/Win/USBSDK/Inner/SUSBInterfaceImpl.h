/*
 * Declares the Windows implementation behind a USB interface: an endpoint built on a shared device
 * implementation that adds timed bulk reads and writes, each reporting the bytes it moved.
 */
#pragma once

#include <cstdint>

#include "scout/framework/Win/USBSDK/Inner/SUSBDeviceImpl.h"

namespace HalvernFramework::USBSDK::Inner {

class SUSBInterfaceImpl : public SUSBEndpointImpl {
public:
    explicit SUSBInterfaceImpl(const SSharedPtr<SUSBDeviceImpl>& device);

    SUSBRes::E bulkRead(void* data, uint32_t size, uint32_t timeout, uint32_t& read);
    SUSBRes::E bulkWrite(const void* data, uint32_t size, uint32_t timeout, uint32_t& written);
};

}  // namespace HalvernFramework::USBSDK::Inner
