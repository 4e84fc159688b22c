/*
 * Gives the UDP description its local port and its port factories. Every constructor without a
 * local-port argument sets the local port to 0. createPort and createSUDPDevicePort both build a
 * SUDPDevicePort that keeps its own copy of this description; the second returns the concrete
 * type. deletePort hands any port to DestroyPort.
 */
#include "hfdll/Common/Net/SUDPDeviceInfo.h"

#include <new>

#include "hfdll/Common/Net/SUDPDevicePort.h"

namespace HalvernFramework::Common::Net {

SUDPDeviceInfo::SUDPDeviceInfo() : m_localPort(0)
{
}

SUDPDeviceInfo::SUDPDeviceInfo(const wchar_t* ip) : SNetDeviceInfo(ip), m_localPort(0)
{
}

SUDPDeviceInfo::SUDPDeviceInfo(const wchar_t* ip, unsigned short port) : SNetDeviceInfo(ip, port), m_localPort(0)
{
}

SUDPDeviceInfo::SUDPDeviceInfo(const wchar_t* ip, unsigned short port, unsigned short localPort)
    : SNetDeviceInfo(ip, port), m_localPort(localPort)
{
}

SUDPDeviceInfo::SUDPDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port)
    : SNetDeviceInfo(ip, dns, port), m_localPort(0)
{
}

SUDPDeviceInfo::SUDPDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port, unsigned short localPort)
    : SNetDeviceInfo(ip, dns, port), m_localPort(localPort)
{
}

// Base fields come from the given description. Its local port, which an SNetDeviceInfo does not
// have, starts at 0.
SUDPDeviceInfo::SUDPDeviceInfo(const SNetDeviceInfo& other) : SNetDeviceInfo(other), m_localPort(0)
{
}

SUDPDeviceInfo::SUDPDeviceInfo(const SNetDeviceInfo& other, unsigned short localPort)
    : SNetDeviceInfo(other), m_localPort(localPort)
{
}

SUDPDeviceInfo::SUDPDeviceInfo(const SUDPDeviceInfo& other) = default;
SUDPDeviceInfo& SUDPDeviceInfo::operator=(const SUDPDeviceInfo& other) = default;
SUDPDeviceInfo::~SUDPDeviceInfo()
{
}

ISDevicePort* SUDPDeviceInfo::createPort() const
{
    // Delegates so that both factories build ports the same way, including the nullptr result when
    // memory runs out.
    return createSUDPDevicePort();
}

SUDPDevicePort* SUDPDeviceInfo::createSUDPDevicePort() const
{
    return new (std::nothrow) SUDPDevicePort(*this);
}

void SUDPDeviceInfo::deletePort(ISDevicePort* port) const
{
    DestroyPort(port);
}

}  // namespace HalvernFramework::Common::Net
