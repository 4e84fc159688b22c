// The SNMP client against real agents (printer-sim and Debian's snmpd) on
// test hosts of a network of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "hfdll/SNMPSDK/SSNMP.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/SnmpPeer.h"
#include "sim/harness/SnmpdAgent.h"
#include "sim/harness/StderrCapture.h"
#include "support/TestText.h"

namespace HalvernFramework::SNMPSDK {
namespace {

using tessel::harness::ChildProcess;
using tessel::harness::TestHost;
typedef Inner::THFString<wchar_t> WString;
using snmptest::S;
using snmptest::W;

// Find looks values up by OID text, so these strings must match the keys the client stores digit
// for digit.
const wchar_t* const kSerial = L"1.3.6.1.4.1.32473.11.5.1.1.1.4.0";
const wchar_t* const kMac = L"1.3.6.1.2.1.2.2.1.6.1";
const wchar_t* const kIfNumber = L"1.3.6.1.2.1.2.1.0";
const wchar_t* const kSysName = L"1.3.6.1.2.1.1.5.0";
const wchar_t* const kSysLocation = L"1.3.6.1.2.1.1.6.0";

// Returns a pointer into the map, or null when the OID is absent; the callers that dereference it
// without a check rely on an earlier size or null assertion.
const SSNMPOidValue* Find(const SSNMP::OidValueMap& values, const wchar_t* oid)
{
    auto found = values.find(WString(oid));
    return found == values.end() ? nullptr : &found->second;
}

// Records each answering host's address in call order; the fixed return value, set at
// construction, decides whether the client stops after an answer.
struct Counter : ISSNMPFunctor {
    explicit Counter(bool stop) : stop(stop) {}
    bool operator()(const SSNMPHost& host) override
    {
        addresses.push_back(S(host.getIpAddress()));
        return stop;
    }
    bool stop;
    std::vector<std::wstring> addresses;
};

class SNMPClientTest : public tessel::harness::NetnsTest {
protected:
    // When the base fixture skips, SNMP is never initialized, and TearDown deinitializes only if
    // it was, so the count stays balanced.
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(SSNMP::Initialize());
    }
    // Initialize and Deinitialize are counted, as SNMPAppTest shows, so each Initialize from SetUp
    // is matched by exactly one Deinitialize here.
    void TearDown() override
    {
        if (SSNMP::IsInitialized())
            SSNMP::Deinitialize();
    }

    // Prepends --snmp to the caller's arguments and starts printer-sim on a newly added host; the
    // caller's ChildProcess keeps the process. It returns null if AddHost fails or the simulator
    // does not start, and each test asserts on that.
    TestHost* Printer(ChildProcess& sim, std::vector<std::string> args = {})
    {
        TestHost* host = AddHost();
        args.insert(args.begin(), "--snmp");
        if (host && !tessel::harness::StartPrinterSim(sim, args, host)) {
            ADD_FAILURE() << "printer-sim did not start";
            return nullptr;
        }
        return host;
    }
};

TEST_F(SNMPClientTest, SyncReadsTextBytesAndIntegersOverIPv4AndIPv6)
{
    ChildProcess sim;
    TestHost* host = Printer(sim, {"--serial", "SN-1", "--mac", "02:00:00:00:00:2a", "--location", "Geb\xC3\xA4ude 3",
                                   "--sys-name", "\"printer one\""});
    ASSERT_TRUE(host);
    const std::vector<SSNMPOidDesc> descs = {
        SSNMPOidDesc(kSerial, SSNMPOidDesc::OID_VALUE_STRING),
        SSNMPOidDesc(kMac, SSNMPOidDesc::OID_VALUE_STRING),
        SSNMPOidDesc(kIfNumber, SSNMPOidDesc::OID_VALUE_INTEGER),
        SSNMPOidDesc(kSysLocation, SSNMPOidDesc::OID_VALUE_BYTE_BUFFER),
    };
    // The same request is made on the host's IPv4 and its IPv6 address, with a fresh client for
    // each.
    for (const std::string& address : {host->IPv4(), host->IPv6()}) {
        SSNMP client(SSNMP::LOCAL_IP_ADDRESS);  // no local address: the default route
        SSNMP::OidValueMap values;
        ASSERT_TRUE(client.requestSync(W(address).c_str(), descs, values, 1500)) << address;
        ASSERT_EQ(values.size(), 4u);
        EXPECT_EQ(S(Find(values, kSerial)->getStringValue()), L"SN-1");
        // A MAC read as a string comes back as upper-case hex bytes separated by spaces, the same
        // decoding that SNMPDecodeTest checks.
        EXPECT_EQ(S(Find(values, kMac)->getStringValue()), L"02 00 00 00 00 2A");
        EXPECT_EQ(Find(values, kIfNumber)->getIntegerValue(), 1);
        // The location is read as a byte buffer, so its raw bytes are compared with the bytes
        // given to the simulator, not with decoded text.
        const auto& location = Find(values, kSysLocation)->getByteBufferValue();
        EXPECT_EQ(std::string(location.data(), location.data() + location.size()), "Geb\xC3\xA4ude 3");
    }
}

TEST_F(SNMPClientTest, GetNextStoresTheAnswerUnderItsOwnOid)
{
    ChildProcess sim;
    TestHost* host = Printer(sim, {"--sys-name", "next-one"});
    ASSERT_TRUE(host);
    SSNMP client;
    SSNMP::OidValueMap values;
    const std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(L"1.3.6.1.2.1.1.5", SSNMPOidDesc::OID_VALUE_STRING)};
    // GETNEXT returns the object after the given prefix, so the value is stored under the agent's
    // OID (kSysName) and not under the requested one.
    ASSERT_TRUE(client.requestSync(W(host->IPv4()).c_str(), SSNMP::GETNEXT, descs, values, 1500));
    ASSERT_NE(Find(values, kSysName), nullptr);
    EXPECT_EQ(S(Find(values, kSysName)->getStringValue()), L"next-one");
}

TEST_F(SNMPClientTest, MissingObjectSilentHostAndUnknownNameGiveNoAnswer)
{
    ChildProcess sim, silent;
    TestHost* host = Printer(sim);
    TestHost* quiet = Printer(silent, {"--snmp-silent"});
    ASSERT_TRUE(host && quiet);
    SSNMP client;
    const std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(kSerial, SSNMPOidDesc::OID_VALUE_STRING),
                                             SSNMPOidDesc(L"1.3.6.1.2.1.1.99.0", SSNMPOidDesc::OID_VALUE_STRING)};
    // SNMPv1 answers a missing object with an error status: no values at all.
    SSNMP::OidValueMap values;
    // One missing object out of two fails the whole synchronous request, and even the serial,
    // which exists, is not returned.
    EXPECT_FALSE(client.requestSync(W(host->IPv4()).c_str(), descs, values, 1000));
    EXPECT_TRUE(values.empty());
    std::vector<SSNMPHost> hosts;
    // The asynchronous form, which fills a host vector, likewise gives no host and returns false.
    EXPECT_FALSE(client.requestAsync(false, W(host->IPv4()).c_str(), descs, hosts, true, 500));
    EXPECT_TRUE(hosts.empty());

    // Entries the caller left in the map are no answer.
    values.emplace(WString(kSerial), SSNMPOidValue());
    // The timer covers both requests to the silent host; each one has a short timeout, and the 5 s
    // limit shows that neither waits far beyond it.
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.requestSync(W(quiet->IPv4()).c_str(), descs, values, 300));
    // The entry seeded by the caller stays, nothing is added, and the call still reports failure.
    EXPECT_EQ(values.size(), 1u);
    EXPECT_FALSE(client.requestAsync(false, W(quiet->IPv4()).c_str(), descs, hosts, true, 300));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // A host name that cannot be resolved makes the synchronous request fail.
    EXPECT_FALSE(client.requestSync(L"no-such-printer.invalid", descs, values, 300));
    const std::vector<SSNMPOidDesc> bad = {SSNMPOidDesc(L"", SSNMPOidDesc::OID_VALUE_STRING)};
    // An empty OID text in the descriptors makes the asynchronous request return false.
    EXPECT_FALSE(client.requestAsync(false, W(host->IPv4()).c_str(), bad, hosts, true, 300));
}

TEST_F(SNMPClientTest, BroadcastGathersEveryAgentOverBothFamilies)
{
    // snmpd is optional on the machine, so without it the test is skipped rather than failed.
    if (!tessel::harness::SnmpdAgent::Installed())
        GTEST_SKIP() << "snmpd is not installed";
    ChildProcess one, two;
    ASSERT_TRUE(Printer(one, {"--serial", "ONE"}));
    ASSERT_TRUE(Printer(two, {"--serial", "TWO"}));
    TestHost* third = AddHost();
    ASSERT_TRUE(third);
    tessel::harness::SnmpdAgent snmpd;
    std::string why;
    // why receives the reason snmpd did not start and is printed with the assertion.
    ASSERT_TRUE(snmpd.Start(third, {}, &why)) << why;

    // Broadcasts go out through ALL_INTERFACES, which is why an IPv4 agent can answer twice, as
    // answersTwice describes.
    SSNMP client(SSNMP::ALL_INTERFACES);
    const std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(kSysName, SSNMPOidDesc::OID_VALUE_STRING)};
    struct Case {
        const wchar_t* target;
        std::set<std::wstring> expected;  // addresses without their scope
        bool answersTwice;                // on the default route and from the bridge's address
    } cases[] = {
        {L"255.255.255.255", {L"10.77.0.2", L"10.77.0.3", L"10.77.0.4"}, true},
        // The default route sends from the link-local address and is answered
        // from the hosts' link-local addresses; the bridge's global address
        // from the hosts' global ones.
        {L"ff02::1", {L"fe80::2", L"fe80::3", L"fe80::4", L"fd77::2", L"fd77::3", L"fd77::4"}, false},
    };
    for (const Case& c : cases) {
        std::vector<SSNMPHost> all, byAddress;
        // The fifth argument false keeps every answer, while true on the next call keeps one entry
        // per address; both requests are otherwise the same, so their sizes can be compared.
        ASSERT_TRUE(client.requestAsync(true, c.target, descs, all, false, 500)) << S(WString(c.target));
        ASSERT_TRUE(client.requestAsync(true, c.target, descs, byAddress, true, 500));
        std::set<std::wstring> addresses;
        for (const SSNMPHost& host : byAddress) {
            std::wstring address = S(host.getIpAddress());
            // Link-local answers carry a %scope suffix. Cutting at '%' removes it, and when there
            // is no '%', find gives npos and substr(0, npos) keeps the whole address.
            addresses.insert(address.substr(0, address.find(L'%')));
            SSNMPOidValue name;
            EXPECT_TRUE(host.findOidValue(WString(kSysName), name));
        }
        // If two entries shared an address, the set would be smaller than the vector.
        EXPECT_EQ(byAddress.size(), addresses.size()) << "one entry per address";
        EXPECT_EQ(addresses, c.expected);
        // For IPv4, three agents answering twice give 2 × 3 = 6 entries in all. For IPv6 each
        // source is answered from a different address, so all and byAddress both hold 6.
        EXPECT_EQ(all.size(), c.answersTwice ? 2 * byAddress.size() : byAddress.size());
    }
}

TEST_F(SNMPClientTest, FunctorThatStopsAfterTheFirstAnswer)
{
    ChildProcess one, two;
    ASSERT_TRUE(Printer(one));
    ASSERT_TRUE(Printer(two));
    SSNMP client;
    const std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(kSysName, SSNMPOidDesc::OID_VALUE_STRING)};
    Counter first(true);
    // Returning true from the first call ends the broadcast, so only one call is counted even
    // though two printers answer within the 2000 timeout.
    EXPECT_TRUE(client.requestAsync(true, L"255.255.255.255", descs, first, 2000));
    EXPECT_EQ(first.getExecuteCallCount(), 1u);
    Counter all(false);
    EXPECT_TRUE(client.requestAsync(true, L"255.255.255.255", descs, all, 500));
    // Returning false lets both printers' answers through, which gives two calls.
    EXPECT_EQ(all.getExecuteCallCount(), 2u);
}

// Peers on loopback addresses of the test's own network that keep sending.
class HostilePeers : public SNMPClientTest {
protected:
    using Kind = tessel::harness::SnmpPeer::Kind;
    // Used as the repeat count of a send plan; at intervals of 30 to 100 ms it keeps a peer
    // sending far past any request here.
    static constexpr int kForever = 1000000;

    // Milliseconds that an asynchronous request to 127.0.0.1 takes, with its functor's hosts.
    long long Request(Counter& counter, unsigned long timeout)
    {
        SSNMP client;
        const std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(kSysName, SSNMPOidDesc::OID_VALUE_STRING)};
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.requestAsync(false, L"127.0.0.1", descs, counter, timeout));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    }
};

TEST_F(HostilePeers, RepeatedAnswersErrorsAndJunkDoNotKeepARequestGoing)
{
    // Answers repeated every 100 ms with damaged ones between them, a second
    // agent 300 ms later, answers with an error and junk: only the first
    // answer of each agent is news, so the request ends 1 s after the second.
    tessel::harness::SnmpPeer peer("127.0.0.1", 161,
                                   {{"127.0.0.1", Kind::Answer, 0, 100, kForever},
                                    {"127.0.0.1", Kind::Damaged, 0, 30, kForever},
                                    {"127.0.0.2", Kind::Answer, 300, 100, kForever},
                                    {"127.0.0.3", Kind::ErrorAnswer, 0, 100, kForever},
                                    {"127.0.0.4", Kind::Junk, 0, 50, kForever}});
    ASSERT_TRUE(peer.Started());
    tessel::harness::StderrCapture stderrText;
    Counter counter(false);
    const long long took = Request(counter, 1000);
    // Only the first valid answer from each agent reaches the functor: repeats are dropped, and
    // the error answer from .3 and the junk from .4 never arrive.
    EXPECT_EQ(counter.addresses, (std::vector<std::wstring>{L"127.0.0.1", L"127.0.0.2"}));
    // The second agent's first answer comes at 300 ms, and 300 + 1000 ms of timeout is about 1300
    // ms; 1250 leaves room for timing slack.
    EXPECT_GE(took, 1250);
    // Answers that kept it going would keep it to its bound (6 s).
    EXPECT_LT(took, 5000);
    // StderrCapture collects whatever is written to standard error during the request, and that
    // text must be empty.
    EXPECT_EQ(stderrText.Text(), "") << "net-snmp's complaints stay off standard error";
}

TEST_F(HostilePeers, NewAgentsWithoutEndMeetTheBound)
{
    // A new agent every 400 ms for 16 s: each is news, and the request ends
    // at its bound, twice the session's 3 s.
    std::vector<tessel::harness::SnmpPeer::Send> plan;
    for (int n = 2; n < 42; ++n)
        plan.push_back({"127.0.0." + std::to_string(n), Kind::Answer, 400 * (n - 2), 0, 1});
    tessel::harness::SnmpPeer peer("127.0.0.1", 161, plan);
    ASSERT_TRUE(peer.Started());
    Counter counter(false);
    const long long took = Request(counter, 1000);
    // Within the 6 s bound, answers come at 0, 400, …, 5600 ms, which is 15 agents; hence at least
    // 5900 ms and, below, 14 to 16 addresses to allow for jitter.
    EXPECT_GE(took, 5900);
    // Without the bound the agents would keep it going for 17 s.
    EXPECT_LT(took, 12000);
    EXPECT_GE(counter.addresses.size(), 14u);
    EXPECT_LE(counter.addresses.size(), 16u);
    // Every agent sends once, so no address may appear twice.
    EXPECT_EQ(std::set<std::wstring>(counter.addresses.begin(), counter.addresses.end()).size(),
              counter.addresses.size());
}

TEST_F(SNMPClientTest, TwoClientsOnTwoThreads)
{
    ChildProcess one, two;
    TestHost* a = Printer(one, {"--serial", "A"});
    TestHost* b = Printer(two, {"--serial", "B"});
    ASSERT_TRUE(a && b);
    std::wstring results[2];
    // Each thread owns its own client and makes ten synchronous requests. The first failure stops
    // the loop and leaves the result empty, which the final checks then catch.
    auto ask = [](const std::string& address, std::wstring* out) {
        SSNMP client;
        const std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(kSerial, SSNMPOidDesc::OID_VALUE_STRING)};
        for (int i = 0; i < 10; ++i) {
            SSNMP::OidValueMap values;
            if (!client.requestSync(W(address).c_str(), descs, values, 1500))
                return;
            *out = S(values.begin()->second.getStringValue());
        }
    };
    // One thread uses host A's IPv4 address and the other uses B's IPv6 address, so both families
    // are used at the same time.
    std::thread first(ask, a->IPv4(), &results[0]);
    std::thread second(ask, b->IPv6(), &results[1]);
    first.join();
    second.join();
    EXPECT_EQ(results[0], L"A");
    EXPECT_EQ(results[1], L"B");
}

}  // namespace
}  // namespace HalvernFramework::SNMPSDK
