/*
 * Declares the port that opens a USB printer. It holds a copy of the description and the record it
 * was made from, and after open it also holds the device together with its control handle and
 * bulk-pipe handle.
 */
#pragma once

#include "scout/framework/Cmn/Common/ISDevicePort.h"
#include "scout/framework/Cmn/Common/USB/SUSBDeviceInfo.h"
#include "scout/framework/Cmn/USBSDK/SUSBDevice.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceControl.h"
#include "scout/framework/Cmn/USBSDK/SUSBInterface.h"

namespace HalvernFramework::Common::USB {

// A USB printer's bulk pipes and endpoint zero. It opens the enumerated
// record it was given while that is valid, else it searches for the one
// printer the description's identity names.
class SUSBDevicePort : public ISDevicePort {
public:
    SUSBDevicePort(const SUSBDeviceInfo& description, SUSBDeviceInfo::PortType portType,
                   const USBSDK::SUSBDeviceInfo& device);
    ~SUSBDevicePort() override;
    SUSBDevicePort(const SUSBDevicePort&) = delete;
    SUSBDevicePort& operator=(const SUSBDevicePort&) = delete;

    bool releasePort() override;
    SDevicePortRes::E open() override;
    // The device pointer alone marks the port as open; open sets all three handles together, and
    // close clears all three.
    bool isOpened() const override { return m_device != nullptr; }
    SDevicePortRes::E write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout) override;
    SDevicePortRes::E read(void* data, uint32_t size, uint32_t& read, uint32_t timeout) override;
    // No read buffer is kept at this level, so there is nothing to reset.
    bool resetReadBuffer() override { return true; }
    SDevicePortRes::E requestOnEndpointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                            unsigned short index, void* data, unsigned short length,
                                            uint32_t& transferred, uint32_t timeout) override;
    bool close() override;
    bool getLocalIpAddress(unsigned char (&address)[16]) const override;
    bool getLocalIpAddress(unsigned char (&address)[4]) const override;
    bool getLocalIpAddress(HFString& address) const override;

private:
    SUSBDeviceInfo m_description;
    SUSBDeviceInfo::PortType m_portType;
    USBSDK::SUSBDeviceInfo m_requestedDevice;
    // The record actually opened: either m_requestedDevice or the single search result.
    USBSDK::SUSBDeviceInfo m_openedDevice;
    // Owned by the port and null while it is closed; m_control and m_pipes below are built on it
    // and follow the same rule.
    USBSDK::SUSBDevice* m_device;
    USBSDK::SUSBDeviceControl* m_control;
    USBSDK::SUSBInterface* m_pipes;
};

}  // namespace HalvernFramework::Common::USB
