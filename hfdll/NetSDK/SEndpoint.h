#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "hfdll/NetSDK/SNet.h"
#include "hfdll/THFString.h"
#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

// An address and a port, kept as the system's socket address: a sockaddr_in
// (16 bytes) or a sockaddr_in6 (28 bytes). Anything not AF_INET6 reads as IPv4.
class HFDLL_API SEndpoint {
public:
    SEndpoint();
    // The wildcard address of the family with the port.
    SEndpoint(unsigned short port, SNet::Family family);
    SEndpoint(const SIPAddress& address, unsigned short port);
    ~SEndpoint() {}

    // 16 bytes of AF_INET or 28 bytes of AF_INET6; else false, out untouched.
    static bool FromRaw(const sockaddr* raw, int length, SEndpoint& out);

    SNet::Family family() const;
    unsigned short port() const;
    SIPAddress address() const;

    const sockaddr* raw() const { return &m_storage.generic; }
    int rawLength() const;
    int af() const { return m_storage.generic.sa_family; }

    void swap(SEndpoint& other);

    // "a.b.c.d:port" or "[address%scope]:port".
    Inner::THFString<wchar_t> toString() const;

    bool operator==(const SEndpoint& other) const;
    bool operator!=(const SEndpoint& other) const { return !(*this == other); }
    // The addresses first, then the ports.
    bool operator<(const SEndpoint& other) const;
    bool operator<=(const SEndpoint& other) const { return !(other < *this); }
    bool operator>(const SEndpoint& other) const { return other < *this; }
    bool operator>=(const SEndpoint& other) const { return !(*this < other); }

private:
    explicit SEndpoint(const sockaddr_in& raw);
    explicit SEndpoint(const sockaddr_in6& raw);

    union Storage {
        sockaddr generic;
        sockaddr_in v4;
        sockaddr_in6 v6;
    };
    static_assert(sizeof(Storage) == 28, "the socket address storage is 28 bytes");

    Storage m_storage;
};

}  // namespace HalvernFramework::NetSDK
