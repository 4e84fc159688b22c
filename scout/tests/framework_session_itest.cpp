// SNMP sessions, the reactor and the request multiplexor against printer-sim and Debian's snmpd, each in
// a test host of the test's own network.
#include <gtest/gtest.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "scout/crypto/layer/CrAL.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPReactor.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRequestMultiplexor.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSession.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/TempRegistry.h"
#include "support/framework_log_capture.h"
#include "support/framework_snmp_agents.h"
#include "win/registry.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;
using namespace framework_test;
using tessel::harness::ChildProcess;
using tessel::harness::SnmpdAgent;
using tessel::harness::TempRegistry;
using tessel::harness::TestHost;

namespace {

// The MIB-2 sysLocation.0 object; both agents are expected to answer it with kLocation.
const char* const kSysLocation = "1.3.6.1.2.1.1.6.0";

using Clock = std::chrono::steady_clock;

// Uses the steady clock and truncates to whole milliseconds, so wall-clock changes cannot move a
// measurement.
long MillisecondsSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Remembers what the reactor delivered.
struct SRecordingCallback : SSNMPCallback {
    // Every call appends, so a vector holding one entry proves a single delivery; thread and
    // elapsedMs keep only the latest call.
    bool operator()(SSNMPRes::E status, SSNMPSession&, long, const SSNMPPDU& pdu) override
    {
        statuses.push_back(status);
        texts.push_back(FirstText(pdu));
        thread = std::this_thread::get_id();
        elapsedMs = MillisecondsSince(start);
        return true;
    }
    std::vector<SSNMPRes::E> statuses;
    std::vector<std::string> texts;
    std::thread::id thread;
    // Defaults to construction time; a test may overwrite start so that several callbacks measure
    // from one origin.
    Clock::time_point start = Clock::now();
    // Stays -1 until the callback runs at least once.
    long elapsedMs = -1;
};

// The timeout is in milliseconds, as the 300 ms case later shows; the defaults give two tries of
// one second.
SSNMPv1SessionSettings V1(const char* community = "public", uint32_t timeout = 1000, uint32_t retries = 1)
{
    return SSNMPv1SessionSettings(Wide(community), timeout, retries);
}

// A test host with printer-sim and one with snmpd.
class FrameworkSessionTest : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        // Checked before any host is added, so a machine without snmpd skips the whole fixture.
        if (!SnmpdAgent::Installed())
            GTEST_SKIP() << "snmpd is not installed";
        simHost = AddHost();
        snmpdHost = AddHost();
        ASSERT_TRUE(simHost && snmpdHost);
        // The fixed MAC is what the multiplexor test later expects to read back as "02 00 00 00 00
        // 2A".
        ASSERT_TRUE(StartPrinterSimWithUsers(*simHost, sim, {"--mac", "02:00:00:00:00:2a"}));
        std::string why;
        ASSERT_TRUE(snmpd.Start(snmpdHost, SnmpdWithUsers(), &why)) << why;
    }

    std::vector<const TestHost*> Agents() const { return {simHost, snmpdHost}; }

    TestHost* simHost = nullptr;
    TestHost* snmpdHost = nullptr;
    ChildProcess sim;
    SnmpdAgent snmpd;
};

template <class Settings>
SSNMPRes::E GetLocation(const Settings& settings, const NetSDK::SEndpoint& remote, std::string& text)
{
    SSNMPSession session;
    // The local address is an unspecified one of the remote's own family. An open failure is
    // returned as it stands, leaving text untouched.
    SSNMPRes::E result = session.open(settings, remote, NetSDK::SIPAddress(remote.family()), false);
    if (result != SSNMPRes::SUCCESS)
        return result;
    SSNMPPDU response;
    result = session.sendSync(Request(SSNMPPDU::GET, {kSysLocation}), response);
    // text is filled even when sendSync fails, from whatever response holds.
    text = FirstText(response);
    return result;
}

}  // namespace

TEST_F(FrameworkSessionTest, CommunityVersionsGetOverBothFamilies)
{
    for (const TestHost* host : Agents()) {
        // Each agent is asked over both its IPv4 and IPv6 address; SNMPv1 uses Endpoint's default
        // port, SNMPv2c gives 161 explicitly.
        for (const std::string& address : {host->IPv4(), host->IPv6()}) {
            std::string text;
            EXPECT_EQ(GetLocation(V1(), Endpoint(address), text), SSNMPRes::SUCCESS) << address;
            EXPECT_EQ(text, kLocation);
            text.clear();
            EXPECT_EQ(GetLocation(SSNMPv2cSessionSettings(Wide("public"), 1000, 1), Endpoint(address, 161), text),
                      SSNMPRes::SUCCESS)
                << address;
            EXPECT_EQ(text, kLocation);
        }
    }
}

// The engine id is not asked for at open but before the first request, which
// goes out once the agent's report has named it, synchronously and asynchronously.
TEST_F(FrameworkSessionTest, V3UsersGetSynchronouslyAndAsynchronously)
{
    for (const TestHost* host : Agents()) {
        for (const V3User& user : kV3Users) {
            std::string text;
            EXPECT_EQ(GetLocation(V3Settings(user), Endpoint(host->IPv4()), text), SSNMPRes::SUCCESS) << user.name;
            EXPECT_EQ(text, kLocation) << user.name;

            SSNMPSession session;
            ASSERT_EQ(
                session.open(V3Settings(user), Endpoint(host->IPv6()), NetSDK::SIPAddress(NetSDK::SNet::IPv6), false),
                SSNMPRes::SUCCESS);
            SRecordingCallback callback;
            ASSERT_EQ(session.sendAsync(Request(SSNMPPDU::GET, {kSysLocation}), &callback), SSNMPRes::SUCCESS);
            SSNMPReactor reactor;
            ASSERT_TRUE(reactor.addSession(session));
            // run returns false when it ends because nothing is pending, and true when the budget
            // is spent, as the time-out test shows.
            EXPECT_FALSE(reactor.run(10000));  // ends once the answer is in
            ASSERT_EQ(callback.statuses, std::vector<SSNMPRes::E>{SSNMPRes::SUCCESS}) << user.name;
            EXPECT_EQ(callback.texts[0], kLocation);
        }
    }
}

TEST_F(FrameworkSessionTest, WrongV3SecretsFail)
{
    V3User wrong = kV3Users[1];
    wrong.authPassphrase = "not-the-passphrase";
    std::string text;
    // With a timeout of 500 and no retries the wait is one try, since an agent may drop a request
    // with a bad digest instead of reporting it.
    const SSNMPRes::E result = GetLocation(V3Settings(wrong, 500, 0), Endpoint(simHost->IPv4()), text);
    EXPECT_TRUE(result == SSNMPRes::SECURITY_ERROR || result == SSNMPRes::TIMEOUT) << SSNMPRes::ToString(result);

    struct Case {
        const char* privPassphrase;
        SSNMPRes::E expected;
    } cases[] = {{"1234567", SSNMPRes::SECURITY_ERROR}, {"", SSNMPRes::MISUSE}};
    for (const Case& c : cases) {
        V3User user = kV3Users[0];
        user.privPassphrase = c.privPassphrase;
        SSNMPSession session;
        EXPECT_EQ(session.open(V3Settings(user), Endpoint(simHost->IPv4()), NetSDK::SIPAddress(), false), c.expected);
        EXPECT_FALSE(session.isOpen());
    }
}

TEST_F(FrameworkSessionTest, EngineIdLengthsAndInconsistentOpensAreRefused)
{
    SSNMPv3USMSessionSettings settings = V3Settings(kV3Users[1]);
    settings.securityEngineId = Wide("abcd");
    SSNMPSession tooShort;
    // The boundary lies between four and five characters: "abcd" is refused and "abcde" opens.
    EXPECT_EQ(tooShort.open(settings, Endpoint(simHost->IPv4()), NetSDK::SIPAddress(), false), SSNMPRes::MISUSE);
    settings.securityEngineId = Wide("abcde");
    SSNMPSession fiveCharacters;
    EXPECT_EQ(fiveCharacters.open(settings, Endpoint(simHost->IPv4()), NetSDK::SIPAddress(), false), SSNMPRes::SUCCESS);

    SSNMPSession session;
    EXPECT_EQ(session.open(V1(""), Endpoint(simHost->IPv4()), NetSDK::SIPAddress(), false), SSNMPRes::MISUSE);
    // An IPv4 remote cannot be reached from the IPv6 local address "::".
    EXPECT_EQ(session.open(V1(), Endpoint(simHost->IPv4()), Address("::"), false), SSNMPRes::MISUSE);
    // Both addresses are IPv6 here, so this refusal is not a family mismatch.
    EXPECT_EQ(session.open(V1(), Endpoint("ff02::1"), Address("::"), true), SSNMPRes::MISUSE);
    // Failed opens leave the session closed, so the same object can still be opened below.
    EXPECT_FALSE(session.isOpen());
    // An IPv6 remote from 0.0.0.0 is accepted.
    ASSERT_EQ(session.open(V1(), Endpoint(simHost->IPv6()), NetSDK::SIPAddress(), false), SSNMPRes::SUCCESS);
    // Opening a session that is already open is misuse.
    EXPECT_EQ(session.open(V1(), Endpoint(simHost->IPv6()), NetSDK::SIPAddress(), false), SSNMPRes::MISUSE);
    SSNMPPDU response;
    // A RESPONSE PDU, or a default-constructed one, is refused for both sync and async sending.
    EXPECT_EQ(session.sendSync(Request(SSNMPPDU::RESPONSE, {kSysLocation}), response), SSNMPRes::MISUSE);
    SRecordingCallback callback;
    EXPECT_EQ(session.sendAsync(Request(SSNMPPDU::RESPONSE, {kSysLocation}), &callback), SSNMPRes::MISUSE);
    EXPECT_EQ(session.sendSync(SSNMPPDU(), response), SSNMPRes::MISUSE);
}

TEST_F(FrameworkSessionTest, ASilentAgentTimesOutAfterEveryRetry)
{
    ChildProcess silent;
    TestHost* host = AddHost();
    ASSERT_TRUE(host && StartPrinterSimWithUsers(*host, silent, {"--snmp-silent"}));
    SSNMPSession session;
    ASSERT_EQ(session.open(V1("public", 300, 2), Endpoint(host->IPv4()), NetSDK::SIPAddress(), false),
              SSNMPRes::SUCCESS);
    SSNMPPDU response;
    const Clock::time_point start = Clock::now();
    // Three tries of 300 ms each: 1 initial + 2 retries = 900 ms, less 20 ms slack for the lower
    // bound.
    EXPECT_EQ(session.sendSync(Request(SSNMPPDU::GET, {kSysLocation}), response), SSNMPRes::TIMEOUT);
    const long elapsed = MillisecondsSince(start);
    EXPECT_GE(elapsed, 880);
    // A library default of one second per try would take 3 s, past this bound.
    EXPECT_LT(elapsed, 2500) << "the session's 300 ms, not the library's second, for each try";
    EXPECT_FALSE(response.isValid());
}

TEST_F(FrameworkSessionTest, AFixedLocalPortAndAnInterfaceAddressAreUsed)
{
    // The scope suffix "%<index>" of the br0 interface, needed for link-local addresses; if br0 is
    // missing, if_nametoindex gives 0.
    const std::string bridge = "%" + std::to_string(if_nametoindex("br0"));
    struct Case {
        std::string local;
        std::string remote;
    } cases[] = {{tessel::harness::TestNetwork::LocalIPv4(), simHost->IPv4()},
                 {"0.0.0.0", snmpdHost->IPv4()},
                 {"::", simHost->IPv6()},
                 {tessel::harness::TestNetwork::LocalLinkLocal() + bridge, snmpdHost->LinkLocal() + bridge}};
    for (const Case& c : cases) {
        SSNMPSession session;
        ASSERT_EQ(session.open(V1(), Endpoint(c.remote), NetSDK::SEndpoint(Address(c.local), 16161), false),
                  SSNMPRes::SUCCESS)
            << c.local;
        EXPECT_EQ(session.getLocalEndpoint().port(), 16161);
        // The local endpoint must report the address the session was opened with, not the one the
        // kernel chose.
        EXPECT_TRUE(session.getLocalEndpoint().address() == Address(c.local)) << c.local;
        SSNMPPDU response;
        EXPECT_EQ(session.sendSync(Request(SSNMPPDU::GET, {kSysLocation}), response), SSNMPRes::SUCCESS) << c.local;
        EXPECT_EQ(FirstText(response), kLocation);
    }
    // Without a port the session still sends from the interface it was opened for.
    SSNMPSession linkLocal;
    const std::string local = tessel::harness::TestNetwork::LocalLinkLocal() + bridge;
    // No port is given here, only the scoped link-local address.
    ASSERT_EQ(linkLocal.open(V1(), Endpoint(simHost->LinkLocal() + bridge), Address(local), false), SSNMPRes::SUCCESS);
    EXPECT_TRUE(linkLocal.getLocalEndpoint().address() == Address(local));
}

TEST_F(FrameworkSessionTest, ReactorEndsAtOnceWhenIdleAndOnTheFirstAnswer)
{
    // A budget far longer than an answer takes, even on a busy machine: a run
    // that waits for it shows.
    constexpr int kBudgetMs = 30000;
    SSNMPReactor reactor;
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(reactor.run(kBudgetMs));
    // With no sessions the run must return at once; less than half the budget tells it apart from
    // waiting out the budget.
    EXPECT_LT(MillisecondsSince(start), kBudgetMs / 2);  // not the budget

    SSNMPSession session;
    ASSERT_EQ(session.open(V1(), Endpoint(snmpdHost->IPv4()), NetSDK::SIPAddress(), false), SSNMPRes::SUCCESS);
    ASSERT_TRUE(reactor.addSession(session));
    // A registered session with nothing pending also gives the run nothing to wait for.
    EXPECT_FALSE(reactor.run(kBudgetMs));  // registered but nothing asked

    SRecordingCallback callback;
    ASSERT_EQ(session.sendAsync(Request(SSNMPPDU::GET, {kSysLocation}), &callback), SSNMPRes::SUCCESS);
    start = Clock::now();
    EXPECT_FALSE(reactor.run(kBudgetMs));
    EXPECT_LT(MillisecondsSince(start), kBudgetMs / 2);
    EXPECT_EQ(callback.texts, std::vector<std::string>{kLocation});
    // The callback runs on the thread that called run, not on a thread of the reactor's own.
    EXPECT_EQ(callback.thread, std::this_thread::get_id());
    EXPECT_TRUE(reactor.removeSession(session));
    // A second removal of the same session finds nothing and returns false.
    EXPECT_FALSE(reactor.removeSession(session));
}

TEST_F(FrameworkSessionTest, ReactorDeliversTheTimeOutAfterTheRetry)
{
    ChildProcess silent;
    TestHost* host = AddHost();
    ASSERT_TRUE(host && StartPrinterSimWithUsers(*host, silent, {"--snmp-silent"}));
    SSNMPSession session;
    // A timeout of 1000 with one retry gives two tries, 2000 ms in all.
    ASSERT_EQ(session.open(V1("public", 1000, 1), Endpoint(host->IPv4()), NetSDK::SIPAddress(), false),
              SSNMPRes::SUCCESS);
    SRecordingCallback callback;
    ASSERT_EQ(session.sendAsync(Request(SSNMPPDU::GET, {kSysLocation}), &callback), SSNMPRes::SUCCESS);
    SSNMPReactor reactor;
    reactor.addSession(session);
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(reactor.run(5000));
    EXPECT_EQ(callback.statuses, std::vector<SSNMPRes::E>{SSNMPRes::TIMEOUT});
    // Two tries of a second; a third would end at 3 s.
    EXPECT_GE(callback.elapsedMs, 1950);
    // The lower bound allows 50 ms of slack below 2000; a third try would push delivery to 3000.
    EXPECT_LT(callback.elapsedMs, 3000);
    EXPECT_LT(MillisecondsSince(start), 3000);

    // A budget shorter than the wait is spent and reported.
    SRecordingCallback second;
    ASSERT_EQ(session.sendAsync(Request(SSNMPPDU::GET, {kSysLocation}), &second), SSNMPRes::SUCCESS);
    // 300 ms is shorter than one try, so the budget runs out: run returns true and the callback
    // has not yet been called.
    EXPECT_TRUE(reactor.run(300));
    EXPECT_TRUE(second.statuses.empty());
}

namespace {

// Loopback UDP ports that are bound, so nothing answers, not even with an ICMP error.
class SilentPorts {
public:
    // Each socket is bound to loopback port 0 so the kernel picks a free port, which getsockname
    // then reads back. A socket that fails is reported and left out, so ports may end up shorter
    // than count; ports and m_fds share their indexes.
    explicit SilentPorts(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
                ADD_FAILURE() << "no silent port";
                if (fd >= 0)
                    close(fd);
                continue;
            }
            m_fds.push_back(fd);
            ports.push_back(ntohs(address.sin_port));
        }
    }
    ~SilentPorts()
    {
        for (int fd : m_fds)
            close(fd);
    }
    // Whether port i has a datagram waiting (left waiting).
    bool Asked(size_t i) const
    {
        char byte;
        // MSG_PEEK leaves the datagram queued, so asking does not change what Take later counts;
        // an index past the end gives false.
        return i < m_fds.size() && recv(m_fds[i], &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
    }
    // The datagrams that came to port i since the last call.
    int Take(size_t i)
    {
        int count = 0;
        char buffer[2048];
        // Reads without blocking until the queue is empty; each datagram counts once, whatever its
        // size.
        while (i < m_fds.size() && recv(m_fds[i], buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
            ++count;
        return count;
    }
    std::vector<unsigned short> ports;

private:
    std::vector<int> m_fds;
};

}  // namespace

// The engine id of an SNMPv3 agent is discovered through the reactor like any
// other request: silent addresses cost one time-out together, not one each,
// and the agents that answer are served meanwhile, every request queued
// behind the discovery included.
TEST_F(FrameworkSessionTest, V3DiscoveryOfSilentAddressesRunsInParallel)
{
    const uint32_t kTimeoutMs = 1000;  // two tries: 2 s for each silent address
    // One try plus one retry: 2 × 1000 = 2000 ms before a silent address times out.
    const long kTries = 2 * static_cast<long>(kTimeoutMs);
    SilentPorts silent(5);
    ASSERT_EQ(silent.ports.size(), 5u);
    // What a silent address's callbacks saw as they came: how many of the
    // silent addresses had been asked by then.
    struct SilentCallback : SRecordingCallback {
        // Take has drained the first discovery datagrams, so a datagram still waiting here is a
        // retry; asked equal to the number of ports means every silent address was retried before
        // this callback ran.
        bool operator()(SSNMPRes::E status, SSNMPSession& session, long id, const SSNMPPDU& pdu) override
        {
            for (size_t i = 0; i < ports->ports.size(); ++i)
                asked += ports->Asked(i) ? 1 : 0;
            return SRecordingCallback::operator()(status, session, id, pdu);
        }
        SilentPorts* ports = nullptr;
        size_t asked = 0;
    };
    struct Target {
        NetSDK::SEndpoint remote;
        bool answers;
        SSNMPSession session;
        // Two requests per target, both queued behind the engine-id discovery.
        SilentCallback callbacks[2];
    };
    std::vector<std::unique_ptr<Target>> targets;
    for (unsigned short port : silent.ports)
        targets.push_back(std::unique_ptr<Target>(new Target{Endpoint("127.0.0.1", port), false, {}, {}}));
    for (const TestHost* host : Agents())
        targets.push_back(std::unique_ptr<Target>(new Target{Endpoint(host->IPv4()), true, {}, {}}));

    SSNMPReactor reactor;
    const Clock::time_point start = Clock::now();
    for (auto& target : targets) {
        ASSERT_EQ(
            target->session.open(V3Settings(kV3Users[1], kTimeoutMs, 1), target->remote, NetSDK::SIPAddress(), false),
            SSNMPRes::SUCCESS);
        ASSERT_TRUE(reactor.addSession(target->session));
        for (SilentCallback& callback : target->callbacks) {
            // Every callback measures from the same start and sees the same silent ports.
            callback.start = start;
            callback.ports = &silent;
            EXPECT_EQ(target->session.sendAsync(Request(SSNMPPDU::GET, {kSysLocation}), &callback), SSNMPRes::SUCCESS);
        }
    }
    // Sending asked each silent address for its engine id once and did not
    // sit through its time-out, which would have brought the second try.
    for (size_t i = 0; i < silent.ports.size(); ++i)
        EXPECT_EQ(silent.Take(i), 1) << "silent address " << i << " while sending";
    // Five silent addresses in turn would take 10 s, past the budget.
    EXPECT_FALSE(reactor.run(5000));
    const long elapsed = MillisecondsSince(start);
    // Nothing ends before the two tries of the silent addresses, less 50 ms slack.
    EXPECT_GE(elapsed, kTries - 50);
    long lastAnswer = -1;
    long firstTimeOut = elapsed;
    for (const auto& target : targets) {
        for (const SilentCallback& callback : target->callbacks) {
            const std::string name = Narrow(target->remote.toString());
            if (target->answers) {
                EXPECT_EQ(callback.statuses, std::vector<SSNMPRes::E>{SSNMPRes::SUCCESS}) << name;
                EXPECT_EQ(callback.texts, std::vector<std::string>{kLocation}) << name;
                lastAnswer = std::max(lastAnswer, callback.elapsedMs);
            } else {
                EXPECT_EQ(callback.statuses, std::vector<SSNMPRes::E>{SSNMPRes::TIMEOUT}) << name;
                EXPECT_EQ(callback.asked, silent.ports.size()) << name << ": not every silent address was asked yet";
                firstTimeOut = std::min(firstTimeOut, callback.elapsedMs);
            }
        }
    }
    // Every answer from a live agent must be delivered before the first silent time-out, or the
    // answering agents waited behind the silent ones.
    EXPECT_LT(lastAnswer, firstTimeOut) << "the agents that answer were served after a silent address's time-out";
    for (size_t i = 0; i < silent.ports.size(); ++i)
        EXPECT_EQ(silent.Take(i), 1) << "the engine id asked of silent address " << i << " once again";

    // A silent address that stays silent is asked for its engine id again, and
    // a synchronous request waits for the same tries.
    SSNMPPDU response;
    const Clock::time_point again = Clock::now();
    // targets[0] is the first silent port; the engine id is still unknown, so discovery starts
    // again and the synchronous call waits through both tries.
    EXPECT_EQ(targets[0]->session.sendSync(Request(SSNMPPDU::GET, {kSysLocation}), response), SSNMPRes::TIMEOUT);
    EXPECT_GE(MillisecondsSince(again), kTries - 50);
    // Both tries of that fresh discovery came to port 0.
    EXPECT_EQ(silent.Take(0), 2);
}

TEST_F(FrameworkSessionTest, ReactorTakesSixtyFourSessions)
{
    std::vector<std::unique_ptr<SSNMPSession>> sessions;
    SSNMPReactor reactor;
    for (int i = 0; i < 65; ++i) {
        sessions.push_back(std::make_unique<SSNMPSession>());
        ASSERT_EQ(sessions.back()->open(V1(), Endpoint(snmpdHost->IPv4()), NetSDK::SIPAddress(), false),
                  SSNMPRes::SUCCESS);
        // The first 64 sessions are accepted and the 65th is refused, leaving the count at 64.
        EXPECT_EQ(reactor.addSession(*sessions.back()), i < 64) << i;
    }
    EXPECT_EQ(reactor.getSessionCount(), 64u);
    SSNMPSession closed;
    // A session that was never opened is refused.
    EXPECT_FALSE(reactor.addSession(closed));
}

// Descriptors above the C library's fd_set limit are served like any other.
TEST_F(FrameworkSessionTest, ReactorServesDescriptorsAbove1023)
{
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Descriptor 2000 must fit under the limit, so a hard limit below 2100 skips the test; the
    // soft limit is then raised to the hard one.
    if (limit.rlim_max < 2100)
        GTEST_SKIP() << "the descriptor limit is below 2100";
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    SSNMPSession session;
    ASSERT_EQ(session.open(V1(), Endpoint(simHost->IPv4()), NetSDK::SIPAddress(), false), SSNMPRes::SUCCESS);
    // The session's socket moves to descriptor 2000.
    netsnmp_transport* transport = snmp_sess_transport(session.getLibraryHandle());
    // The socket is copied to descriptor 2000, the original closed and the transport pointed at
    // the copy, so the reactor and the library both use 2000, past the usual FD_SETSIZE of 1024.
    ASSERT_EQ(dup2(transport->sock, 2000), 2000);
    close(transport->sock);
    transport->sock = 2000;
    SRecordingCallback callback;
    ASSERT_EQ(session.sendAsync(Request(SSNMPPDU::GET, {kSysLocation}), &callback), SSNMPRes::SUCCESS);
    SSNMPReactor reactor;
    reactor.addSession(session);
    EXPECT_FALSE(reactor.run(5000));
    EXPECT_EQ(callback.texts, std::vector<std::string>{kLocation});
    SSNMPPDU response;
    // A synchronous request must work on the moved descriptor too.
    EXPECT_EQ(session.sendSync(Request(SSNMPPDU::GET, {kSysLocation}), response), SSNMPRes::SUCCESS);
    EXPECT_EQ(FirstText(response), kLocation);
}

namespace {

// Sends what the multiplexor hands out, one request at a time, until it is done.
void Exchange(SSNMPSession& session, SSNMPRequestMultiplexor& multiplexor)
{
    std::list<SSNMPPDU> out;
    // getRequests fills out with the first requests of every handler registered so far.
    multiplexor.getRequests(out);
    // Each response may bring follow-up requests, which go to the back of the queue; at most 20
    // round trips keeps a handler that never finishes from looping forever, and the check below
    // then fails.
    for (int n = 0; !out.empty() && n < 20; ++n) {
        SSNMPPDU response;
        // A failing ASSERT returns only from this helper; the calling test goes on with its own
        // checks.
        ASSERT_EQ(session.sendSync(out.front(), response), SSNMPRes::SUCCESS);
        out.pop_front();
        std::list<SSNMPPDU> next;
        multiplexor.processResponse(response, next);
        out.splice(out.end(), next);
    }
    EXPECT_TRUE(out.empty());
}

}  // namespace

TEST_F(FrameworkSessionTest, MultiplexorRepairsARealNoSuchNameAndWalksTheInterfaceTable)
{
    // SNMPv1 snmpd answers noSuchName for the OID beyond its last object.
    LogCapture log;
    SSNMPSession snmpdSession;
    ASSERT_EQ(snmpdSession.open(V1(), Endpoint(snmpdHost->IPv4()), NetSDK::SIPAddress(), false), SSNMPRes::SUCCESS);
    // The middle OID is one snmpd has nothing beyond, so its SNMPv1 answer is noSuchName (status
    // 3) at index 2, which the multiplexor must log once and repair.
    const SSNMPOid asked[] = {Oid("1.3.6.1.2.1.1.5"), Oid("2.0"), Oid("1.3.6.1.2.1.1.6")};
    SSNMPRequestMultiplexor multiplexor;
    SSNMPSimpleGetNextHandler values(asked, 3);
    SSNMPPrinterCheckHandler notPrinter;
    values.request(multiplexor);
    notPrinter.request(multiplexor);
    // Both handlers registered before the exchange, so one exchange serves them both.
    Exchange(snmpdSession, multiplexor);
    EXPECT_EQ(log.matching("response error status is 3, error index is 2, fixing").size(), 1u);
    // Two values come back, from GetNext of sysName and of sysLocation.
    ASSERT_EQ(values.values().size(), 2u);
    EXPECT_EQ(Narrow(values.values()[0].toString()), "snmpd-host");
    EXPECT_EQ(Narrow(values.values()[1].toString()), kLocation);
    EXPECT_FALSE(notPrinter.isPrinter());

    SSNMPSession simSession;
    ASSERT_EQ(simSession.open(SSNMPv2cSessionSettings(Wide("public"), 1000, 1), Endpoint(simHost->IPv4()),
                              NetSDK::SIPAddress(), false),
              SSNMPRes::SUCCESS);
    SSNMPMACAddressHandler mac;
    SSNMPPrinterCheckHandler printer;
    // The same multiplexor is reused for a second exchange over SNMPv2c with printer-sim.
    mac.request(multiplexor);
    printer.request(multiplexor);
    Exchange(simSession, multiplexor);
    // Expected as uppercase hex bytes separated by spaces, the MAC printer-sim was started with.
    EXPECT_EQ(Narrow(mac.macAddress()), "02 00 00 00 00 2A");
    EXPECT_TRUE(printer.isPrinter());
}

TEST_F(FrameworkSessionTest, CreateOpensWithTheStoredSettings)
{
    TempRegistry registry;
    // The inner block ends before C_Finalize, so everything made in it is destroyed while the
    // crypto layer is still initialised.
    ASSERT_EQ(C_Initialize(), CRAL_OK);
    {
        LogCapture log;
        SSharedPtr<SSNMPConfigStorage> record = SSNMPConfigStorageFactory::CreateDefault(Wide("Acme"));
        ASSERT_TRUE(record);
        SSNMPSession unset;
        EXPECT_EQ(
            SSNMPSession::Create(unset, Address(simHost->IPv4()), SSharedPtr<SSNMPConfigStorage>(), 1000, 1, true),
            SSNMPRes::MISUSE);

        // Nothing stored: SNMPv1 "public", then stored.
        SSNMPSession first;
        // With nothing stored, Create opens with SNMPv1 "public" and writes those settings back to
        // the record.
        ASSERT_EQ(SSNMPSession::Create(first, Address(simHost->IPv4()), record, 1000, 1, true), SSNMPRes::SUCCESS);
        EXPECT_EQ(record->getVersion(), 1u);
        SSNMPv1SessionSettings stored;
        record->getSNMPSettings(stored);
        EXPECT_EQ(Narrow(stored.community), "public");
        SSNMPPDU response;
        EXPECT_EQ(first.sendSync(Request(SSNMPPDU::GET, {kSysLocation}), response), SSNMPRes::SUCCESS);
        EXPECT_EQ(FirstText(response), kLocation);
        EXPECT_EQ(log.matching("SSNMPSession::Create: SUCCESS!").size(), 1u);

        // A stored SNMPv3 user, over IPv6.
        SSNMPv3USMSessionSettings v3 = V3Settings(kV3Users[1]);
        ASSERT_EQ(record->setSNMPSettings(v3), SSNMPRes::SUCCESS);
        SSNMPSession second;
        // The record now holds an SNMPv3 user; Create must use it, here over IPv6.
        ASSERT_EQ(SSNMPSession::Create(second, Address(snmpdHost->IPv6()), record, 1000, 1, false), SSNMPRes::SUCCESS);
        EXPECT_EQ(second.sendSync(Request(SSNMPPDU::GET, {kSysLocation}), response), SSNMPRes::SUCCESS);
        EXPECT_EQ(FirstText(response), kLocation);

        // A record that cannot be written still gives its session.
        HKEY created = nullptr;
        // The key exists but is then opened for reading only, so saving settings through it fails.
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\ReadOnly", &created), ERROR_SUCCESS);
        RegCloseKey(created);
        SSharedPtr<SConfigurationStorage> readOnly;
        SConfigStorageFactory::Create(readOnly, SConfigStorageFactory::REGISTRY, SSharedPtr<SCryptoProvider>());
        ASSERT_TRUE(readOnly->open(Wide("Software\\ReadOnly"), SConfigurationStorage::MODE_READ));
        SSharedPtr<SSNMPConfigStorage> unwritable(new SHalvernSNMPConfigStorage(readOnly));
        SSNMPSession third;
        // The failed save is logged once but does not fail Create.
        EXPECT_EQ(SSNMPSession::Create(third, Address(simHost->IPv4()), unwritable, 1000, 1, true), SSNMPRes::SUCCESS);
        EXPECT_EQ(log.matching("SSNMPSession::Create: cannot save parameters, IO_ERROR!").size(), 1u);
    }
    EXPECT_EQ(C_Finalize(), CRAL_OK);
}
