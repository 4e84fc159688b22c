/*
 * Builds and reads socket addresses held in a union of sockaddr, sockaddr_in and sockaddr_in6,
 * each zeroed first so fields left unset, such as sin6_flowinfo, are 0. Ports are kept in network
 * order, and addresses convert to and from SIPAddress. operator< orders by address, then port,
 * which lets endpoints key a std::map, and toString gives bracketed IPv6 text.
 */
#include "scout/framework/Cmn/NetSDK/SEndpoint.h"

#include <cstring>

#include "scout/framework/Cmn/Common/HFStringRoutines.h"

namespace HalvernFramework::NetSDK {

SEndpoint::SEndpoint(unsigned short port, SNet::Family family)
{
    std::memset(&m_address, 0, sizeof(m_address));
    // Any family other than IPv4 builds an IPv6 any-address.
    if (family != SNet::IPv4) {
        m_address.v6.sin6_family = AF_INET6;
        m_address.v6.sin6_port = htons(port);
    } else {
        m_address.v4.sin_family = AF_INET;
        m_address.v4.sin_port = htons(port);
    }
}

SEndpoint::SEndpoint(const SIPAddress& address, unsigned short port)
{
    std::memset(&m_address, 0, sizeof(m_address));
    if (address.isIPv6()) {
        m_address.v6.sin6_family = AF_INET6;
        m_address.v6.sin6_port = htons(port);
        std::memcpy(m_address.v6.sin6_addr.s6_addr, address.raw(), 16);
        m_address.v6.sin6_scope_id = address.scopeId();
    } else {
        m_address.v4.sin_family = AF_INET;
        m_address.v4.sin_port = htons(port);
        uint32_t ipv4 = 0;
        address.toIPv4(ipv4);
        m_address.v4.sin_addr.s_addr = htonl(ipv4);
    }
}

bool SEndpoint::FromRaw(const sockaddr* address, int length, SEndpoint& out)
{
    if (!address)
        return false;
    // A length that doesn't equal the family's struct size is refused, so the copy below never
    // runs past the union.
    const bool v4 = length == static_cast<int>(sizeof(sockaddr_in)) && address->sa_family == AF_INET;
    const bool v6 = length == static_cast<int>(sizeof(sockaddr_in6)) && address->sa_family == AF_INET6;
    if (!v4 && !v6)
        return false;
    std::memset(&out.m_address, 0, sizeof(out.m_address));
    std::memcpy(&out.m_address, address, static_cast<size_t>(length));
    return true;
}

SIPAddress SEndpoint::address() const
{
    SIPAddress address;
    if (family() == SNet::IPv6)
        SIPAddress::FromRaw(m_address.v6.sin6_addr.s6_addr, 16, m_address.v6.sin6_scope_id, address);
    else
        SIPAddress::FromRaw(&m_address.v4.sin_addr.s_addr, 4, address);
    return address;
}

bool SEndpoint::operator<(const SEndpoint& other) const
{
    const SIPAddress mine = address();
    const SIPAddress theirs = other.address();
    // Equal addresses, scope id included, fall back to the port.
    if (mine == theirs)
        return port() < other.port();
    return mine < theirs;
}

HFString SEndpoint::toString() const
{
    HFString text;
    if (family() == SNet::IPv6) {
        text += L"[";
        text += address().toString(true);
        text += L"]";
    } else {
        text = address().toString(false);
    }
    if (port() != 0) {
        wchar_t buffer[16];
        HFStringRoutines::Snprintf(buffer, 16, L":%u", static_cast<unsigned>(port()));
        text += buffer;
    }
    return text;
}

}  // namespace HalvernFramework::NetSDK
