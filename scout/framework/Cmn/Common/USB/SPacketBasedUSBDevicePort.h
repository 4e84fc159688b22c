#pragma once

#include "scout/framework/Cmn/Common/SPacketBasedDevicePort.h"
#include "scout/framework/Cmn/Common/USB/SUSBDevicePort.h"

namespace HalvernFramework::Common::USB {

// The port a USB description makes: its own SUSBDevicePort behind a read
// buffer of 1024-byte packets.
class SPacketBasedUSBDevicePort : public SPacketBasedDevicePort {
public:
    SPacketBasedUSBDevicePort(const SUSBDeviceInfo& description, SUSBDeviceInfo::PortType portType,
                              const USBSDK::SUSBDeviceInfo& device);
    ~SPacketBasedUSBDevicePort() override;
    SPacketBasedUSBDevicePort(const SPacketBasedUSBDevicePort&) = delete;
    SPacketBasedUSBDevicePort& operator=(const SPacketBasedUSBDevicePort&) = delete;

    bool releasePort() override;

private:
    SUSBDeviceInfo m_description;
    SUSBDevicePort m_port;
};

}  // namespace HalvernFramework::Common::USB
