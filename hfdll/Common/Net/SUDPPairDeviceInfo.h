/*
 * Holds the settings for a printer reached over a pair of UDP sockets. It adds two ports to the
 * address and ports of SUDPDeviceInfo. SUDPPairDevicePort reads all of them when it opens: it
 * binds and connects one socket for writing and one for reading.
 */
#pragma once

#include "hfdll/Common/Net/SUDPDeviceInfo.h"

namespace HalvernFramework::Common::Net {

// Declared ahead so createSUDPPairDevicePort can name its return type; the port's header includes
// this one.
class SUDPPairDevicePort;

// A printer reached over two UDP channels: outgoing from the local outgoing
// port to the printer's remote outgoing port, incoming on the local port from
// the printer's port.
class HFDLL_API SUDPPairDeviceInfo : public SUDPDeviceInfo {
public:
    SUDPPairDeviceInfo();
    SUDPPairDeviceInfo(const wchar_t* ip, unsigned short port, unsigned short localPort,
                       unsigned short remoteOutgoingPort, unsigned short localOutgoingPort);
    SUDPPairDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port, unsigned short localPort,
                       unsigned short remoteOutgoingPort, unsigned short localOutgoingPort);
    SUDPPairDeviceInfo(const SNetDeviceInfo& other);
    SUDPPairDeviceInfo(const SNetDeviceInfo& other, unsigned short localPort);
    SUDPPairDeviceInfo(const SUDPDeviceInfo& other);
    SUDPPairDeviceInfo(const SUDPDeviceInfo& other, unsigned short remoteOutgoingPort,
                       unsigned short localOutgoingPort);
    SUDPPairDeviceInfo(const SUDPPairDeviceInfo& other);
    SUDPPairDeviceInfo& operator=(const SUDPPairDeviceInfo& other);
    ~SUDPPairDeviceInfo() override;

    unsigned short getRemoteOutgoingPort() const { return m_remoteOutgoingPort; }
    void setRemoteOutgoingPort(unsigned short port) { m_remoteOutgoingPort = port; }
    unsigned short getLocalOutgoingPort() const { return m_localOutgoingPort; }
    void setLocalOutgoingPort(unsigned short port) { m_localOutgoingPort = port; }

    // SDevice::open calls this and keeps the result until dropPort closes it and calls
    // releasePort.
    ISDevicePort* createPort() const override;
    SUDPPairDevicePort* createSUDPPairDevicePort() const;

private:
    // The outgoing socket connects to this printer port. The local outgoing port below is the one
    // it binds to.
    unsigned short m_remoteOutgoingPort;
    unsigned short m_localOutgoingPort;
};

}  // namespace HalvernFramework::Common::Net
