/*
 * Embeds a USB port, installs it as the inner port with 1024-byte read-ahead, and closes it on
 * destruction.
 */
#include "hfdll/Common/USB/SPacketBasedUSBDevicePort.h"

namespace HalvernFramework::Common::USB {

SPacketBasedUSBDevicePort::SPacketBasedUSBDevicePort(const SUSBDeviceInfo& info, SUSBDeviceInfo::PortType portType,
                                                     const USBSDK::SUSBDeviceInfo& given)
    : m_info(info), m_port(info, portType, given)
{
    setDevicePort(&m_port);
    setReadPacketSize(1024);
}

SPacketBasedUSBDevicePort::~SPacketBasedUSBDevicePort()
{
    if (devicePort())
        devicePort()->close();
    // Detaching clears the base's pointer to the member port before that member is destroyed.
    setDevicePort(nullptr);
}

bool SPacketBasedUSBDevicePort::releasePort()
{
    return releaseThrough(m_info);
}

}  // namespace HalvernFramework::Common::USB
