/*
 * Tests the address text parsers and formatter, the enum names, and the address and endpoint value
 * types with their raw socket forms, classification and order. The system's inet_pton and
 * inet_ntop serve as references. Each IPv4 case runs through both the narrow and wide parsers, and
 * their results are compared. Address text goes through FromString, which rejects the short IPv4
 * forms and accepts IPv6 with an optional scope and brackets. Failing FromString and FromRaw calls
 * leave their output as it was.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hfdll/NetSDK/SEndpoint.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "hfdll/NetSDK/SNet.h"

using namespace HalvernFramework::NetSDK;
using String = HalvernFramework::Inner::THFString<wchar_t>;

namespace {

std::wstring Text(const String& s)
{
    return std::wstring(&s[0]);
}

std::string Dotted(const in_addr& address)
{
    char buffer[INET_ADDRSTRLEN];
    // On success, inet_ntop returns its buffer, which becomes the std::string; INET_ADDRSTRLEN
    // fits the longest dotted form.
    return inet_ntop(AF_INET, &address, buffer, sizeof(buffer));
}

SIPAddress Parse(const wchar_t* text)
{
    SIPAddress address;
    // A parse failure is reported, but the default address is still returned so the test can go
    // on.
    EXPECT_TRUE(SIPAddress::FromString(String(text), address)) << std::wstring(text);
    return address;
}

std::wstring Ntop6(const char* text)
{
    in6_addr address;
    // The system parser builds the binary address, so only the formatter is under test.
    EXPECT_EQ(1, inet_pton(AF_INET6, text, &address)) << text;
    wchar_t out[90];
    // The test expects 90 whatever the address, so the return value matches the buffer size rather
    // than the text length.
    EXPECT_EQ(90u, SNet::inet_ntop6(address, out));
    return out;
}

}  // namespace

TEST(SNetText, IPv4Forms)
{
    struct Case {
        const char* text;
        bool strict;
        const char* expected;  // null: rejected
    } cases[] = {
        {"10.1", false, "10.0.0.1"},
        {"0x7f.1", false, "127.0.0.1"},
        {"1.2.3", false, "1.2.0.3"},
        {"3232235777", false, "192.168.1.1"},
        {"010.1.1.1", false, "8.1.1.1"},
        {"010.1.1.1", true, nullptr},
        {"1.2.3", true, nullptr},
        {"0x1.2.3.4", true, nullptr},
        {"09.1.1.1", true, "9.1.1.1"},
        {"09.1.1.1", false, "9.1.1.1"},
        {"08.1.1.1", false, nullptr},  // octal part with a digit that is not octal
        {"256.1.1.1", true, nullptr},
        {"256.1.1.1", false, nullptr},
        {"1.256.1", false, nullptr},
        {"1.65536", true, nullptr},
        {"1.2.3.4x", true, nullptr},
        {"1.2.3.4x", false, nullptr},
        {"1.2.3.4 and more", true, "1.2.3.4"},
        {"1.2.3.4 and more", false, "1.2.3.4"},
        {"1.2.3.4.5", false, nullptr},
        {"1.2.3.", false, nullptr},
        {".1.2.3", false, nullptr},
        {"", false, nullptr},
        {"99999999999", false, nullptr},
    };
    // Both outputs start zeroed, so in a rejected case the s_addr comparison also checks that the
    // two widths leave their outputs alike.
    for (const Case& c : cases) {
        in_addr out = {};
        const bool parsed = SNet::inet_pton4(c.strict, c.text, out);
        EXPECT_EQ(c.expected != nullptr, parsed) << c.text << " strict " << c.strict;
        if (parsed && c.expected) {
            EXPECT_EQ(c.expected, Dotted(out)) << c.text;
        }

        std::wstring wide(c.text, c.text + std::strlen(c.text));
        in_addr wideOut = {};
        EXPECT_EQ(parsed, SNet::inet_pton4(c.strict, wide.c_str(), wideOut)) << c.text;
        EXPECT_EQ(out.s_addr, wideOut.s_addr) << c.text;
    }
}

TEST(SNetText, IPv6Forms)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"::", true},
        {"::1", true},
        {"1::", true},
        {"fe80::1", true},
        {"FE80::AbCd", true},
        {"1:2:3:4:5:6:7:8", true},
        {"::ffff:10.0.0.1", true},
        {"1:2:3:4:5:6:1.2.3.4", true},
        {":1::", false},
        {"1:2:3:4:5:6:7:8:9", false},
        {"1::2::3", false},
        {"1:2:", false},
        {"1:2:3:4:5:6:7:8::", false},
        {"12345::1", false},
        {"1:2:3:4:5:6:7:1.2.3.4", false},
        {"::1.2.3", false},
        {"::010.1.1.1", false},
        {"g::1", false},
        {"1:2:3:4:5:6:7", false},
    };
    for (const Case& c : cases) {
        in6_addr ours;
        // Filling with 0xAA makes any write by a rejected parse visible; valid cases must then
        // match the system result and invalid ones the untouched fill.
        std::memset(&ours, 0xAA, sizeof(ours));
        const in6_addr untouched = ours;
        EXPECT_EQ(c.valid, SNet::inet_pton6(c.text, ours)) << c.text;
        if (c.valid) {
            in6_addr system;
            ASSERT_EQ(1, inet_pton(AF_INET6, c.text, &system)) << c.text;
            // All 16 bytes are compared, so both group order and byte order must match the system
            // parser.
            EXPECT_EQ(0, std::memcmp(&ours, &system, 16)) << c.text;
        } else {
            EXPECT_EQ(0, std::memcmp(&ours, &untouched, 16)) << c.text;
        }
    }
    in6_addr mapped;
    // The wide overload is used here; FromRaw then builds an address from the 16 bytes, which must
    // be recognised by its ::ffff: prefix.
    ASSERT_TRUE(SNet::inet_pton6(L"::ffff:10.0.0.1", mapped));
    SIPAddress address;
    ASSERT_TRUE(SIPAddress::FromRaw(&mapped, 16, address));
    EXPECT_TRUE(address.isIPv4Mapped());
}

TEST(SNetText, IPv6Out)
{
    EXPECT_EQ(L"::", Ntop6("::"));
    EXPECT_EQ(L"::1", Ntop6("::1"));
    EXPECT_EQ(L"::ffff:1.2.3.4", Ntop6("::ffff:1.2.3.4"));
    EXPECT_EQ(L"::1.2.3.4", Ntop6("::1.2.3.4"));
    EXPECT_EQ(L"::2", Ntop6("::2"));  // a seven-group run keeps the hexadecimal form
    // Only the longest zero run becomes "::", so the three-group run wins over the two-group run.
    EXPECT_EQ(L"1:0:0:1::1", Ntop6("1:0:0:1:0:0:0:1"));
    // Of two equal three-group runs, the first is compressed.
    EXPECT_EQ(L"1::1:0:0:0", Ntop6("1:0:0:0:1:0:0:0"));
    // Single zero groups are left as 0 rather than compressed.
    EXPECT_EQ(L"1:0:1:0:1:0:1:0", Ntop6("1:0:1:0:1:0:1:0"));
    EXPECT_EQ(L"fe80::", Ntop6("fe80::"));
    // Leading zeros in each group are dropped, so 0db8 becomes db8.
    EXPECT_EQ(L"2001:db8::ff00:42:8329", Ntop6("2001:0db8:0000:0000:0000:ff00:0042:8329"));
}

TEST(SNetText, EnumNames)
{
    EXPECT_STREQ(L"IPv6", SNet::ToString(SNet::IPv6));
    // Values with no name give "UNDEFINED".
    EXPECT_STREQ(L"UNDEFINED", SNet::ToString(static_cast<SNet::Family>(2)));
    EXPECT_STREQ(L"PROTOCOL_UDP", SNet::ToString(SNet::PROTOCOL_UDP));
    EXPECT_STREQ(L"UNDEFINED", SNet::ToString(static_cast<SNet::Protocol>(-1)));
}

TEST(SIPAddressText, ScopesInText)
{
    // A numeric scope after % goes into scopeId, an empty or non-numeric scope parses as scope 0,
    // and brackets may surround the whole address.
    SIPAddress address = Parse(L"fe80::1%12");
    EXPECT_EQ(SNet::IPv6, address.family());
    EXPECT_EQ(12u, address.scopeId());
    EXPECT_EQ(12u, Parse(L"[fe80::1%12]").scopeId());
    EXPECT_EQ(0u, Parse(L"fe80::1%").scopeId());
    EXPECT_EQ(0u, Parse(L"fe80::1%eth0").scopeId());

    SIPAddress rejected(0x01020304u);
    // Bracketed text without a scope is rejected, and the target keeps its earlier value.
    EXPECT_FALSE(SIPAddress::FromString(String(L"[fe80::1]"), rejected));
    EXPECT_EQ(SIPAddress(0x01020304u), rejected);

    // The flag passed to toString chooses whether the scope is printed; endpoints bracket IPv6
    // addresses to separate the port, but leave IPv4 unbracketed.
    EXPECT_EQ(L"fe80::1", Text(address.toString(false)));
    EXPECT_EQ(L"fe80::1%12", Text(address.toString(true)));
    EXPECT_EQ(L"[fe80::1%12]:161", Text(SEndpoint(address, 161).toString()));
    EXPECT_EQ(L"10.0.0.1:9100", Text(SEndpoint(Parse(L"10.0.0.1"), 9100).toString()));
}

TEST(SIPAddressText, FamilyChoice)
{
    SIPAddress address;
    EXPECT_FALSE(SIPAddress::FromString(String(L"10.1"), address));  // strict IPv4 only
    // The family overload rejects text of the other family.
    EXPECT_FALSE(SIPAddress::FromString(String(L"::1"), SNet::IPv4, address));
    EXPECT_FALSE(SIPAddress::FromString(String(L"1.2.3.4"), SNet::IPv6, address));
    ASSERT_TRUE(SIPAddress::FromString(String(L"1.2.3.4"), SNet::IPv4, address));
    EXPECT_EQ(L"1.2.3.4", Text(address.toString(true)));
    EXPECT_FALSE(SIPAddress::FromString(String(L""), address));
}

TEST(SIPAddressValue, ConstructionAndRaw)
{
    SIPAddress zero;
    EXPECT_EQ(SNet::IPv4, zero.family());
    EXPECT_EQ(AF_INET, zero.af());
    EXPECT_EQ(4, zero.rawLength());
    EXPECT_TRUE(zero.isUnspecified());

    SIPAddress v6(SNet::IPv6);
    EXPECT_EQ(AF_INET6, v6.af());
    EXPECT_EQ(16, v6.rawLength());
    EXPECT_EQ(L"::", Text(v6.toString(true)));

    // The halves are given low then high, followed by the scope: the high half holds the first
    // four groups, 2001:db8:0:0, and the low half ends in 1.
    const SIPAddress wide(0x0000000000000001ull, 0x20010db800000000ull, 7);
    EXPECT_EQ(L"2001:db8::1%7", Text(wide.toString(true)));
    uint64_t low = 0, high = 0;
    ASSERT_TRUE(wide.getIPv6(low, high));
    EXPECT_EQ(1ull, low);
    EXPECT_EQ(0x20010db800000000ull, high);
    // getIPv6 fails on an IPv4 address.
    EXPECT_FALSE(SIPAddress(1u).getIPv6(low, high));

    EXPECT_EQ(L"255.255.255.255", Text(SIPAddress::Broadcast().toString(false)));
    EXPECT_EQ(L"127.0.0.1", Text(SIPAddress::Loopback(SNet::IPv4).toString(false)));
    EXPECT_EQ(L"::1", Text(SIPAddress::Loopback(SNet::IPv6).toString(false)));

    const unsigned char bytes[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    SIPAddress raw(3u);
    // A length of 8 matches neither family, and a scope with a four-byte address is refused; both
    // failures leave raw as it was.
    EXPECT_FALSE(SIPAddress::FromRaw(bytes, 8, raw));
    EXPECT_FALSE(SIPAddress::FromRaw(bytes, 4, 9, raw));
    EXPECT_EQ(SIPAddress(3u), raw);
    ASSERT_TRUE(SIPAddress::FromRaw(bytes, 16, 9, raw));
    EXPECT_EQ(L"fe80::5%9", Text(raw.toString(true)));
    // With length 4, only the first four bytes are read (fe 80 00 00), giving 254.128.0.0.
    ASSERT_TRUE(SIPAddress::FromRaw(bytes, 4, raw));
    EXPECT_EQ(L"254.128.0.0", Text(raw.toString(true)));

    SIPAddress v4(0x0A000001u);
    // Scope ids apply only to IPv6: setting one on IPv4 fails and the scope stays 0.
    EXPECT_FALSE(v4.setScopeId(3));
    EXPECT_EQ(0u, v4.scopeId());
    SIPAddress six = Parse(L"fe80::1");
    EXPECT_TRUE(six.setScopeId(3));
    EXPECT_EQ(L"fe80::1%3", Text(six.toString(true)));
}

TEST(SIPAddressValue, Classification)
{
    struct Case {
        const wchar_t* text;
        const char* expected;  // U B L M N K S C P: the tests that hold
    } cases[] = {
        {L"0.0.0.0", "UCP"},      {L"255.255.255.255", "BCP"}, {L"127.5.0.1", "LNCP"},
        {L"224.0.0.1", "MCP"},    {L"239.255.255.255", "MCP"}, {L"169.254.3.4", "NKCP"},
        {L"10.20.30.40", "NSCP"}, {L"172.31.0.1", "NSCP"},     {L"172.32.0.1", "NCP"},
        {L"192.168.1.1", "NSCP"}, {L"8.8.8.8", "NCP"},         {L"::", "U"},
        {L"::1", "LN"},           {L"ff02::1", "M"},           {L"fe80::1", "NK"},
        {L"febf::1", "NK"},       {L"fec0::1", "NS"},          {L"::1.2.3.4", "NC"},
        {L"::0.0.0.2", "NC"},     {L"::ffff:1.2.3.4", "NP"},   {L"2001:db8::1", "N"},
    };
    for (const Case& c : cases) {
        const SIPAddress a = Parse(c.text);
        std::string got;
        if (a.isUnspecified())
            got += 'U';
        if (a.isBroadcast())
            got += 'B';
        if (a.isLoopback())
            got += 'L';
        if (a.isMulticast())
            got += 'M';
        if (a.isUnicast())
            got += 'N';
        if (a.isLinkLocal())
            got += 'K';
        if (a.isSiteLocal())
            got += 'S';
        if (a.isIPv4Compatible())
            got += 'C';
        if (a.isIPv4Mapped())
            got += 'P';
        EXPECT_EQ(c.expected, got) << std::wstring(c.text);
    }
}

TEST(SIPAddressValue, IPv4Conversions)
{
    uint32_t value = 0;
    EXPECT_TRUE(Parse(L"1.2.3.4").toIPv4(value));
    EXPECT_EQ(0x01020304u, value);
    EXPECT_TRUE(Parse(L"::ffff:1.2.3.4").toIPv4(value));
    EXPECT_EQ(0x01020304u, value);
    SIPAddress out;
    ASSERT_TRUE(Parse(L"::5.6.7.8").toIPv4(out));
    EXPECT_EQ(L"5.6.7.8", Text(out.toString(true)));
    EXPECT_FALSE(Parse(L"2001:db8::1").toIPv4(value));

    ASSERT_TRUE(Parse(L"1.2.3.4").toIPv4Mapped(out));
    EXPECT_EQ(L"::ffff:1.2.3.4", Text(out.toString(true)));
    // Converting an already mapped address to mapped succeeds, even with the same object as source
    // and target.
    ASSERT_TRUE(out.toIPv4Mapped(out));
    EXPECT_EQ(L"::ffff:1.2.3.4", Text(out.toString(true)));
    // A compatible address cannot become mapped, and below, a mapped one cannot become compatible.
    EXPECT_FALSE(Parse(L"::1.2.3.4").toIPv4Mapped(out));
    ASSERT_TRUE(Parse(L"1.2.3.4").toIPv4Compatible(out));
    EXPECT_EQ(L"::1.2.3.4", Text(out.toString(true)));
    EXPECT_FALSE(Parse(L"::ffff:1.2.3.4").toIPv4Compatible(out));

    SIPAddress host = Parse(L"fe80::1234:5678%4");
    // The leading groups are replaced with the argument's 2001:db8:1:2, while the trailing
    // 1234:5678 and scope 4 of the host are kept.
    EXPECT_TRUE(host.stickIPv6Address(Parse(L"2001:db8:1:2::")));
    EXPECT_EQ(L"2001:db8:1:2::1234:5678%4", Text(host.toString(true)));
    SIPAddress v4 = Parse(L"1.2.3.4");
    // If either side is IPv4 the call fails, and the address is left unchanged.
    EXPECT_FALSE(v4.stickIPv6Address(host));
    EXPECT_FALSE(host.stickIPv6Address(v4));
    EXPECT_EQ(L"1.2.3.4", Text(v4.toString(true)));

    // swap exchanges values across families, scope included.
    v4.swap(host);
    EXPECT_EQ(L"1.2.3.4", Text(host.toString(true)));
    EXPECT_EQ(L"2001:db8:1:2::1234:5678%4", Text(v4.toString(true)));
}

TEST(SIPAddressValue, Order)
{
    const SIPAddress v4high = Parse(L"255.255.255.255");
    const SIPAddress v6low = Parse(L"::");
    // IPv4 orders before IPv6 here, even the largest IPv4 address against the smallest IPv6 one.
    EXPECT_TRUE(v4high < v6low);
    EXPECT_FALSE(v6low < v4high);
    EXPECT_TRUE(v6low > v4high);

    const SIPAddress scope1 = Parse(L"fe80::1%1");
    const SIPAddress scope2 = Parse(L"fe80::1%2");
    // Addresses that differ only in scope are unequal and order by scope.
    EXPECT_NE(scope1, scope2);
    EXPECT_TRUE(scope1 < scope2);
    EXPECT_TRUE(scope1 <= scope2);
    EXPECT_FALSE(scope1 >= scope2);
    EXPECT_TRUE(Parse(L"10.0.0.1") < Parse(L"10.0.0.2"));
    EXPECT_TRUE(Parse(L"9.0.0.1") < Parse(L"10.0.0.0"));
    EXPECT_EQ(Parse(L"10.0.0.1"), Parse(L"10.0.0.1"));
    EXPECT_TRUE(Parse(L"10.0.0.1") <= Parse(L"10.0.0.1"));
    EXPECT_TRUE(Parse(L"10.0.0.1") >= Parse(L"10.0.0.1"));
}

TEST(SEndpointValue, RawAndOrder)
{
    const SEndpoint any6(161, SNet::IPv6);
    EXPECT_EQ(SNet::IPv6, any6.family());
    // rawLength is the socket address size: 28 for IPv6 and 16 for IPv4, the sizes of sockaddr_in6
    // and sockaddr_in used below.
    EXPECT_EQ(28, any6.rawLength());
    EXPECT_EQ(AF_INET6, any6.af());
    EXPECT_EQ(161, any6.port());
    EXPECT_TRUE(any6.address().isUnspecified());

    const SEndpoint def;
    EXPECT_EQ(16, def.rawLength());
    EXPECT_EQ(0, def.port());
    EXPECT_EQ(L"0.0.0.0:0", Text(def.toString()));

    sockaddr_in6 raw6 = {};
    raw6.sin6_family = AF_INET;  // 28 bytes that claim IPv4
    SEndpoint out(Parse(L"1.2.3.4"), 5);
    // A family that disagrees with the length is rejected, and out keeps its value.
    EXPECT_FALSE(SEndpoint::FromRaw(reinterpret_cast<sockaddr*>(&raw6), sizeof(raw6), out));
    EXPECT_EQ(L"1.2.3.4:5", Text(out.toString()));
    raw6.sin6_family = AF_INET6;
    // The port is stored in network byte order, as in any sockaddr, and comes back as 9100.
    raw6.sin6_port = htons(9100);
    raw6.sin6_scope_id = 3;
    inet_pton(AF_INET6, "fe80::9", &raw6.sin6_addr);
    ASSERT_TRUE(SEndpoint::FromRaw(reinterpret_cast<sockaddr*>(&raw6), sizeof(raw6), out));
    EXPECT_EQ(L"[fe80::9%3]:9100", Text(out.toString()));

    sockaddr_in raw4 = {};
    raw4.sin_family = AF_INET;
    raw4.sin_port = htons(80);
    raw4.sin_addr.s_addr = htonl(0x7F000001);
    ASSERT_TRUE(SEndpoint::FromRaw(reinterpret_cast<sockaddr*>(&raw4), sizeof(raw4), out));
    EXPECT_EQ(L"127.0.0.1:80", Text(out.toString()));
    // A sockaddr_in passed with the IPv6 length is rejected, so length and family must agree.
    EXPECT_FALSE(SEndpoint::FromRaw(reinterpret_cast<sockaddr*>(&raw4), sizeof(raw6), out));

    const SEndpoint a(Parse(L"10.0.0.1"), 200);
    const SEndpoint b(Parse(L"10.0.0.1"), 1000);
    const SEndpoint c(Parse(L"10.0.0.2"), 1);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(c < SEndpoint(Parse(L"::"), 0));
    EXPECT_EQ(a, SEndpoint(Parse(L"10.0.0.1"), 200));
    EXPECT_NE(SEndpoint(Parse(L"fe80::1%1"), 1), SEndpoint(Parse(L"fe80::1%2"), 1));

    // swap exchanges both address and port.
    SEndpoint x = a, y = c;
    x.swap(y);
    EXPECT_EQ(c, x);
    EXPECT_EQ(a, y);
}
