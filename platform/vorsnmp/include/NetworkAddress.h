// Agent addresses. A NetworkAddress is read from text: "192.0.2.1",
// "192.0.2.1:1161", "::1", "fe80::1%eth0", "[::1]:1161", and the transport
// forms "udp:192.0.2.1:1161" and "udp6:[::1]:1161". The port is 161 unless
// the text names one. Host names are no NetworkAddress (Target takes them).
#pragma once

#include <cstdint>
#include <string>

#include "SNMPDataType.h"

class VORSNMP_API NetworkAddress : public SNMPDataType {
public:
    NetworkAddress();  // invalid
    NetworkAddress(const char* text);

    bool isValid() const;
    bool isIPv6() const;
    uint16_t getPort() const;
    // The address without the port: dotted IPv4, or IPv6 in its short form
    // with the zone ("fe80::1%eth0").
    std::string toString() const override;
    // The transport address net-snmp is given: "udp:a.b.c.d:port" or
    // "udp6:[v6]:port"; "" when invalid.
    std::string toTransportString() const;

protected:
    bool ipv6_ = false;
    uint16_t port_ = 161;
    std::string zone_;
};

// An IPv4 address; the data type of an IpAddress value (0x40).
class VORSNMP_API IPAddress : public NetworkAddress {
public:
    IPAddress();
    IPAddress(const char* text);  // IPv6 text gives an invalid address
    IPAddress& operator=(const SNMPDataType& other);
};

// An IPv6 address. Its data type is an OCTET STRING of 16 bytes, the way
// agents carry IPv6 addresses.
class VORSNMP_API IPv6Address : public NetworkAddress {
public:
    IPv6Address();
    IPv6Address(const char* text);  // IPv4 text gives an invalid address
};
