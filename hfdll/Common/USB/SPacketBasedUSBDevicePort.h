/*
 * Declares the read-ahead port for USB printers, which holds its own copy of the description and
 * the USB port it reads through.
 */
#pragma once

#include "hfdll/Common/SPacketBasedDevicePort.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/Common/USB/SUSBDevicePort.h"

namespace HalvernFramework::Common::USB {

// The USB port behind 1024-byte read-ahead: what the description creates.
class HFDLL_API SPacketBasedUSBDevicePort : public SPacketBasedDevicePort {
public:
    ~SPacketBasedUSBDevicePort() override;
    bool releasePort() override;

private:
    // Only the description class may construct it.
    friend class SUSBDeviceInfo;
    SPacketBasedUSBDevicePort(const SUSBDeviceInfo& info, SUSBDeviceInfo::PortType portType,
                              const USBSDK::SUSBDeviceInfo& given);
    // Copies are private, so the base's pointer to the embedded port is never shared.
    SPacketBasedUSBDevicePort(const SPacketBasedUSBDevicePort&);
    SPacketBasedUSBDevicePort& operator=(const SPacketBasedUSBDevicePort&);

    SUSBDeviceInfo m_info;
    SUSBDevicePort m_port;
};

}  // namespace HalvernFramework::Common::USB
