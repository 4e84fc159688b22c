// The resolver and the local interface list, inside a network of the test's
// own so that no look-up leaves the machine.
#include <gtest/gtest.h>

#include <algorithm>

#include "hfdll/NetSDK/SNetInterface.h"
#include "hfdll/NetSDK/SResolver.h"
#include "sim/harness/NetnsTest.h"
#include "support/TestText.h"

namespace HalvernFramework::NetSDK {
namespace {

typedef Inner::THFString<wchar_t> WString;
using snmptest::S;

class ResolverTest : public tessel::harness::NetnsTest {};

// A dotted IPv4 literal is parsed without a look-up, so exactly one entry comes back, and with no
// service its port prints as 0.
TEST_F(ResolverTest, HostsLiteralFirstThenLookedUpAndSorted)
{
    SResolver resolver;
    std::vector<SHostEntry> entries;
    ASSERT_EQ(resolver.resolveHost(WString(L"10.0.0.1"), entries), SNetRes::SUCCESS);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(S(entries[0].endpoint().toString()), L"10.0.0.1:0");
    // An empty host name is refused as MISUSE, and the call also empties the vector that still
    // held the entry from the call above.
    EXPECT_EQ(resolver.resolveHost(WString(L""), entries), SNetRes::MISUSE);
    EXPECT_TRUE(entries.empty());
    // A resolver limited to IPv6 refuses an IPv4 literal with ADDRESS_ERROR rather than returning
    // no entries.
    EXPECT_EQ(SResolver(SNet::IPv6).resolveHost(WString(L"10.0.0.1"), entries), SNetRes::ADDRESS_ERROR);

    SHostEntry entry;
    // resolveHostSingle fills one entry; for localhost that entry is the IPv4 loopback, in line
    // with IPv4 coming first.
    ASSERT_EQ(resolver.resolveHostSingle(WString(L"localhost"), entry), SNetRes::SUCCESS);
    EXPECT_EQ(S(entry.endpoint().address().toString(false)), L"127.0.0.1");
    // Names under .invalid never resolve; any code other than SUCCESS is accepted, since the exact
    // error is left to the look-up.
    EXPECT_NE(resolver.resolveHostSingle(WString(L"no-such-printer.invalid"), entry), SNetRes::SUCCESS);
}

TEST_F(ResolverTest, ServicesPortNumbersAndNames)
{
    std::vector<SServiceEntry> services;
    // A numeric service with the default resolver gives one entry per family, IPv4 first, both
    // carrying port 161.
    ASSERT_EQ(SResolver().resolveService(WString(L"161"), services), SNetRes::SUCCESS);
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].family(), SNet::IPv4);
    EXPECT_EQ(services[1].family(), SNet::IPv6);
    EXPECT_EQ(services[1].port(), 161);
    // Giving both a family and a protocol narrows the result to a single entry that keeps the
    // requested protocol.
    ASSERT_EQ(SResolver(SNet::IPv6, SNet::PROTOCOL_UDP).resolveService(WString(L"161"), services), SNetRes::SUCCESS);
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].protocol(), SNet::PROTOCOL_UDP);

    // A name: each family once, IPv4 first; offered for TCP and UDP it is any protocol.
    ASSERT_EQ(SResolver().resolveService(WString(L"snmp"), services), SNetRes::SUCCESS);
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].family(), SNet::IPv4);
    EXPECT_EQ(services[0].port(), 161);
    EXPECT_EQ(services[0].protocol(), SNet::PROTOCOL_ANY);
    // With a protocol named, the entry carries that protocol instead of PROTOCOL_ANY.
    ASSERT_EQ(SResolver(SNet::PROTOCOL_UDP).resolveService(WString(L"snmp"), services), SNetRes::SUCCESS);
    EXPECT_EQ(services[0].protocol(), SNet::PROTOCOL_UDP);

    // 0 and numbers past 65535 are no port numbers: the look-up decides.
    ASSERT_EQ(SResolver().resolveService(WString(L"0"), services), SNetRes::SUCCESS);
    EXPECT_EQ(services[0].port(), 0);
    // 70000 is refused rather than wrapped to 70000 − 65536 = 4464.
    EXPECT_NE(SResolver().resolveService(WString(L"70000"), services), SNetRes::SUCCESS);
    // An empty service name is MISUSE, just as an empty host name is.
    EXPECT_EQ(SResolver().resolveService(WString(L""), services), SNetRes::MISUSE);
}

TEST_F(ResolverTest, HostAndServiceAndReverseLookUp)
{
    SResolver resolver;
    std::vector<SHostEntry> entries;
    // With a host but an empty service, resolve does not fall back to a host-only look-up; it
    // returns MISUSE.
    EXPECT_EQ(resolver.resolve(WString(L"127.0.0.1"), WString(L""), entries), SNetRes::MISUSE);
    // An IPv6 literal with a numeric service gives one entry, and its text puts the address in
    // brackets before the port.
    ASSERT_EQ(resolver.resolve(WString(L"::1"), WString(L"161"), entries), SNetRes::SUCCESS);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(S(entries[0].endpoint().toString()), L"[::1]:161");
    SHostEntry entry;
    ASSERT_EQ(resolver.resolveSingle(WString(L"localhost"), WString(L"snmp"), entry), SNetRes::SUCCESS);
    EXPECT_EQ(S(entry.endpoint().toString()), L"127.0.0.1:161");

    // A default-constructed endpoint with no output pointers cannot be reverse-resolved and
    // returns MISUSE.
    EXPECT_EQ(SResolver::Resolve(SEndpoint(), false, nullptr, nullptr), SNetRes::MISUSE);
    WString host, service;
    ASSERT_EQ(SResolver::Resolve(SEndpoint(SIPAddress::Loopback(SNet::IPv4), 161), false, &host, &service),
              SNetRes::SUCCESS);
    EXPECT_EQ(S(host), L"localhost");
    EXPECT_EQ(S(service), L"snmp");
    // A null host pointer asks only for the service name, and the call still succeeds.
    ASSERT_EQ(SResolver::Resolve(SEndpoint(SIPAddress::Loopback(SNet::IPv4), 161), false, nullptr, &service),
              SNetRes::SUCCESS);
    EXPECT_EQ(S(service), L"snmp");

    WString name;
    // Only non-emptiness is checked, because the machine's name is not fixed by the network.
    EXPECT_EQ(SResolver::GetHostName(name), SNetRes::SUCCESS);
    EXPECT_FALSE(name.isEmpty());
}

TEST_F(ResolverTest, LocalInterfacesWithMasksAndScopes)
{
    ASSERT_TRUE(AddHost());
    std::vector<SNetInterface> v4, v6, all;
    ASSERT_EQ(SNetInterface::GetLocalInterfaces(SNet::IPv4, v4), SNetRes::SUCCESS);
    std::vector<std::wstring> texts;
    for (const SNetInterface& item : v4)
        texts.push_back(S(item.address().toString(false)) + L"/" + S(item.netMask().toString(false)));
    // The list is compared as returned, without sorting, so loopback first and then the 10.77
    // address is part of the check.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"127.0.0.1/255.0.0.0", L"10.77.0.1/255.255.255.0"}));

    ASSERT_EQ(SNetInterface::GetLocalInterfaces(SNet::IPv6, v6), SNetRes::SUCCESS);
    texts.clear();
    for (const SNetInterface& item : v6) {
        // IPv6 entries report their mask as an unspecified IPv4 address, so only their addresses
        // are compared.
        EXPECT_EQ(item.netMask().family(), SNet::IPv4);
        EXPECT_TRUE(item.netMask().isUnspecified());
        // Link-local addresses carry a non-zero scope id, and all other addresses carry zero.
        EXPECT_EQ(item.address().isLinkLocal(), item.address().scopeId() != 0);
        texts.push_back(S(item.address().toString(false)));
    }
    // The IPv6 list is sorted before the comparison, so its order is not checked.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"::1", L"fd77::1", L"fe80::1"}));

    ASSERT_EQ(SNetInterface::GetLocalInterfaces(all), SNetRes::SUCCESS);
    // The overload without a family returns both lists together, with the IPv4 entries first.
    EXPECT_EQ(all.size(), v4.size() + v6.size());
    EXPECT_EQ(all.front().address().family(), SNet::IPv4);
}

}  // namespace
}  // namespace HalvernFramework::NetSDK
