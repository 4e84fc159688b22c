// The control channel of an open device: printing-class and vendor requests
// from device to host.
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"
#include "hfdll/USBSDK/SUSBDevice.h"

namespace HalvernFramework::USBSDK {

namespace Inner {
class SUSBDeviceControlImpl;
}

class HFDLL_API SUSBDeviceControl {
public:
    explicit SUSBDeviceControl(const SUSBDevice& device);
    ~SUSBDeviceControl();
    SUSBDeviceControl(const SUSBDeviceControl&) = delete;
    SUSBDeviceControl& operator=(const SUSBDeviceControl&) = delete;

    SUSBRes::E open();
    bool isOpened() const;
    void close();

    // requestType 0xC1 (vendor) or 0xA1 (class, the device ID); others PIPE.
    SUSBRes::E controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, void* data,
                               uint16_t length, uint32_t timeoutMs, uint16_t& transferred);
    SUSBRes::E reset();
    SUSBRes::E setActiveConfiguration(uint8_t configuration);

private:
    Inner::SUSBDeviceControlImpl* m_impl;
};

}  // namespace HalvernFramework::USBSDK
