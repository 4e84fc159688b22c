/*
 * Implements the address value: 16 bytes in network order, of which IPv4 uses the first 4, plus a
 * family and an IPv6 scope id. Host-order integers go in and out through the big-endian helpers,
 * text goes through SNet's pton and ntop routines, and names that aren't literals go to SResolver.
 * Comparison, equality and following work on the raw bytes, whose network order matches numeric
 * order.
 */
#include "scout/framework/Cmn/NetSDK/SIPAddress.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "scout/framework/Cmn/NetSDK/SResolver.h"

namespace HalvernFramework::NetSDK {

namespace {

// Writes the low bytes of value, most significant first: 0x0A000001 over 4 bytes gives 0A 00 00
// 01.
void PutBigEndian(unsigned char* out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

// The inverse of PutBigEndian; at most 8 bytes fit in the result.
uint64_t GetBigEndian(const unsigned char* in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | in[i];
    return value;
}

// The IPv6 step of FromString: brackets and a "%scope" suffix.
bool ParseIPv6(const wchar_t* text, SIPAddress& out)
{
    if (!text || *text == L'\0')
        return false;
    std::wstring body(text);
    // Brackets must wrap the whole text: "[::1]" becomes "::1", while "[::1" or a lone "[" is
    // refused.
    if (body[0] == L'[') {
        if (body.size() < 2 || body.back() != L']')
            return false;
        body = body.substr(1, body.size() - 2);
    }
    uint32_t scope = 0;
    const size_t percent = body.find(L'%');
    // Everything after the first '%' is read as a decimal scope and cut off the address; an empty
    // scope, as in "fe80::1%", is refused.
    if (percent != std::wstring::npos) {
        const std::wstring scopeText = body.substr(percent + 1);
        if (scopeText.empty())
            return false;
        scope = HFStringRoutines::StrToUInt32(scopeText.c_str(), static_cast<unsigned>(scopeText.size()), 10);
        body.resize(percent);
    }
    in6_addr address;
    if (!SNet::inet_pton6(body.c_str(), address))
        return false;
    return SIPAddress::FromRaw(address.s6_addr, 16, scope, out);
}

bool ParseIPv4(const wchar_t* text, SIPAddress& out)
{
    in_addr address;
    if (!SNet::inet_pton4(true, text, address))
        return false;
    return SIPAddress::FromRaw(&address.s_addr, 4, out);
}

}  // namespace

SIPAddress::SIPAddress(SNet::Family family) : m_family(family), m_bytes(), m_scopeId(0)
{
}

SIPAddress::SIPAddress(uint32_t ipv4) : m_family(SNet::IPv4), m_bytes(), m_scopeId(0)
{
    PutBigEndian(m_bytes, ipv4, 4);
}

// Example: high 0x20010DB800000000 and low 1 give 2001:db8::1.
SIPAddress::SIPAddress(uint64_t low, uint64_t high, uint32_t scopeId)
    : m_family(SNet::IPv6), m_bytes(), m_scopeId(scopeId)
{
    PutBigEndian(m_bytes, high, 8);
    PutBigEndian(m_bytes + 8, low, 8);
}

bool SIPAddress::setScopeId(uint32_t scopeId)
{
    if (!isIPv6())
        return false;
    m_scopeId = scopeId;
    return true;
}

bool SIPAddress::getIPv6(uint64_t& low, uint64_t& high) const
{
    if (!isIPv6())
        return false;
    high = GetBigEndian(m_bytes, 8);
    low = GetBigEndian(m_bytes + 8, 8);
    return true;
}

bool SIPAddress::toIPv4(uint32_t& ipv4) const
{
    if (!isIPv6()) {
        ipv4 = static_cast<uint32_t>(GetBigEndian(m_bytes, 4));
        return true;
    }
    static const unsigned char kZero[12] = {};
    const bool compatible = std::memcmp(m_bytes, kZero, 12) == 0 && !isUnspecified() && !isLoopback();
    if (!isIPv4Mapped() && !compatible)
        return false;
    ipv4 = static_cast<uint32_t>(GetBigEndian(m_bytes + 12, 4));
    return true;
}

bool SIPAddress::isUnspecified() const
{
    // Only the family's bytes count, so IPv4 checks 4.
    for (int i = 0; i < rawLength(); ++i)
        if (m_bytes[i] != 0)
            return false;
    return true;
}

bool SIPAddress::isBroadcast() const
{
    // An IPv6 address is never broadcast.
    return !isIPv6() && GetBigEndian(m_bytes, 4) == 0xFFFFFFFFu;
}

bool SIPAddress::isLoopback() const
{
    // Any 127.x.x.x is IPv4 loopback, while for IPv6 only ::1 is.
    if (!isIPv6())
        return m_bytes[0] == 127;
    static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::memcmp(m_bytes, kLoopback, 16) == 0;
}

bool SIPAddress::isLinkLocal() const
{
    if (!isIPv6())
        return m_bytes[0] == 169 && m_bytes[1] == 254;
    // fe80::/10: first byte 0xFE and the top two bits of the second byte 10; IPv4 uses 169.254/16.
    return m_bytes[0] == 0xFE && (m_bytes[1] & 0xC0) == 0x80;
}

bool SIPAddress::isIPv4Mapped() const
{
    // An IPv4 address counts as mapped; for IPv6 the first 12 bytes must be the ::ffff: prefix.
    if (!isIPv6())
        return true;
    static const unsigned char kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(m_bytes, kPrefix, 12) == 0;
}

bool SIPAddress::stickIPv6Address(const SIPAddress& other)
{
    if (!isIPv6() || !other.isIPv6())
        return false;
    // Only bytes 0-7 are copied; this address's last 8 bytes and its scope id stay.
    std::memcpy(m_bytes, other.m_bytes, 8);
    return true;
}

bool SIPAddress::operator==(const SIPAddress& other) const
{
    // The scope id takes part, so fe80::1%3 and fe80::1%4 differ.
    return isIPv6() == other.isIPv6() && m_scopeId == other.m_scopeId &&
           std::memcmp(m_bytes, other.m_bytes, static_cast<size_t>(rawLength())) == 0;
}

bool SIPAddress::operator<(const SIPAddress& other) const
{
    if (isIPv6() != other.isIPv6())
        return !isIPv6();
    const int order = std::memcmp(m_bytes, other.m_bytes, static_cast<size_t>(rawLength()));
    if (order != 0)
        return order < 0;
    return m_scopeId < other.m_scopeId;
}

SIPAddress SIPAddress::following() const
{
    SIPAddress next(*this);
    for (int i = rawLength() - 1; i >= 0; --i)
        if (++next.m_bytes[i] != 0)
            break;
    return next;
}

bool SIPAddress::FromRaw(const void* data, int length, SIPAddress& out)
{
    // The length picks the family, IPv6 getting scope 0; on any failure out is left unchanged.
    if (!data || (length != 4 && length != 16))
        return false;
    SIPAddress address(length == 4 ? SNet::IPv4 : SNet::IPv6);
    std::memcpy(address.m_bytes, data, static_cast<size_t>(length));
    out = address;
    return true;
}

bool SIPAddress::FromRaw(const void* data, int length, uint32_t scopeId, SIPAddress& out)
{
    if (!data || length != 16)
        return false;
    SIPAddress address(SNet::IPv6);
    std::memcpy(address.m_bytes, data, 16);
    address.m_scopeId = scopeId;
    out = address;
    return true;
}

bool SIPAddress::FromString(const wchar_t* text, SIPAddress& out)
{
    // IPv4 is tried strictly, so "10.1" is not IPv4 and then fails as IPv6 too.
    return ParseIPv4(text, out) || ParseIPv6(text, out);
}

bool SIPAddress::FromString(const wchar_t* text, SNet::Family family, SIPAddress& out)
{
    // Any family other than IPv4 goes to the IPv6 parser.
    return family == SNet::IPv4 ? ParseIPv4(text, out) : ParseIPv6(text, out);
}

bool SIPAddress::FromStringOrHostName(const HFString& text, SIPAddress& out)
{
    if (FromString(text, out))
        return true;
    SHostEntry entry;
    // resolveHostSingle gives the lowest endpoint in SEndpoint order, since the resolver's list is
    // sorted.
    if (SResolver(SNet::PROTOCOL_ANY).resolveHostSingle(text, entry) != SNetRes::SUCCESS)
        return false;
    out = entry.endpoint.address();
    return true;
}

HFString SIPAddress::toString(bool withScope) const
{
    // inet_ntop6 needs 90 characters; the extra 16 hold the scope suffix, written at the start
    // once the address text has been copied out.
    wchar_t buffer[90 + 16];
    if (!isIPv6()) {
        in_addr address;
        std::memcpy(&address.s_addr, m_bytes, 4);
        SNet::inet_ntop4(address, buffer);
        return HFString(buffer);
    }
    in6_addr address;
    std::memcpy(address.s6_addr, m_bytes, 16);
    SNet::inet_ntop6(address, buffer);
    HFString text(buffer);
    // A scope of 0 is never written; fe80::1 with scope 4 gives "fe80::1%4".
    if (withScope && m_scopeId != 0) {
        HFStringRoutines::Snprintf(buffer, 16, L"%%%u", m_scopeId);
        text += buffer;
    }
    return text;
}

}  // namespace HalvernFramework::NetSDK
