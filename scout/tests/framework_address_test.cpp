// IPv4 and IPv6 addresses, endpoints and ranges: parsing, printing against
// the system's own conversions, ordering and range walks.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <random>
#include <string>

#include "scout/framework/Cmn/NetSDK/SEndpoint.h"
#include "scout/framework/Cmn/NetSDK/SIPAddressRange.h"

using namespace HalvernFramework;
using namespace HalvernFramework::NetSDK;

namespace {

SIPAddress Parse(const wchar_t* text)
{
    SIPAddress address;
    EXPECT_TRUE(SIPAddress::FromString(text, address)) << testing::PrintToString(std::wstring(text));
    return address;
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

}  // namespace

// Each case gives the text, whether FromString takes it and, when taken, what toString(true)
// prints. Together they pin the strict parser down: exactly four decimal parts, "010" refused yet
// "09" read as 9, text after a full address ignored, a leading blank refused, brackets only in
// pairs, a numeric scope kept in the printed form and a named one dropped, and the longest run of
// zero groups compressed (the first of two equal runs).
TEST(FrameworkAddress, ParsesAndPrintsTheWrittenForms)
{
    struct Case {
        const wchar_t* text;
        bool accepted;
        // nullptr for refused texts, whose printed form is never looked at.
        const wchar_t* printed;  // toString(true)
    };
    const Case cases[] = {
        {L"192.168.1.10", true, L"192.168.1.10"},
        {L"192.168.1", false, nullptr},
        {L"0x10.1.1.1", false, nullptr},
        {L"010.1.1.1", false, nullptr},
        {L"09.1.1.1", true, L"9.1.1.1"},
        {L"1.2.3.4 and more", true, L"1.2.3.4"},
        {L" 1.2.3.4", false, nullptr},
        {L"256.1.1.1", false, nullptr},
        {L"1.2.3.4.5", false, nullptr},
        {L"[fe80::1%4]", true, L"fe80::1%4"},
        {L"fe80::1%4", true, L"fe80::1%4"},
        {L"fe80::1%", false, nullptr},
        {L"fe80::1%eth0", true, L"fe80::1"},
        {L"fe80::1%4]", true, L"fe80::1"},
        {L"[::1", false, nullptr},
        {L"::1]", false, nullptr},
        {L"::ffff:1.2.3.4", true, L"::ffff:1.2.3.4"},
        {L"::1.2.3.4", true, L"::1.2.3.4"},
        {L"1:0:0:2:0:0:0:3", true, L"1:0:0:2::3"},
        {L"1:0:0:2:0:0:3:4", true, L"1::2:0:0:3:4"},
        {L"0:0:0:0:0:0:0:0", true, L"::"},
        {L"1::", true, L"1::"},
        {L"0001:00AB::Cd", true, L"1:ab::cd"},
        {L"1:2:3:4:5:6:7:8:9", false, nullptr},
        {L"1::2::3", false, nullptr},
        {L":1::2", false, nullptr},
        {L"1:2:3:4:5:6:7:", false, nullptr},
        {L"1:2:3:4:5:6:7:8::", false, nullptr},
        {L"12345::", false, nullptr},
        {L"", false, nullptr},
    };
    // The printed form is compared only for accepted texts, so a text accepted by mistake fails on
    // the accepted check alone.
    for (const Case& c : cases) {
        SIPAddress address;
        const bool accepted = SIPAddress::FromString(c.text, address);
        EXPECT_EQ(accepted, c.accepted) << testing::PrintToString(std::wstring(c.text));
        if (accepted && c.printed) {
            EXPECT_EQ(address.toString(true).view(), c.printed);
        }
    }
    // toString(true) of this address prints the scope ("fe80::1%7", as in the table above);
    // toString(false) leaves it off.
    const SIPAddress scoped = Parse(L"fe80::1%7");
    EXPECT_EQ(scoped.scopeId(), 7u);
    EXPECT_EQ(scoped.toString(false).view(), L"fe80::1");
    SIPAddress v4only;
    // The overload with a family refuses text of the other family: "::1" fails when IPv4 is
    // required and a dotted quad fails when IPv6 is.
    EXPECT_FALSE(SIPAddress::FromString(L"::1", SNet::IPv4, v4only));
    EXPECT_TRUE(SIPAddress::FromString(L"::1", SNet::IPv6, v4only));
    EXPECT_FALSE(SIPAddress::FromString(L"1.2.3.4", SNet::IPv6, v4only));
}

// With false as its first argument, inet_pton4 accepts forms FromString refuses: hex and octal
// parts, and fewer than four parts, where the last part fills all remaining bytes. Example:
// "10.0x10203" puts 0x0A in the top byte and 0x010203 in the low 24 bits, giving 0x0A010203.
// "1.2.65536" is refused because the third of three parts may hold at most 0xFFFF. "4294967296" is
// one past 32 bits, and "08" has a leading 0 but 8 is not an octal digit.
TEST(FrameworkAddress, LenientIPv4FormsOutsideTheFramework)
{
    struct Case {
        const wchar_t* text;
        bool accepted;
        uint32_t value;
    };
    const Case cases[] = {
        {L"0x7f.1", true, 0x7F000001},    {L"10.0x10203", true, 0x0A010203}, {L"1.2.0xFFFF", true, 0x0102FFFF},
        {L"017.0.0.1", true, 0x0F000001}, {L"4294967295", true, 0xFFFFFFFF}, {L"4294967296", false, 0},
        {L"1.2.65536", false, 0},         {L"08.1.1.1", false, 0},
    };
    for (const Case& c : cases) {
        in_addr address{};
        EXPECT_EQ(SNet::inet_pton4(false, c.text, address), c.accepted) << testing::PrintToString(std::wstring(c.text));
        if (c.accepted) {
            // s_addr is in network order, so ntohl turns it into the host-order values in the
            // table.
            EXPECT_EQ(ntohl(address.s_addr), c.value) << testing::PrintToString(std::wstring(c.text));
        }
    }
}

TEST(FrameworkAddress, RandomAddressesMatchTheSystemsConversions)
{
    // A fixed seed, so a failing round repeats on every run.
    std::mt19937 random(4711);
    for (int i = 0; i < 2000; ++i) {
        in_addr v4;
        // The generator yields 32-bit values, so each draw fills the whole of s_addr.
        v4.s_addr = static_cast<in_addr_t>(random());
        char systemText[INET6_ADDRSTRLEN];
        ASSERT_TRUE(inet_ntop(AF_INET, &v4, systemText, sizeof(systemText)));
        // A dotted quad is at most 15 characters plus the terminator, which leaves room to spare.
        wchar_t ours[30];
        SNet::inet_ntop4(v4, ours);
        ASSERT_EQ(std::wstring(ours), Wide(systemText));
        in_addr parsed;
        // The framework's printed text must parse back in strict mode (true) to the very same
        // bits.
        ASSERT_TRUE(SNet::inet_pton4(true, ours, parsed));
        ASSERT_EQ(parsed.s_addr, v4.s_addr);

        // Zero groups in runs of every length, so that every compression case comes up.
        in6_addr v6;
        for (int g = 0; g < 8; ++g) {
            // About a third of the groups are zero, so zero runs of every length appear. The other
            // groups take the low 16 bits of a shifted draw.
            const uint16_t group = random() % 3 == 0 ? 0 : static_cast<uint16_t>(random() >> (random() % 16));
            v6.s6_addr[2 * g] = static_cast<unsigned char>(group >> 8);
            v6.s6_addr[2 * g + 1] = static_cast<unsigned char>(group);
        }
        // Every tenth round clears the first five groups, and every twentieth round clears the
        // first six. Rounds 10, 30, 50 and so on then set group six to ffff below, which gives the
        // ::ffff:a.b.c.d form. Rounds 0, 20, 40 and so on give an address whose first 96 bits are
        // zero. Both forms may be printed with a dotted tail.
        if (i % 10 == 0)
            std::memset(v6.s6_addr, 0, 10 + (i % 20 == 0 ? 2 : 0));
        if (i % 20 == 10)
            v6.s6_addr[10] = v6.s6_addr[11] = 0xFF;
        ASSERT_TRUE(inet_ntop(AF_INET6, &v6, systemText, sizeof(systemText)));
        // Well above INET6_ADDRSTRLEN, so the framework's text can never overrun it.
        wchar_t ours6[90];
        SNet::inet_ntop6(v6, ours6);
        ASSERT_EQ(std::wstring(ours6), Wide(systemText));
        in6_addr parsed6;
        ASSERT_TRUE(SNet::inet_pton6(ours6, parsed6)) << systemText;
        // The parsed value must match all 16 bytes; systemText is streamed so a failure shows
        // which address broke.
        ASSERT_EQ(std::memcmp(parsed6.s6_addr, v6.s6_addr, 16), 0) << systemText;
    }
}

TEST(FrameworkAddress, ValuesHalvesAndKinds)
{
    // The 32-bit constructor takes the value in host order: 0xC0A8010A is 192.168.1.10.
    EXPECT_EQ(SIPAddress(0xC0A8010Au), Parse(L"192.168.1.10"));
    // Arguments are the low half, the high half, then the scope. A high half of 0xFE80000000000000
    // and a low half of 1 make fe80::1, and scope 3 prints as %3.
    const SIPAddress v6(0x0000000000000001ull, 0xFE80000000000000ull, 3);
    EXPECT_EQ(v6.toString(true).view(), L"fe80::1%3");
    uint64_t low = 0, high = 0;
    ASSERT_TRUE(v6.getIPv6(low, high));
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(high, 0xFE80000000000000ull);
    EXPECT_TRUE(v6.isLinkLocal());
    // getIPv6 refuses an IPv4 address.
    EXPECT_FALSE(SIPAddress(0x7F000001u).getIPv6(low, high));

    uint32_t ipv4 = 0;
    EXPECT_TRUE(Parse(L"::ffff:10.0.0.1").toIPv4(ipv4));
    EXPECT_EQ(ipv4, 0x0A000001u);
    EXPECT_TRUE(Parse(L"::10.0.0.2").toIPv4(ipv4));
    EXPECT_EQ(ipv4, 0x0A000002u);
    EXPECT_FALSE(Parse(L"::1").toIPv4(ipv4));
    EXPECT_FALSE(Parse(L"::").toIPv4(ipv4));

    SIPAddress v4 = Parse(L"169.254.3.4");
    EXPECT_TRUE(v4.isLinkLocal());
    // An IPv4 address reports itself as IPv4-mapped. It takes no scope, so setScopeId fails and
    // the scope stays 0.
    EXPECT_TRUE(v4.isIPv4Mapped());
    EXPECT_FALSE(v4.setScopeId(5));
    EXPECT_EQ(v4.scopeId(), 0u);
    EXPECT_TRUE(SIPAddress::Broadcast().isBroadcast());
    EXPECT_TRUE(Parse(L"127.8.9.10").isLoopback());
    EXPECT_TRUE(Parse(L"::1").isLoopback());
    EXPECT_FALSE(Parse(L"::2").isLoopback());
    EXPECT_TRUE(SIPAddress(SNet::IPv6).isUnspecified());
    EXPECT_FALSE(Parse(L"::ffff:1.2.3.4").isUnspecified());

    SIPAddress target = Parse(L"fe80::1234");
    // The target keeps its low 64 bits (::1234) and takes its high 64 bits from the argument
    // (fd77:1:2:3). An IPv4 argument is refused.
    EXPECT_TRUE(target.stickIPv6Address(Parse(L"fd77:1:2:3::9")));
    EXPECT_EQ(target.toString().view(), L"fd77:1:2:3::1234");
    EXPECT_FALSE(target.stickIPv6Address(v4));

    SIPAddress out = v4;
    const unsigned char three[3] = {1, 2, 3};
    // Three bytes is neither an IPv4 nor an IPv6 length. FromRaw refuses it and leaves out exactly
    // as it was.
    EXPECT_FALSE(SIPAddress::FromRaw(three, 3, out));
    EXPECT_EQ(out, v4);
}

TEST(FrameworkAddress, OrderingIsNumericFamilyFirstThenScope)
{
    // Order is numeric, not textual: .9 sorts before .10.
    EXPECT_LT(Parse(L"10.0.0.9"), Parse(L"10.0.0.10"));
    // Every IPv4 address sorts below every IPv6 one, even the highest IPv4 value against ::.
    EXPECT_LT(Parse(L"255.255.255.255"), Parse(L"::"));
    // Two addresses that differ only in scope are unequal, and the lower scope sorts first.
    EXPECT_LT(Parse(L"fe80::1%1"), Parse(L"fe80::1%2"));
    EXPECT_NE(Parse(L"fe80::1%1"), Parse(L"fe80::1%2"));
    EXPECT_LE(Parse(L"10.0.0.1"), Parse(L"10.0.0.1"));
    EXPECT_FALSE(Parse(L"10.0.0.2") <= Parse(L"10.0.0.1"));

    // Endpoints compare by address first and port second, so c comes before a despite its port of
    // 9000.
    const SEndpoint a(Parse(L"10.0.0.1"), 161);
    const SEndpoint b(Parse(L"10.0.0.1"), 162);
    const SEndpoint c(Parse(L"10.0.0.0"), 9000);
    EXPECT_LT(a, b);
    EXPECT_LT(c, a);
    EXPECT_FALSE(b < a);
}

TEST(FrameworkAddress, EndpointsInTheSystemsSocketForm)
{
    const SEndpoint v6(Parse(L"fe80::1%7"), 161);
    // An IPv6 endpoint prints in brackets with its scope and port.
    EXPECT_EQ(v6.toString().view(), L"[fe80::1%7]:161");
    // 28 is the size of sockaddr_in6 on this platform and 16, below, the size of sockaddr_in. The
    // scope id is carried into sin6_scope_id.
    EXPECT_EQ(v6.rawLength(), 28);
    EXPECT_EQ(reinterpret_cast<const sockaddr_in6*>(v6.raw())->sin6_scope_id, 7u);
    EXPECT_EQ(v6.address(), Parse(L"fe80::1%7"));
    // Port 0 is left out of the text, and an IPv4 endpoint prints without brackets.
    EXPECT_EQ(SEndpoint(Parse(L"10.0.0.1"), 0).toString().view(), L"10.0.0.1");
    EXPECT_EQ(SEndpoint(Parse(L"10.0.0.1"), 9100).toString().view(), L"10.0.0.1:9100");
    // Built from a port and a family alone, an endpoint gets the unspecified address of that
    // family.
    EXPECT_EQ(SEndpoint(161, SNet::IPv6).toString().view(), L"[::]:161");
    EXPECT_EQ(SEndpoint(161, SNet::IPv4).rawLength(), 16);

    sockaddr_in raw{};
    raw.sin_family = AF_INET;
    raw.sin_port = htons(80);
    raw.sin_addr.s_addr = htonl(0x7F000001);
    SEndpoint out;
    // FromRaw reads a sockaddr_in of matching length back into an endpoint.
    ASSERT_TRUE(SEndpoint::FromRaw(reinterpret_cast<sockaddr*>(&raw), sizeof(raw), out));
    EXPECT_EQ(out.toString().view(), L"127.0.0.1:80");
    // A length that does not match the family, and any family other than AF_INET or AF_INET6, are
    // both refused.
    EXPECT_FALSE(SEndpoint::FromRaw(reinterpret_cast<sockaddr*>(&raw), sizeof(sockaddr_in6), out));
    raw.sin_family = AF_UNIX;
    EXPECT_FALSE(SEndpoint::FromRaw(reinterpret_cast<sockaddr*>(&raw), sizeof(raw), out));
}

namespace {

// Counts how many addresses the iterator yields, stopping at limit so that walks of huge ranges
// still end.
size_t Count(const SIPAddressRange& range, size_t limit = 1000)
{
    size_t n = 0;
    for (auto it = range.begin(); it != range.end() && n < limit; ++it)
        ++n;
    return n;
}

}  // namespace

TEST(FrameworkAddress, RangesYieldEveryAddressFromFirstToLast)
{
    // Both ends are included and the walk carries from .0.255 to .1.0: 250 through 255 gives six
    // addresses, plus 1.0, 1.1 and 1.2 gives nine.
    const SIPAddressRange span(Parse(L"10.0.0.250"), Parse(L"10.0.1.2"));
    ASSERT_TRUE(span.isValid());
    std::wstring walked;
    for (const SIPAddress& address : span)
        walked += std::wstring(address.toString().view().substr(5)) + L" ";
    EXPECT_EQ(walked, L"0.250 0.251 0.252 0.253 0.254 0.255 1.0 1.1 1.2 ");

    // A range that ends at the highest value stops after it and does not wrap to zero. The
    // single-address range yields 1 and .250 to .255 yields 6; the IPv6 maximum behaves the same
    // way.
    EXPECT_EQ(Count(SIPAddressRange(Parse(L"255.255.255.255"), Parse(L"255.255.255.255"))), 1u);
    EXPECT_EQ(Count(SIPAddressRange(Parse(L"255.255.255.250"), Parse(L"255.255.255.255"))), 6u);
    EXPECT_EQ(Count(SIPAddressRange(Parse(L"ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffa"),
                                    Parse(L"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"))),
              6u);
    // The whole IPv4 space is a valid range with begin() unequal to end(). Count stops after 300
    // so the test never walks it all.
    const SIPAddressRange all(Parse(L"0.0.0.0"), Parse(L"255.255.255.255"));
    ASSERT_TRUE(all.isValid());
    EXPECT_NE(all.begin(), all.end());
    EXPECT_EQ(Count(all, 300), 300u);

    std::vector<std::wstring> carry;
    // The walk carries from a low half of all ones into the high half, and every address keeps the
    // scope %3.
    for (const SIPAddress& address : SIPAddressRange(Parse(L"fd77::ffff:ffff:ffff:fffe%3"), Parse(L"fd77:0:0:1::1%3")))
        carry.push_back(address.toString().c_str());
    EXPECT_EQ(carry, (std::vector<std::wstring>{L"fd77::ffff:ffff:ffff:fffe%3", L"fd77::ffff:ffff:ffff:ffff%3",
                                                L"fd77:0:0:1::%3", L"fd77:0:0:1::1%3"}));
}

TEST(FrameworkAddress, InvalidRangesYieldNothing)
{
    // A default range, a reversed one, one that mixes families and one whose ends differ in scope
    // are all invalid, and begin() equals end() for each, so a loop over them yields nothing.
    for (const SIPAddressRange& range : {SIPAddressRange(), SIPAddressRange(Parse(L"10.0.0.5"), Parse(L"10.0.0.1")),
                                         SIPAddressRange(Parse(L"10.0.0.1"), Parse(L"::1")),
                                         SIPAddressRange(Parse(L"fe80::1%1"), Parse(L"fe80::9%2"))}) {
        EXPECT_FALSE(range.isValid());
        EXPECT_EQ(range.begin(), range.end());
    }
}
