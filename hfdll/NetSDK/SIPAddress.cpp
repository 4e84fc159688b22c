/*
 * Keeps an IP address as a family, up to 16 bytes in network order, and an IPv6 scope id. IPv4
 * uses only the first 4 bytes. Constructors fill the bytes from host-order integers, from in_addr
 * or in6_addr structures, or from raw buffers. FromString parses text through the SNet converters,
 * and toString formats back through them, adding a decimal scope. The classification methods test
 * byte prefixes, using hostOrderIPv4 for IPv4. The conversions move an IPv4 value in and out of
 * the last four bytes of mapped or compatible IPv6 addresses.
 */
#include "hfdll/NetSDK/SIPAddress.h"

#include <cstring>

#include "hfdll/HFStringRoutines.h"

namespace HalvernFramework::NetSDK {

namespace {

typedef Inner::THFString<wchar_t> String;

void AppendDecimal(String& text, uint32_t value)
{
    // Ten digits hold any uint32_t (4294967295), plus a terminator.
    wchar_t digits[12];
    int n = 11;
    digits[n] = 0;
    do {
        digits[--n] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    text.append(digits + n);
}

bool IsZero(const unsigned char* bytes, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        if (bytes[i])
            return false;
    return true;
}

}  // namespace

SIPAddress::SIPAddress() : SIPAddress(SNet::IPv4)
{
}

SIPAddress::SIPAddress(SNet::Family family) : m_family(family), m_address(), m_scopeId(0)
{
}

SIPAddress::SIPAddress(uint32_t value) : SIPAddress(SNet::IPv4)
{
    // Host order in, network order stored: 0x7F000001 becomes the bytes 7F 00 00 01.
    const uint32_t network = htonl(value);
    std::memcpy(m_address, &network, 4);
}

SIPAddress::SIPAddress(uint64_t low, uint64_t high, uint32_t scopeId)
    : m_family(SNet::IPv6), m_address(), m_scopeId(scopeId)
{
    for (int i = 0; i < 8; ++i) {
        // high fills bytes 0 to 7 and low fills bytes 8 to 15, most significant byte first.
        // Loopback(IPv6) passes low 1, which makes byte 15 equal to 1.
        m_address[i] = static_cast<unsigned char>(high >> (56 - 8 * i));
        m_address[8 + i] = static_cast<unsigned char>(low >> (56 - 8 * i));
    }
}

SIPAddress::SIPAddress(const in_addr& address) : SIPAddress(SNet::IPv4)
{
    std::memcpy(m_address, &address.s_addr, 4);
}

SIPAddress::SIPAddress(const in6_addr& address, uint32_t scopeId)
    : m_family(SNet::IPv6), m_address(), m_scopeId(scopeId)
{
    std::memcpy(m_address, address.s6_addr, 16);
}

SIPAddress SIPAddress::Broadcast()
{
    // All 32 bits set: 255.255.255.255.
    return SIPAddress(0xFFFFFFFFu);
}

SIPAddress SIPAddress::Loopback(SNet::Family family)
{
    if (family == SNet::IPv6)
        return SIPAddress(1, 0, 0);
    return SIPAddress(0x7F000001u);
}

bool SIPAddress::FromRaw(const void* raw, int length, SIPAddress& out)
{
    // Four bytes make IPv4. Any other length is tried as IPv6 with scope 0, so lengths other than
    // 4 or 16 return false and leave out untouched.
    if (length == 4) {
        in_addr address;
        std::memcpy(&address, raw, 4);
        out = SIPAddress(address);
        return true;
    }
    return FromRaw(raw, length, 0, out);
}

bool SIPAddress::FromRaw(const void* raw, int length, uint32_t scopeId, SIPAddress& out)
{
    if (length != 16)
        return false;
    in6_addr address;
    std::memcpy(&address, raw, 16);
    out = SIPAddress(address, scopeId);
    return true;
}

bool SIPAddress::FromString(const String& text, SIPAddress& out)
{
    // IPv4 is tried first, so text both parsers accept comes out as IPv4.
    return FromString(text, SNet::IPv4, out) || FromString(text, SNet::IPv6, out);
}

bool SIPAddress::FromString(const String& text, SNet::Family family, SIPAddress& out)
{
    if (family == SNet::IPv6) {
        in6_addr address;
        uint32_t scopeId = 0;
        if (!FromString(text, address, scopeId))
            return false;
        out = SIPAddress(address, scopeId);
        return true;
    }
    in_addr address;
    if (!SNet::inet_pton4(true, &text[0], address))
        return false;
    out = SIPAddress(address);
    return true;
}

bool SIPAddress::FromString(const String& text, in6_addr& out, uint32_t& scopeId)
{
    const wchar_t* begin = &text[0];
    const wchar_t* percent = nullptr;
    // The first '%' starts the scope.
    for (const wchar_t* p = begin; *p; ++p)
        if (*p == L'%') {
            percent = p;
            break;
        }
    if (!percent) {
        if (!SNet::inet_pton6(begin, out))
            return false;
        scopeId = 0;
        return true;
    }
    // A leading '[' is dropped only when a scope follows. Without '%', the whole text goes to
    // inet_pton6 unchanged.
    if (*begin == L'[')
        ++begin;
    String address;
    address.assign(begin, static_cast<unsigned>(percent - begin));
    if (!SNet::inet_pton6(&address[0], out))
        return false;
    const wchar_t* scope = percent + 1;
    unsigned length = 0;
    while (scope[length])
        ++length;
    // A closing ']' after the scope is dropped: "[fe80::1%3]" parses as address "fe80::1" with
    // scope 3.
    if (length && scope[length - 1] == L']')
        --length;
    // Not a number: scope 0.
    scopeId = length ? HFStringRoutines::StrToUInt32(scope, length, 10) : 0;
    return true;
}

String SIPAddress::ToString(const in6_addr& address, uint32_t scopeId, bool withScope)
{
    wchar_t buffer[90];
    SNet::inet_ntop6(address, buffer);
    String text(buffer);
    // A scope of 0 is never printed, even when withScope is true.
    if (withScope && scopeId != 0) {
        text.append(L"%");
        AppendDecimal(text, scopeId);
    }
    return text;
}

String SIPAddress::toString(bool withScope) const
{
    if (m_family == SNet::IPv6) {
        in6_addr address;
        std::memcpy(address.s6_addr, m_address, 16);
        return ToString(address, m_scopeId, withScope);
    }
    wchar_t buffer[30];
    in_addr address;
    std::memcpy(&address.s_addr, m_address, 4);
    SNet::inet_ntop4(address, buffer);
    return String(buffer);
}

int SIPAddress::af() const
{
    return m_family == SNet::IPv6 ? AF_INET6 : AF_INET;
}

bool SIPAddress::setScopeId(uint32_t scopeId)
{
    if (m_family != SNet::IPv6)
        return false;
    m_scopeId = scopeId;
    return true;
}

bool SIPAddress::getIPv6(uint64_t& low, uint64_t& high) const
{
    if (m_family != SNet::IPv6)
        return false;
    low = 0;
    high = 0;
    for (int i = 0; i < 8; ++i) {
        // Reverses the 64-bit constructor: byte 0 ends up as the most significant byte of high.
        high = high << 8 | m_address[i];
        low = low << 8 | m_address[8 + i];
    }
    return true;
}

uint32_t SIPAddress::hostOrderIPv4() const
{
    uint32_t network;
    std::memcpy(&network, m_address, 4);
    return ntohl(network);
}

bool SIPAddress::isUnspecified() const
{
    if (m_family == SNet::IPv6)
        return IsZero(m_address, 16);
    return hostOrderIPv4() == 0;
}

bool SIPAddress::isBroadcast() const
{
    return m_family == SNet::IPv4 && hostOrderIPv4() == 0xFFFFFFFFu;
}

bool SIPAddress::isLoopback() const
{
    if (m_family == SNet::IPv6)
        return IsZero(m_address, 15) && m_address[15] == 1;
    return (hostOrderIPv4() >> 24) == 127;
}

bool SIPAddress::isMulticast() const
{
    if (m_family == SNet::IPv6)
        return m_address[0] == 0xFF;
    return (hostOrderIPv4() & 0xF0000000u) == 0xE0000000u;
}

bool SIPAddress::isUnicast() const
{
    if (m_family == SNet::IPv6)
        return !isUnspecified() && m_address[0] != 0xFF;
    return !isUnspecified() && !isBroadcast() && !isMulticast();
}

bool SIPAddress::isLinkLocal() const
{
    if (m_family == SNet::IPv6)
        return m_address[0] == 0xFE && (m_address[1] & 0xC0) == 0x80;
    return (hostOrderIPv4() & 0xFFFF0000u) == 0xA9FE0000u;
}

bool SIPAddress::isSiteLocal() const
{
    // fec0::/10: with the first byte FE, a second byte of at least 0xC0 means its top two bits are
    // 11.
    if (m_family == SNet::IPv6)
        return m_address[0] == 0xFE && m_address[1] >= 0xC0;
    const uint32_t value = hostOrderIPv4();
    return (value & 0xFF000000u) == 0x0A000000u || (value & 0xFFF00000u) == 0xAC100000u ||
           (value & 0xFFFF0000u) == 0xC0A80000u;
}

bool SIPAddress::isIPv4Compatible() const
{
    if (m_family == SNet::IPv4)
        return true;
    // Twelve leading zero bytes, excluding :: and ::1. Every IPv4 address counts as compatible
    // with itself.
    return IsZero(m_address, 12) && !(IsZero(m_address + 12, 3) && m_address[15] <= 1);
}

bool SIPAddress::isIPv4Mapped() const
{
    if (m_family == SNet::IPv4)
        return true;
    return IsZero(m_address, 10) && m_address[10] == 0xFF && m_address[11] == 0xFF;
}

bool SIPAddress::toIPv4(uint32_t& value) const
{
    if (m_family == SNet::IPv4) {
        value = hostOrderIPv4();
        return true;
    }
    if (!isIPv4Mapped() && !isIPv4Compatible())
        return false;
    uint32_t network;
    // Both forms carry the IPv4 value in the last four bytes: ::ffff:c000:201 gives 0xC0000201.
    std::memcpy(&network, m_address + 12, 4);
    value = ntohl(network);
    return true;
}

bool SIPAddress::toIPv4(SIPAddress& out) const
{
    uint32_t value;
    if (!toIPv4(value))
        return false;
    out = SIPAddress(value);
    return true;
}

bool SIPAddress::toIPv4Mapped(SIPAddress& out) const
{
    if (m_family == SNet::IPv4) {
        SIPAddress mapped(SNet::IPv6);
        // Bytes 10 and 11 become 0xFF and the last four are the IPv4 bytes, giving ::ffff:a.b.c.d
        // with scope 0.
        mapped.m_address[10] = 0xFF;
        mapped.m_address[11] = 0xFF;
        std::memcpy(mapped.m_address + 12, m_address, 4);
        out = mapped;
        return true;
    }
    if (!isIPv4Mapped())
        return false;
    out = *this;
    return true;
}

bool SIPAddress::toIPv4Compatible(SIPAddress& out) const
{
    if (m_family == SNet::IPv4) {
        SIPAddress compatible(SNet::IPv6);
        std::memcpy(compatible.m_address + 12, m_address, 4);
        out = compatible;
        return true;
    }
    if (!isIPv4Compatible())
        return false;
    out = *this;
    return true;
}

bool SIPAddress::stickIPv6Address(const SIPAddress& other)
{
    if (m_family != SNet::IPv6 || other.m_family != SNet::IPv6)
        return false;
    // Takes only the first 8 bytes (the /64 prefix) from other, and keeps this address's last 8
    // bytes and its scope.
    std::memcpy(m_address, other.m_address, 8);
    return true;
}

void SIPAddress::swap(SIPAddress& other)
{
    SIPAddress kept(*this);
    *this = other;
    other = kept;
}

bool SIPAddress::operator==(const SIPAddress& other) const
{
    // IPv4 addresses always carry scope 0, since setScopeId refuses them and their constructors
    // set 0.
    return m_family == other.m_family && m_scopeId == other.m_scopeId &&
           std::memcmp(m_address, other.m_address, static_cast<size_t>(rawLength())) == 0;
}

bool SIPAddress::operator<(const SIPAddress& other) const
{
    // Every IPv4 address sorts before every IPv6 address.
    if (m_family != other.m_family)
        return m_family == SNet::IPv4;
    const int order = std::memcmp(m_address, other.m_address, static_cast<size_t>(rawLength()));
    if (order != 0)
        return order < 0;
    // The scope id breaks ties between equal bytes.
    return m_scopeId < other.m_scopeId;
}

}  // namespace HalvernFramework::NetSDK
