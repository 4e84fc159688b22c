#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SNet.h"
#include "hfdll/THFString.h"
#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

class SEndpoint;

// An IPv4 or IPv6 address (16 bytes in network order, of which IPv4 uses the
// first 4) with the IPv6 scope id (always 0 for IPv4).
class HFDLL_API SIPAddress {
public:
    SIPAddress();
    explicit SIPAddress(SNet::Family family);
    // IPv4 from a host-order value.
    explicit SIPAddress(uint32_t value);
    // IPv6: high gives bytes 0-7 and low bytes 8-15, each most significant
    // byte first.
    SIPAddress(uint64_t low, uint64_t high, uint32_t scopeId);
    ~SIPAddress() {}

    static SIPAddress Broadcast();
    static SIPAddress Loopback(SNet::Family family);

    // 4 bytes: IPv4; 16 bytes: IPv6 with scope 0; else false, out untouched.
    static bool FromRaw(const void* raw, int length, SIPAddress& out);
    // 16 bytes only: IPv6 with the scope id.
    static bool FromRaw(const void* raw, int length, uint32_t scopeId, SIPAddress& out);
    // Strict IPv4 first, then IPv6 with an optional "%scope".
    static bool FromString(const Inner::THFString<wchar_t>& text, SIPAddress& out);
    static bool FromString(const Inner::THFString<wchar_t>& text, SNet::Family family, SIPAddress& out);

    // IPv6 text ends in "%scope" when withScope is set and the scope is not 0.
    Inner::THFString<wchar_t> toString(bool withScope) const;

    SNet::Family family() const { return m_family; }
    int af() const;
    const void* raw() const { return m_address; }
    int rawLength() const { return m_family == SNet::IPv6 ? 16 : 4; }

    uint32_t scopeId() const { return m_scopeId; }
    // False, nothing changed, on an IPv4 address.
    bool setScopeId(uint32_t scopeId);

    bool getIPv6(uint64_t& low, uint64_t& high) const;

    bool isUnspecified() const;
    bool isBroadcast() const;
    bool isLoopback() const;
    bool isMulticast() const;
    bool isUnicast() const;
    bool isLinkLocal() const;
    bool isSiteLocal() const;
    bool isIPv4Compatible() const;
    bool isIPv4Mapped() const;

    // The IPv4 value (host order) of an IPv4 address or of an IPv4-mapped or
    // IPv4-compatible IPv6 address.
    bool toIPv4(uint32_t& value) const;
    bool toIPv4(SIPAddress& out) const;
    bool toIPv4Mapped(SIPAddress& out) const;
    bool toIPv4Compatible(SIPAddress& out) const;

    // Both IPv6: the /64 prefix of other replaces this address's.
    bool stickIPv6Address(const SIPAddress& other);

    void swap(SIPAddress& other);

    bool operator==(const SIPAddress& other) const;
    bool operator!=(const SIPAddress& other) const { return !(*this == other); }
    // IPv4 before IPv6, then the bytes, then the scope ids.
    bool operator<(const SIPAddress& other) const;
    bool operator<=(const SIPAddress& other) const { return !(other < *this); }
    bool operator>(const SIPAddress& other) const { return other < *this; }
    bool operator>=(const SIPAddress& other) const { return !(*this < other); }

private:
    friend class SEndpoint;

    explicit SIPAddress(const in_addr& address);
    SIPAddress(const in6_addr& address, uint32_t scopeId);

    static bool FromString(const Inner::THFString<wchar_t>& text, in6_addr& out, uint32_t& scopeId);
    static Inner::THFString<wchar_t> ToString(const in6_addr& address, uint32_t scopeId, bool withScope);

    uint32_t hostOrderIPv4() const;

    SNet::Family m_family;
    unsigned char m_address[16];
    uint32_t m_scopeId;
};

}  // namespace HalvernFramework::NetSDK
