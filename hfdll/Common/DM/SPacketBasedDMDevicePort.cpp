/*
 * Puts a port-library port behind 1024-byte packet read-ahead. The destructor closes and detaches
 * the inner port, and releasePort destroys this object through its held description.
 */
#include "hfdll/Common/DM/SPacketBasedDMDevicePort.h"

namespace HalvernFramework::Common::DM {

SPacketBasedDMDevicePort::SPacketBasedDMDevicePort(const SDMDeviceInfo& info) : m_info(info), m_port(info)
{
    setDevicePort(&m_port);
    setReadPacketSize(1024);
}

SPacketBasedDMDevicePort::~SPacketBasedDMDevicePort()
{
    if (devicePort())
        devicePort()->close();
    setDevicePort(nullptr);
}

bool SPacketBasedDMDevicePort::releasePort()
{
    return releaseThrough(m_info);
}

}  // namespace HalvernFramework::Common::DM
