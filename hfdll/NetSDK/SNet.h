// The two enumerations of the network layer and its own text-to-address and
// address-to-text routines, which the address classes use for every conversion.
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"
#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

class HFDLL_API SNet {
public:
    enum Family : int { IPv4 = 0, IPv6 = 1 };
    enum Protocol : int { PROTOCOL_ANY = 0, PROTOCOL_TCP = 1, PROTOCOL_UDP = 2 };

    static const wchar_t* ToString(Family family);
    static const wchar_t* ToString(Protocol protocol);

    // The dotted IPv4 forms (a, a.b, a.b.c, a.b.c.d with decimal, octal and
    // hexadecimal parts); strict accepts four decimal parts only. White space
    // after the last part ends the text.
    static bool inet_pton4(bool strict, const char* text, in_addr& out);
    static bool inet_pton4(bool strict, const wchar_t* text, in_addr& out);

    // The IPv6 text forms, "::" and a dotted IPv4 tail included. out is
    // written only on success.
    static bool inet_pton6(const char* text, in6_addr& out);
    static bool inet_pton6(const wchar_t* text, in6_addr& out);

    // The text of the address; the result is the buffer size callers supply
    // (30 and 90 characters).
    static uint32_t inet_ntop4(const in_addr& address, wchar_t* out);
    static uint32_t inet_ntop6(const in6_addr& address, wchar_t* out);
};

}  // namespace HalvernFramework::NetSDK
