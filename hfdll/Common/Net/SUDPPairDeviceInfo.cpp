/*
 * Builds the UDP-pair description: a UDP description with two more port numbers, a remote outgoing
 * port and a local outgoing port. Each constructor sets both to 0 unless it is given them.
 * createPort delegates to createSUDPPairDevicePort. That function allocates a SUDPPairDevicePort
 * over this description with non-throwing new, so it returns nullptr when memory runs out.
 */
#include "hfdll/Common/Net/SUDPPairDeviceInfo.h"

#include <new>

#include "hfdll/Common/Net/SUDPPairDevicePort.h"

namespace HalvernFramework::Common::Net {

SUDPPairDeviceInfo::SUDPPairDeviceInfo() : m_remoteOutgoingPort(0), m_localOutgoingPort(0)
{
}

// Forwards the address, remote port and local port to the UDP base; the two outgoing ports are
// kept only in this class.
SUDPPairDeviceInfo::SUDPPairDeviceInfo(const wchar_t* ip, unsigned short port, unsigned short localPort,
                                       unsigned short remoteOutgoingPort, unsigned short localOutgoingPort)
    : SUDPDeviceInfo(ip, port, localPort), m_remoteOutgoingPort(remoteOutgoingPort),
      m_localOutgoingPort(localOutgoingPort)
{
}

SUDPPairDeviceInfo::SUDPPairDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port,
                                       unsigned short localPort, unsigned short remoteOutgoingPort,
                                       unsigned short localOutgoingPort)
    : SUDPDeviceInfo(ip, dns, port, localPort), m_remoteOutgoingPort(remoteOutgoingPort),
      m_localOutgoingPort(localOutgoingPort)
{
}

// Starting from a plain network description, the local port and both outgoing ports all start at
// 0.
SUDPPairDeviceInfo::SUDPPairDeviceInfo(const SNetDeviceInfo& other)
    : SUDPDeviceInfo(other), m_remoteOutgoingPort(0), m_localOutgoingPort(0)
{
}

SUDPPairDeviceInfo::SUDPPairDeviceInfo(const SNetDeviceInfo& other, unsigned short localPort)
    : SUDPDeviceInfo(other, localPort), m_remoteOutgoingPort(0), m_localOutgoingPort(0)
{
}

// Keeps the UDP description's local port and sets only the two outgoing ports to 0.
SUDPPairDeviceInfo::SUDPPairDeviceInfo(const SUDPDeviceInfo& other)
    : SUDPDeviceInfo(other), m_remoteOutgoingPort(0), m_localOutgoingPort(0)
{
}

// For example, a UDP description with local port 9100, given 9101 and 9102, yields local port
// 9100, remote outgoing port 9101 and local outgoing port 9102.
SUDPPairDeviceInfo::SUDPPairDeviceInfo(const SUDPDeviceInfo& other, unsigned short remoteOutgoingPort,
                                       unsigned short localOutgoingPort)
    : SUDPDeviceInfo(other), m_remoteOutgoingPort(remoteOutgoingPort), m_localOutgoingPort(localOutgoingPort)
{
}

SUDPPairDeviceInfo::SUDPPairDeviceInfo(const SUDPPairDeviceInfo& other) = default;
SUDPPairDeviceInfo& SUDPPairDeviceInfo::operator=(const SUDPPairDeviceInfo& other) = default;
SUDPPairDeviceInfo::~SUDPPairDeviceInfo()
{
}

ISDevicePort* SUDPPairDeviceInfo::createPort() const
{
    return createSUDPPairDevicePort();
}

SUDPPairDevicePort* SUDPPairDeviceInfo::createSUDPPairDevicePort() const
{
    return new (std::nothrow) SUDPPairDevicePort(*this);
}

}  // namespace HalvernFramework::Common::Net
