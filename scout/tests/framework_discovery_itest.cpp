// SNMP broadcast discovery and discovery over an address range inside the
// test's own network: two printer-sim hosts and one snmpd host.
#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPDiscovery.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPDiscoveryByIPRange.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPReactor.h"
#include "sim/harness/NetnsTest.h"
#include "support/framework_log_capture.h"
#include "support/framework_snmp_agents.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;
using namespace framework_test;
using tessel::harness::ChildProcess;
using tessel::harness::RunCommand;
using tessel::harness::SnmpdAgent;
using tessel::harness::TestHost;

namespace {

// The root of the subtree every request here reads with GETNEXT; each agent under test answers it.
const char* const kPrinterMib = "1.3.6.1.2.1.43";

// Every responder as "endpoint address|source address%scope|local address".
struct SBroadcastRecorder : SSNMPDiscovery::SFunctor {
    // Records one line per responder. Returning true ends the request, either at the first report
    // or once stopAt reports have come in.
    bool operator()(const SSNMPResponder& responder, const SSNMPPDU& response) override
    {
        // The source address prints with its scope, which for IPv6 link-local sources is the
        // bridge's interface index.
        std::string source = Narrow(responder.sourceEndpoint.address().toString());
        reports.push_back(Narrow(responder.endpoint.address().toString()) + "|" + source + "|" +
                          Narrow(responder.localAddress.toString()));
        EXPECT_EQ(response.getType(), SSNMPPDU::RESPONSE);
        return stopAtFirst || (stopAt > 0 && reports.size() >= stopAt);
    }
    std::vector<std::string> reports;
    bool stopAtFirst = false;
    size_t stopAt = 0;  // the request ends with this many reports (0: at its time-out)
};

// Runs the reactor until nothing is outstanding.
void Serve(SSNMPReactor& reactor)
{
    // run returns false once nothing is outstanding. The 100 rounds of 250 ms bound the wait at
    // about 25 seconds should a request never end.
    for (int round = 0; round < 100 && reactor.run(250); ++round) {
    }
}

class FrameworkDiscoveryTest : public tessel::harness::NetnsTest {
protected:
    // Adds the two printer-sim hosts and then the snmpd host, so three agents answer each
    // broadcast. The index of br0 is kept because IPv6 replies arrive from link-local addresses
    // scoped to it.
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        if (!SnmpdAgent::Installed())
            GTEST_SKIP() << "snmpd is not installed";
        for (ChildProcess& sim : sims) {
            TestHost* host = AddHost();
            ASSERT_TRUE(host);
            ASSERT_TRUE(StartPrinterSimWithUsers(*host, sim));
        }
        TestHost* host = AddHost();
        ASSERT_TRUE(host);
        std::string why;
        ASSERT_TRUE(snmpd.Start(host, SnmpdWithUsers(), &why)) << why;
        bridge = if_nametoindex("br0");
    }

    // What each host is reported as, for one family.
    std::multiset<std::string> Expected(bool ipv6) const
    {
        std::multiset<std::string> expected;
        for (const auto& host : network.Hosts()) {
            if (ipv6)
                expected.insert(host->IPv6() + "|" + host->LinkLocal() + "%" + std::to_string(bridge) + "|");
            else
                expected.insert(host->IPv4() + "|0.0.0.0|");
        }
        return expected;
    }

    ChildProcess sims[2];
    SnmpdAgent snmpd;
    unsigned bridge = 0;
};

// The reports without the receiving address, which depends on the session
// that answered first.
std::multiset<std::string> WithoutLocal(const std::vector<std::string>& reports)
{
    std::multiset<std::string> result;
    for (const std::string& report : reports)
        result.insert(report.substr(0, report.rfind('|') + 1));
    return result;
}

template <class Settings>
std::vector<std::string> Broadcast(int protocol, const Settings& settings, bool stopAtFirst = false)
{
    SSNMPDiscovery discovery;
    // The protocol must be set before open; once open, setProtocol answers MISUSE.
    EXPECT_EQ(discovery.setProtocol(protocol), SSNMPRes::SUCCESS);
    EXPECT_EQ(discovery.open(settings, SSNMPDiscovery::MODE_EVERY_INTERFACE), SSNMPRes::SUCCESS);
    EXPECT_EQ(discovery.setProtocol(protocol), SSNMPRes::MISUSE);
    SBroadcastRecorder recorder;
    recorder.stopAtFirst = stopAtFirst;
    EXPECT_EQ(discovery.sendAsync(Request(SSNMPPDU::GETNEXT, {kPrinterMib}), &recorder), SSNMPRes::SUCCESS);
    SSNMPReactor reactor;
    // Sessions are registered after sendAsync; Serve then drives them until the request ends.
    discovery.registerSessions(reactor);
    Serve(reactor);
    return recorder.reports;
}

}  // namespace

TEST_F(FrameworkDiscoveryTest, EveryAgentIsReportedOncePerFamily)
{
    // Each broadcast listens for the whole of its window (a second answer
    // of one agent would show): long enough for every answer on a busy machine.
    const SSNMPv1SessionSettings v1(Wide("public"), 2000, 0);
    const SSNMPv2cSessionSettings v2c(Wide("public"), 2000, 0);
    // For PROTOCOL_BOTH each host is expected once per family, which is the union of both
    // expectations.
    std::multiset<std::string> both = Expected(false);
    for (const std::string& report : Expected(true))
        both.insert(report);

    EXPECT_EQ(WithoutLocal(Broadcast(SSNMPDiscovery::PROTOCOL_IPV4, v1)), Expected(false));
    EXPECT_EQ(WithoutLocal(Broadcast(SSNMPDiscovery::PROTOCOL_IPV6, v2c)), Expected(true));
    EXPECT_EQ(WithoutLocal(Broadcast(SSNMPDiscovery::PROTOCOL_BOTH, v1)), both);
    EXPECT_EQ(WithoutLocal(Broadcast(SSNMPDiscovery::PROTOCOL_BOTH, v2c)), both);
}

TEST_F(FrameworkDiscoveryTest, AFunctorThatAnswersTrueStopsTheRequest)
{
    // Three agents answer, but a functor returning true at the first report ends the request with
    // exactly one.
    EXPECT_EQ(Broadcast(SSNMPDiscovery::PROTOCOL_BOTH, SSNMPv2cSessionSettings(Wide("public"), 500, 0), true).size(),
              1u);
}

TEST_F(FrameworkDiscoveryTest, EachRequestReportsItsOwnResponders)
{
    SSNMPDiscovery discovery;
    ASSERT_EQ(discovery.setProtocol(SSNMPDiscovery::PROTOCOL_IPV4), SSNMPRes::SUCCESS);
    // A window long enough for every host's answer on a busy machine; each
    // request ends once it has as many reports as there are hosts (a
    // responder it lacks keeps it open to the end of its window).
    ASSERT_EQ(discovery.open(SSNMPv1SessionSettings(Wide("public"), 10000, 0), SSNMPDiscovery::MODE_UNSPECIFIED),
              SSNMPRes::SUCCESS);
    SBroadcastRecorder first, second;
    // Each request ends after three reports, one per host, rather than waiting out its 10-second
    // window.
    first.stopAt = second.stopAt = Expected(false).size();
    ASSERT_EQ(discovery.sendAsync(Request(SSNMPPDU::GETNEXT, {kPrinterMib}), &first), SSNMPRes::SUCCESS);
    ASSERT_EQ(discovery.sendAsync(Request(SSNMPPDU::GETNEXT, {kPrinterMib}), &second), SSNMPRes::SUCCESS);
    SSNMPReactor reactor;
    discovery.registerSessions(reactor);
    // MODE_UNSPECIFIED with IPv4 opens one session, and both requests share it; each recorder must
    // still see every host exactly once.
    EXPECT_EQ(reactor.getSessionCount(), 1u);
    Serve(reactor);
    EXPECT_EQ(WithoutLocal(first.reports), Expected(false));
    EXPECT_EQ(WithoutLocal(second.reports), Expected(false));
}

TEST_F(FrameworkDiscoveryTest, UnknownProtocolAndClosedDiscovery)
{
    SSNMPDiscovery discovery;
    SBroadcastRecorder recorder;
    // sendAsync before open is refused as MISUSE.
    EXPECT_EQ(discovery.sendAsync(Request(SSNMPPDU::GETNEXT, {kPrinterMib}), &recorder), SSNMPRes::MISUSE);
    // setProtocol does not check the value, but open refuses the unknown protocol with UNKNOWN and
    // creates no sessions.
    ASSERT_EQ(discovery.setProtocol(5), SSNMPRes::SUCCESS);
    EXPECT_EQ(discovery.open(SSNMPv1SessionSettings(Wide("public"), 500, 0), SSNMPDiscovery::MODE_EVERY_INTERFACE),
              SSNMPRes::UNKNOWN);
    SSNMPReactor reactor;
    discovery.registerSessions(reactor);
    EXPECT_EQ(reactor.getSessionCount(), 0u);
    // After the failed open the discovery is still closed, so setProtocol is allowed again.
    EXPECT_EQ(discovery.setProtocol(0), SSNMPRes::SUCCESS);  // still closed
}

namespace {

// Asked of the namespace itself: /sys may still show the machine's network.
bool LinkRuns(const char* link)
{
    // getifaddrs lists one entry per address, so one link may appear several times; any running
    // entry counts.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool runs = false;
    for (const ifaddrs* item = list; item; item = item->ifa_next)
        if (std::string(item->ifa_name) == link && (item->ifa_flags & IFF_RUNNING))
            runs = true;
    freeifaddrs(list);
    return runs;
}

}  // namespace

// Interfaces made for the test in its namespace, without any host: which of
// them get a session of their own.
TEST(FrameworkDiscoveryInterfaces, SessionsPerInterface)
{
    std::string why;
    // Without a namespace of its own the test would create links in the machine's network, so it
    // skips instead.
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    // veth pairs whose other ends carry no address.
    std::vector<std::vector<std::string>> commands;
    for (const char* link : {"v4only", "v6global", "v6link"}) {
        const std::string peer = std::string(link) + "-peer";
        commands.push_back({"ip", "link", "add", link, "type", "veth", "peer", "name", peer});
        // With addrgenmode none no link-local address is generated, so each link carries only the
        // address given below.
        commands.push_back({"ip", "link", "set", link, "addrgenmode", "none"});
        commands.push_back({"ip", "link", "set", peer, "addrgenmode", "none"});
    }
    commands.push_back({"ip", "addr", "add", "192.168.1.5/24", "dev", "v4only"});
    // nodad makes the IPv6 addresses usable at once, without waiting for duplicate detection.
    commands.push_back({"ip", "-6", "addr", "add", "2001:db8::5/64", "dev", "v6global", "nodad"});
    commands.push_back({"ip", "-6", "addr", "add", "fe80::5/64", "dev", "v6link", "nodad"});
    for (const char* link : {"v4only", "v6global", "v6link", "v4only-peer", "v6global-peer", "v6link-peer"})
        commands.push_back({"ip", "link", "set", link, "up"});
    for (const auto& command : commands)
        ASSERT_TRUE(RunCommand(command, -1, &why)) << why;
    // A veth end reports its carrier a moment after both ends are up, and an
    // IPv6 interface only counts once it runs.
    for (const char* link : {"v4only", "v6global", "v6link"}) {
        // Waits up to 60 seconds per link, polling every 5 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!LinkRuns(link) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(LinkRuns(link)) << link;
    }

    struct Case {
        int protocol;
        int mode;
        unsigned sessions;
    } cases[] = {
        {SSNMPDiscovery::PROTOCOL_IPV4, SSNMPDiscovery::MODE_EVERY_INTERFACE, 2},  // 0.0.0.0, 192.168.1.5
        {SSNMPDiscovery::PROTOCOL_IPV6, SSNMPDiscovery::MODE_EVERY_INTERFACE, 2},  // ::, fe80::5
        {SSNMPDiscovery::PROTOCOL_BOTH, SSNMPDiscovery::MODE_EVERY_INTERFACE, 4},
        {SSNMPDiscovery::PROTOCOL_BOTH, SSNMPDiscovery::MODE_UNSPECIFIED, 2},
    };
    for (const Case& c : cases) {
        SSNMPDiscovery discovery;
        discovery.setProtocol(c.protocol);
        ASSERT_EQ(discovery.open(SSNMPv1SessionSettings(Wide("public"), 500, 0), c.mode), SSNMPRes::SUCCESS);
        SSNMPReactor reactor;
        discovery.registerSessions(reactor);
        EXPECT_EQ(reactor.getSessionCount(), c.sessions) << c.protocol << " " << c.mode;
    }

    // Mode 1: one session from the address given.
    SSNMPDiscovery discovery;
    // In MODE_LOCAL_ADDRESS only the address set here gets a session.
    ASSERT_EQ(discovery.setLocalAddress(Address("192.168.1.5")), SSNMPRes::SUCCESS);
    ASSERT_EQ(discovery.open(SSNMPv1SessionSettings(Wide("public"), 500, 0), SSNMPDiscovery::MODE_LOCAL_ADDRESS),
              SSNMPRes::SUCCESS);
    SSNMPReactor reactor;
    discovery.registerSessions(reactor);
    EXPECT_EQ(reactor.getSessionCount(), 1u);
    discovery.close();
    for (const char* link : {"v4only", "v6global", "v6link"})
        RunCommand({"ip", "link", "del", link}, -1, &why);
}

namespace {

struct SRangeRecorder : SSNMPDiscoveryByIPRange::SFunctor {
    // Returns false each time, so the range search always runs through every address.
    bool operator()(const SSNMPResponder& responder, const SSNMPPDU&) override
    {
        found.insert(Narrow(responder.endpoint.address().toString()));
        return false;
    }
    std::set<std::string> found;
};

// Answers true a number of times, then false; keeps what it was given.
struct SCancel : Common::ISCallback {
    bool execute(const Parameters& parameters) override
    {
        EXPECT_EQ(parameters.reserved1, 0u);
        EXPECT_EQ(parameters.reserved2, 0u);
        EXPECT_LT(parameters.elapsedMs, 1000u);
        // The post-increment counts every call: with goOn 2, calls 0 and 1 answer true and the
        // third answers false, leaving calls at 3.
        return calls++ < goOn;
    }
    int goOn = 0;
    int calls = 0;
};

NetSDK::SIPAddressRange Range(const std::string& first, const std::string& last)
{
    return NetSDK::SIPAddressRange(Address(first), Address(last));
}

}  // namespace

TEST_F(FrameworkDiscoveryTest, RangeFindsTheAgentsWithEveryVersion)
{
    const SSNMPPDU request = Request(SSNMPPDU::GETNEXT, {kPrinterMib});
    // Only .2, .3 and .4 run agents; the other addresses in the searched ranges stay silent.
    const std::set<std::string> v4 = {"10.77.0.2", "10.77.0.3", "10.77.0.4"};
    auto search = [&](auto settings, const std::string& first, const std::string& last) {
        SSNMPDiscoveryByIPRange discovery;
        SRangeRecorder recorder;
        EXPECT_EQ(discovery.open(settings, Range(first, last), request, &recorder), SSNMPRes::SUCCESS);
        SSNMPReactor reactor;
        // Each round lets the discovery add sessions for its next addresses, then drives the
        // reactor for 250 ms. Fifty rounds bound the search.
        for (int round = 0; round < 50 && discovery.isInProgress(); ++round) {
            EXPECT_EQ(discovery.pollNextIPAddresses(reactor, nullptr), SSNMPRes::SUCCESS);
            reactor.run(250);
        }
        EXPECT_FALSE(discovery.isInProgress());
        return recorder.found;
    };
    // An agent's answer counts only within the time-out: one long enough
    // for a busy machine (the silent addresses wait it out).
    constexpr int kTimeoutMs = 1500;
    EXPECT_EQ(search(SSNMPv1SessionSettings(Wide("public"), kTimeoutMs, 0), "10.77.0.1", "10.77.0.6"), v4);
    EXPECT_EQ(search(SSNMPv2cSessionSettings(Wide("public"), kTimeoutMs, 0), "10.77.0.1", "10.77.0.6"), v4);
    // For v3 the range covers only the three agents, which keeps each search short.
    for (const V3User& user : kV3Users)
        EXPECT_EQ(search(V3Settings(user, kTimeoutMs, 0), "10.77.0.2", "10.77.0.4"), v4) << user.name;
    EXPECT_EQ(search(SSNMPv2cSessionSettings(Wide("public"), kTimeoutMs, 0), "fd77::1", "fd77::5"),
              (std::set<std::string>{"fd77::2", "fd77::3", "fd77::4"}));
}

TEST_F(FrameworkDiscoveryTest, RangeKeepsFiveRequestsInFlightAndTriesEachAddressOnce)
{
    LogCapture log;
    SSNMPDiscoveryByIPRange discovery;
    SRangeRecorder recorder;
    ASSERT_EQ(discovery.open(SSNMPv1SessionSettings(Wide("public"), 300, 0), Range("10.77.0.100", "10.77.0.111"),
                             Request(SSNMPPDU::GETNEXT, {kPrinterMib}), &recorder),
              SSNMPRes::SUCCESS);
    SSNMPReactor reactor;
    std::vector<unsigned> perRound;
    // Each round records how many sessions one poll added, then runs the reactor until they are
    // done.
    while (discovery.isInProgress() && perRound.size() < 10) {
        ASSERT_EQ(discovery.pollNextIPAddresses(reactor, nullptr), SSNMPRes::SUCCESS);
        perRound.push_back(reactor.getSessionCount());
        while (reactor.run(1000)) {
        }
    }
    // Twelve addresses go out as 5, 5 and 2. A fourth poll finds none left, adds nothing and ends
    // the search.
    EXPECT_EQ(perRound, (std::vector<unsigned>{5, 5, 2, 0}));
    EXPECT_TRUE(recorder.found.empty());
    for (int n = 100; n <= 111; ++n)
        EXPECT_EQ(log.matching("sending PDU to 10.77.0." + std::to_string(n) + " on").size(), 1u) << n;
}

TEST_F(FrameworkDiscoveryTest, RangeLeavesRoomInTheReactorAndStopsWhenCancelled)
{
    const SSNMPPDU request = Request(SSNMPPDU::GETNEXT, {kPrinterMib});
    SSNMPReactor reactor;
    std::vector<std::unique_ptr<SSNMPSession>> others;
    for (int i = 0; i < 60; ++i) {
        others.push_back(std::make_unique<SSNMPSession>());
        ASSERT_EQ(others.back()->open(SSNMPv1SessionSettings(Wide("public"), 300, 0), Endpoint("10.77.0.200"),
                                      NetSDK::SIPAddress(), false),
                  SSNMPRes::SUCCESS);
        ASSERT_TRUE(reactor.addSession(*others.back()));
    }
    SSNMPDiscoveryByIPRange crowded;
    SRangeRecorder recorder;
    ASSERT_EQ(crowded.open(SSNMPv1SessionSettings(Wide("public"), 300, 0), Range("10.77.0.100", "10.77.0.111"), request,
                           &recorder),
              SSNMPRes::SUCCESS);
    ASSERT_EQ(crowded.pollNextIPAddresses(reactor, nullptr), SSNMPRes::SUCCESS);
    // With 60 sessions already in the reactor, the poll adds only three, fewer than the five it
    // adds to an empty reactor.
    EXPECT_EQ(reactor.getSessionCount(), 63u);

    SSNMPReactor own;
    SSNMPDiscoveryByIPRange cancelled;
    ASSERT_EQ(cancelled.open(SSNMPv1SessionSettings(Wide("public"), 300, 0), Range("10.77.0.100", "10.77.0.111"),
                             request, &recorder),
              SSNMPRes::SUCCESS);
    SCancel cancel;
    cancel.goOn = 2;
    ASSERT_EQ(cancelled.pollNextIPAddresses(own, &cancel), SSNMPRes::SUCCESS);
    EXPECT_EQ(own.getSessionCount(), 2u);
    // The callback runs before each address. The third call answers false, so two sessions are
    // added, the poll stops, and the search stays in progress.
    EXPECT_EQ(cancel.calls, 3);
    EXPECT_TRUE(cancelled.isInProgress());
}

TEST_F(FrameworkDiscoveryTest, RangeRefusesAnInvalidRangeAndUseBeforeOpen)
{
    SSNMPDiscoveryByIPRange discovery;
    SRangeRecorder recorder;
    SSNMPReactor reactor;
    EXPECT_EQ(discovery.pollNextIPAddresses(reactor, nullptr), SSNMPRes::MISUSE);
    // A reversed range is refused with ADDRESS_ERROR and leaves the discovery unopened, so a poll
    // after it is still MISUSE.
    EXPECT_EQ(discovery.open(SSNMPv1SessionSettings(Wide("public"), 300, 0), Range("10.77.0.9", "10.77.0.2"),
                             Request(SSNMPPDU::GETNEXT, {kPrinterMib}), &recorder),
              SSNMPRes::ADDRESS_ERROR);
    EXPECT_EQ(discovery.pollNextIPAddresses(reactor, nullptr), SSNMPRes::MISUSE);
    // The remote port can be set while the discovery is closed.
    EXPECT_EQ(discovery.setRemotePort(1161), SSNMPRes::SUCCESS);
}
