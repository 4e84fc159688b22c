// The printing interface of an open device: bulk reads and writes.
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"
#include "hfdll/USBSDK/SUSBDevice.h"

namespace HalvernFramework::USBSDK {

namespace Inner {
class SUSBInterfaceImpl;
}

class HFDLL_API SUSBInterface {
public:
    explicit SUSBInterface(const SUSBDevice& device);
    ~SUSBInterface();
    SUSBInterface(const SUSBInterface&) = delete;
    SUSBInterface& operator=(const SUSBInterface&) = delete;

    SUSBRes::E open();
    SUSBRes::E open(uint8_t interfaceNumber);
    bool isOpened() const;
    void close();

    // One read of at most 4096 bytes.
    SUSBRes::E bulkRead(void* data, uint32_t size, uint32_t timeoutMs, uint32_t& read);
    // All of data, in pieces of at most 4096 bytes, within the time-out.
    SUSBRes::E bulkWrite(const void* data, uint32_t size, uint32_t timeoutMs, uint32_t& written);
    SUSBRes::E setAltSetting(uint8_t altSetting);
    SUSBRes::E bulkTransfer(uint8_t endpoint, void* data, uint32_t size, uint32_t timeoutMs, uint32_t& transferred);

private:
    Inner::SUSBInterfaceImpl* m_impl;
};

}  // namespace HalvernFramework::USBSDK
