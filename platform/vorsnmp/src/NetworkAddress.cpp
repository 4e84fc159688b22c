/*
 * Parses agent addresses written as IPv4 "a.b.c.d[:port]", bare IPv6 "addr[%zone]" or bracketed
 * "[addr[%zone]][:port]", each with an optional "udp:" or "udp6:" prefix, into raw network-order
 * bytes, and prints them back. The local Parse fills a Parsed record, and the text constructor
 * copies it only on success, so a failed parse leaves a NULL-typed object with empty bytes that
 * isValid rejects. IPAddress and IPv6Address reuse that constructor and then drop a result of the
 * other family, so each holds bytes of its own family or none.
 */
#include "NetworkAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <string_view>

namespace {

// Accepts one to five decimal digits whose value lies in 1..65535, leaving port unchanged on
// failure: "0" and "70000" fail, while "0161" gives 161.
bool ParsePort(std::string_view text, uint16_t& port)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    unsigned value = 0;
    for (char digit : text)
        value = value * 10 + static_cast<unsigned>(digit - '0');
    // The five-digit cap keeps value below 100000, so the unsigned sum cannot overflow before this
    // range check.
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool ParseIPv4(std::string_view text, std::string& bytes)
{
    unsigned char raw[4];
    // inet_pton needs a NUL-terminated string, and a string_view need not end at its own length,
    // hence the temporary copy.
    if (inet_pton(AF_INET, std::string(text).c_str(), raw) != 1)
        return false;
    bytes.assign(reinterpret_cast<const char*>(raw), sizeof raw);
    return true;
}

bool ParseIPv6(std::string_view text, std::string& bytes, std::string& zone)
{
    size_t percent = text.find('%');
    if (percent != std::string_view::npos) {
        // The zone is everything after the first '%', kept as text without checks, and an empty
        // zone such as "fe80::1%" is rejected.
        zone = text.substr(percent + 1);
        if (zone.empty())
            return false;
        text = text.substr(0, percent);
    }
    unsigned char raw[16];
    if (inet_pton(AF_INET6, std::string(text).c_str(), raw) != 1)
        return false;
    bytes.assign(reinterpret_cast<const char*>(raw), sizeof raw);
    return true;
}

struct Parsed {
    bool ok = false;
    bool ipv6 = false;
    std::string bytes;
    std::string zone;
    // Defaults to 161, so an address written without a port gets it.
    uint16_t port = 161;
};

Parsed Parse(std::string_view text)
{
    Parsed p;
    int family = 0;  // 4 or 6 when the transport names it
    if (text.substr(0, 5) == "udp6:") {
        family = 6;
        text.remove_prefix(5);
    } else if (text.substr(0, 4) == "udp:") {
        family = 4;
        text.remove_prefix(4);
    }
    // Bracketed form: after ']' there must be nothing or ':' plus a valid port, so "[::1]:1161"
    // gives port 1161 and "[::1]x" fails.
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos)
            return p;
        std::string_view after = text.substr(close + 1);
        if (!after.empty() && (after.front() != ':' || !ParsePort(after.substr(1), p.port)))
            return p;
        p.ipv6 = true;
        p.ok = ParseIPv6(text.substr(1, close - 1), p.bytes, p.zone);
    } else if (std::count(text.begin(), text.end(), ':') >= 2) {
        p.ipv6 = true;
        p.ok = ParseIPv6(text, p.bytes, p.zone);
    } else {
        size_t colon = text.find(':');
        if (colon != std::string_view::npos && !ParsePort(text.substr(colon + 1), p.port))
            return p;
        p.ok = ParseIPv4(text.substr(0, colon), p.bytes);
    }
    if (family && family != (p.ipv6 ? 6 : 4))
        p.ok = false;
    return p;
}

}  // namespace

NetworkAddress::NetworkAddress() : SNMPDataType(SNMP_SYNTAX_NULL)
{
}

NetworkAddress::NetworkAddress(const char* text) : NetworkAddress()
{
    // Null text yields a default Parsed whose ok is false, so the object stays NULL-typed.
    Parsed p = text ? Parse(text) : Parsed();
    if (!p.ok)
        return;
    type_ = p.ipv6 ? SNMP_SYNTAX_OCTET_STRING : SNMP_SYNTAX_IPADDRESS;
    bytes_ = p.bytes;
    ipv6_ = p.ipv6;
    port_ = p.port;
    zone_ = p.zone;
}

bool NetworkAddress::isValid() const
{
    // Validity comes only from the byte count matching the family, which is why clearing bytes_
    // makes an address invalid.
    return bytes_.size() == (ipv6_ ? 16u : 4u);
}

bool NetworkAddress::isIPv6() const
{
    return isValid() && ipv6_;
}

uint16_t NetworkAddress::getPort() const
{
    return port_;
}

std::string NetworkAddress::toString() const
{
    if (!isValid())
        return "";
    // INET6_ADDRSTRLEN is large enough for the text of either family.
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(ipv6_ ? AF_INET6 : AF_INET, bytes_.data(), text, sizeof text);
    return zone_.empty() ? text : std::string(text) + "%" + zone_;
}

std::string NetworkAddress::toTransportString() const
{
    if (!isValid())
        return "";
    std::string port = ":" + std::to_string(port_);
    return ipv6_ ? "udp6:[" + toString() + "]" + port : "udp:" + toString() + port;
}

IPAddress::IPAddress()
{
    type_ = SNMP_SYNTAX_IPADDRESS;
}

// IPv6 text parsed by the base is discarded, leaving an invalid IPv4 object, and the type is
// forced to IPADDRESS even when parsing failed.
IPAddress::IPAddress(const char* text) : NetworkAddress(text)
{
    if (ipv6_) {
        bytes_.clear();
        zone_.clear();
        ipv6_ = false;
    }
    type_ = SNMP_SYNTAX_IPADDRESS;
}

// Keeps the copied bytes only when the source had IPADDRESS syntax and exactly four bytes, and
// resets the address-only fields, so the port returns to 161.
IPAddress& IPAddress::operator=(const SNMPDataType& other)
{
    if (this != &other) {
        bool same = other.getDataType() == SNMP_SYNTAX_IPADDRESS;
        SNMPDataType::operator=(other);
        type_ = SNMP_SYNTAX_IPADDRESS;
        if (!same || bytes_.size() != 4)
            bytes_.clear();
        number_ = 0;
        subIds_.clear();
        ipv6_ = false;
        port_ = 161;
        zone_.clear();
    }
    return *this;
}

IPv6Address::IPv6Address()
{
    type_ = SNMP_SYNTAX_OCTET_STRING;
    ipv6_ = true;
}

// An IPv4 result is dropped, and ipv6_ is set even after a failed parse, so isValid then expects
// 16 bytes.
IPv6Address::IPv6Address(const char* text) : NetworkAddress(text)
{
    if (!ipv6_)
        bytes_.clear();
    ipv6_ = true;
    type_ = SNMP_SYNTAX_OCTET_STRING;
}
