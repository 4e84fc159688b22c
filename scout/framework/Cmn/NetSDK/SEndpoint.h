#pragma once

#include "scout/framework/Cmn/NetSDK/SIPAddress.h"

namespace HalvernFramework::NetSDK {

// An address and a port in the platform's socket-address form.
class SEndpoint {
public:
    SEndpoint() : SEndpoint(0, SNet::IPv4) {}
    // The any-address of the family.
    SEndpoint(unsigned short port, SNet::Family family);
    SEndpoint(const SIPAddress& address, unsigned short port);

    // An IPv4 socket address of 16 bytes or an IPv6 one of 28.
    static bool FromRaw(const sockaddr* address, int length, SEndpoint& out);

    SNet::Family family() const { return m_address.v4.sin_family == AF_INET6 ? SNet::IPv6 : SNet::IPv4; }
    SIPAddress address() const;
    unsigned short port() const { return ntohs(m_address.v4.sin_port); }
    const sockaddr* raw() const { return &m_address.generic; }
    int rawLength() const { return family() == SNet::IPv6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }

    bool operator<(const SEndpoint& other) const;
    // "a.b.c.d" or "[v6%scope]", then ":port" when the port is not 0.
    HFString toString() const;

private:
    union {
        sockaddr generic;
        sockaddr_in v4;
        sockaddr_in6 v6;
    } m_address;
};

}  // namespace HalvernFramework::NetSDK
