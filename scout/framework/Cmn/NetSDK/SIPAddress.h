#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/THFString.h"
#include "scout/framework/Cmn/NetSDK/SNet.h"

namespace HalvernFramework::NetSDK {

// An IPv4 or IPv6 address with an optional IPv6 scope (zone) id. The bytes
// are in network order; IPv4 uses the first 4 and always has scope 0.
class SIPAddress {
public:
    SIPAddress() : SIPAddress(SNet::IPv4) {}
    explicit SIPAddress(SNet::Family family);
    // IPv4 from a host-order value.
    explicit SIPAddress(uint32_t ipv4);
    // IPv6 from two host-order halves: high is bytes 0-7, low bytes 8-15.
    SIPAddress(uint64_t low, uint64_t high, uint32_t scopeId);

    static SIPAddress Broadcast() { return SIPAddress(0xFFFFFFFFu); }

    SNet::Family family() const { return static_cast<SNet::Family>(m_family); }
    bool isIPv6() const { return m_family != SNet::IPv4; }
    uint32_t scopeId() const { return m_scopeId; }
    // IPv6 only.
    bool setScopeId(uint32_t scopeId);
    const unsigned char* raw() const { return m_bytes; }
    int rawLength() const { return isIPv6() ? 16 : 4; }

    bool getIPv6(uint64_t& low, uint64_t& high) const;
    // IPv4, or the last 4 bytes of an IPv4-mapped or IPv4-compatible IPv6 address.
    bool toIPv4(uint32_t& ipv4) const;

    bool isUnspecified() const;
    bool isBroadcast() const;
    bool isLoopback() const;
    bool isLinkLocal() const;
    bool isIPv4Mapped() const;
    // Both IPv6: takes the other's 64-bit prefix.
    bool stickIPv6Address(const SIPAddress& other);

    bool operator==(const SIPAddress& other) const;
    bool operator!=(const SIPAddress& other) const { return !(*this == other); }
    // IPv4 before IPv6, then the bytes, then the scope id.
    bool operator<(const SIPAddress& other) const;
    bool operator<=(const SIPAddress& other) const { return !(other < *this); }

    // The address that follows: the next higher value, the highest wrapping
    // to the lowest; the scope id stays.
    SIPAddress following() const;

    static bool FromRaw(const void* data, int length, SIPAddress& out);
    static bool FromRaw(const void* data, int length, uint32_t scopeId, SIPAddress& out);
    // Strict IPv4 text first, then IPv6 text with optional brackets and "%scope".
    static bool FromString(const wchar_t* text, SIPAddress& out);
    static bool FromString(const wchar_t* text, SNet::Family family, SIPAddress& out);
    static bool FromString(const HFString& text, SIPAddress& out) { return FromString(text.c_str(), out); }
    // A literal, else the first address the resolver finds for the name.
    static bool FromStringOrHostName(const HFString& text, SIPAddress& out);

    // The scope suffix "%n" is written when asked for and not 0.
    HFString toString(bool withScope = true) const;

private:
    int32_t m_family;
    unsigned char m_bytes[16];
    uint32_t m_scopeId;
};

}  // namespace HalvernFramework::NetSDK
