/*
 * Declares the port that SDMDeviceInfo creates: a packet-based wrapper that owns both a
 * description copy and the inner port-library port it reads ahead for.
 */
#pragma once

#include "hfdll/Common/DM/SDMDeviceInfo.h"
#include "hfdll/Common/DM/SDMDevicePort.h"
#include "hfdll/Common/SPacketBasedDevicePort.h"

namespace HalvernFramework::Common::DM {

// The port-library port behind 1024-byte read-ahead: what the description creates.
class HFDLL_API SPacketBasedDMDevicePort : public SPacketBasedDevicePort {
public:
    ~SPacketBasedDMDevicePort() override;
    bool releasePort() override;

private:
    friend class SDMDeviceInfo;
    // Private with a friend, so only SDMDeviceInfo's createPort can make one.
    explicit SPacketBasedDMDevicePort(const SDMDeviceInfo& info);
    SPacketBasedDMDevicePort(const SPacketBasedDMDevicePort&);
    SPacketBasedDMDevicePort& operator=(const SPacketBasedDMDevicePort&);

    // The copy that releasePort destroys this port through.
    SDMDeviceInfo m_info;
    SDMDevicePort m_port;
};

}  // namespace HalvernFramework::Common::DM
