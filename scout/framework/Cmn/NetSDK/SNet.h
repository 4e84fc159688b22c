#pragma once

#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

// Address families and protocols of the network layer, and the text forms of
// addresses.
class SNet {
public:
    // Every family test treats 0 as IPv4 and any other value as IPv6.
    enum Family { IPv4 = 0, IPv6 = 1 };
    enum Protocol { PROTOCOL_ANY = 0, PROTOCOL_TCP = 1, PROTOCOL_UDP = 2 };

    // Dotted IPv4 text. Strict: exactly four decimal parts of at most 255.
    // Otherwise also hexadecimal ("0x") and octal ("0" and a digit other
    // than 9) parts, and one to three parts filling the last bytes. The text
    // ends at its terminator or at whitespace.
    static bool inet_pton4(bool strict, const wchar_t* text, in_addr& out);
    // Colon-hexadecimal IPv6 text, without brackets or scope.
    static bool inet_pton6(const wchar_t* text, in6_addr& out);
    // Write the text into buffer; the result is the buffer size the caller
    // must provide, in characters.
    static int inet_ntop4(const in_addr& address, wchar_t* buffer);
    static int inet_ntop6(const in6_addr& address, wchar_t* buffer);
};

}  // namespace HalvernFramework::NetSDK
