/*
 * Wraps a private SUSBDevicePort as the device port of a packet-based reader that reads 1024 bytes
 * at a time. Releasing the port closes it and asks its own copy of the description to delete it.
 */
#include "scout/framework/Cmn/Common/USB/SPacketBasedUSBDevicePort.h"

namespace HalvernFramework::Common::USB {

namespace {

constexpr uint32_t kReadPacketSize = 1024;

}  // namespace

SPacketBasedUSBDevicePort::SPacketBasedUSBDevicePort(const SUSBDeviceInfo& description,
                                                     SUSBDeviceInfo::PortType portType,
                                                     const USBSDK::SUSBDeviceInfo& device)
    : m_description(description), m_port(description, portType, device)
{
    setDevicePort(&m_port);
    setReadPacketSize(kReadPacketSize);
}

SPacketBasedUSBDevicePort::~SPacketBasedUSBDevicePort()
{
    close();
    // Detaches the inner port here, because m_port is destroyed with the members once this body
    // ends.
    setDevicePort(nullptr);
}

bool SPacketBasedUSBDevicePort::releasePort()
{
    const bool closed = close();
    m_description.deletePort(this);  // nothing of this object is touched after
    return closed;
}

}  // namespace HalvernFramework::Common::USB
