/*
 * Stores an endpoint as a zeroed union of the system socket address types. It is filled by family
 * from an SIPAddress and a port, or copied from a raw sockaddr_in or sockaddr_in6 once FromRaw has
 * checked the exact length and family. Reading back, the family comes from sa_family, the port is
 * converted from network order, and the address is rebuilt as an SIPAddress. Comparison and
 * toString are built on these readers.
 */
#include "hfdll/NetSDK/SEndpoint.h"

#include <cstring>

namespace HalvernFramework::NetSDK {

SEndpoint::SEndpoint() : SEndpoint(0, SNet::IPv4)
{
}

SEndpoint::SEndpoint(unsigned short port, SNet::Family family) : SEndpoint(SIPAddress(family), port)
{
}

SEndpoint::SEndpoint(const SIPAddress& address, unsigned short port)
{
    // Zeroing first keeps the unused tail of an IPv4 endpoint, and sin6_flowinfo, at zero.
    std::memset(&m_storage, 0, sizeof(m_storage));
    if (address.family() == SNet::IPv6) {
        m_storage.v6.sin6_family = AF_INET6;
        // Stored in network order: port 80 becomes the bytes 0x00 0x50.
        m_storage.v6.sin6_port = htons(port);
        std::memcpy(m_storage.v6.sin6_addr.s6_addr, address.raw(), 16);
        m_storage.v6.sin6_scope_id = address.scopeId();
    } else {
        m_storage.v4.sin_family = AF_INET;
        m_storage.v4.sin_port = htons(port);
        std::memcpy(&m_storage.v4.sin_addr, address.raw(), 4);
    }
}

SEndpoint::SEndpoint(const sockaddr_in& raw)
{
    std::memset(&m_storage, 0, sizeof(m_storage));
    m_storage.v4 = raw;
}

SEndpoint::SEndpoint(const sockaddr_in6& raw)
{
    std::memset(&m_storage, 0, sizeof(m_storage));
    m_storage.v6 = raw;
}

bool SEndpoint::FromRaw(const sockaddr* raw, int length, SEndpoint& out)
{
    if (!raw)
        return false;
    // The length must match exactly, so 28 bytes that carry AF_INET are rejected.
    if (length == static_cast<int>(sizeof(sockaddr_in)) && raw->sa_family == AF_INET) {
        sockaddr_in v4;
        std::memcpy(&v4, raw, sizeof(v4));
        out = SEndpoint(v4);
        return true;
    }
    if (length == static_cast<int>(sizeof(sockaddr_in6)) && raw->sa_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, raw, sizeof(v6));
        out = SEndpoint(v6);
        return true;
    }
    return false;
}

SNet::Family SEndpoint::family() const
{
    return m_storage.generic.sa_family == AF_INET6 ? SNet::IPv6 : SNet::IPv4;
}

unsigned short SEndpoint::port() const
{
    // The port sits at the same place in both structures.
    return ntohs(m_storage.v4.sin_port);
}

SIPAddress SEndpoint::address() const
{
    if (family() == SNet::IPv6)
        return SIPAddress(m_storage.v6.sin6_addr, m_storage.v6.sin6_scope_id);
    return SIPAddress(m_storage.v4.sin_addr);
}

int SEndpoint::rawLength() const
{
    return family() == SNet::IPv6 ? static_cast<int>(sizeof(sockaddr_in6)) : static_cast<int>(sizeof(sockaddr_in));
}

void SEndpoint::swap(SEndpoint& other)
{
    const Storage kept = m_storage;
    m_storage = other.m_storage;
    other.m_storage = kept;
}

Inner::THFString<wchar_t> SEndpoint::toString() const
{
    Inner::THFString<wchar_t> text;
    if (family() == SNet::IPv6) {
        text.append(L"[");
        text.append(&address().toString(true)[0]);
        text.append(L"]");
    } else {
        text = address().toString(false);
    }
    // The port has at most 5 digits (65535), plus a terminator. Digits are filled from the end,
    // and the do loop writes "0" for port 0. For example, 8080 gives "8080".
    wchar_t digits[8];
    int n = 7;
    digits[n] = 0;
    unsigned value = port();
    do {
        digits[--n] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    text.append(L":");
    text.append(digits + n);
    return text;
}

bool SEndpoint::operator==(const SEndpoint& other) const
{
    // Goes through address(), so the IPv6 scope id counts and sin6_flowinfo does not.
    return address() == other.address() && port() == other.port();
}

bool SEndpoint::operator<(const SEndpoint& other) const
{
    const SIPAddress mine = address();
    const SIPAddress theirs = other.address();
    if (mine != theirs)
        return mine < theirs;
    // Ports are compared only when the addresses are equal.
    return port() < other.port();
}

}  // namespace HalvernFramework::NetSDK
