// The framework's counted start and stop. Each test runs in a network of its
// own: the mDNS core joins its multicast groups on the interfaces it finds.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "scout/crypto/layer/CrAL.h"
#include "scout/framework/Cmn/Common/SInit.h"
#include "scout/framework/Cmn/Common/mDNSCore.h"
#include "sim/harness/NetnsTest.h"
#include "support/framework_log_capture.h"

using namespace HalvernFramework;
using framework_test::LogCapture;

namespace HalvernFramework {

// This lets gtest print a Counts value as its six counters when an EXPECT_EQ fails. It is declared
// in the type's own namespace so argument-dependent lookup finds it.
void PrintTo(const SInit::Counts& c, std::ostream* out)
{
    *out << c.framework << "/" << c.crypto << "/" << c.sockets << "/" << c.snmp << "/" << c.usb << "/" << c.mdns;
}

}  // namespace HalvernFramework

namespace {

typedef SInit::Counts Counts;

// The fields follow the Counts order framework, crypto, sockets, snmp, usb, mdns. Started means
// each counter is at one.
const Counts kStopped = {0, 0, 0, 0, 0, 0};
const Counts kStarted = {1, 1, 1, 1, 1, 1};

// The crypto layer is free again: someone can start it.
bool LayerIsFinalised()
{
    // If the layer is already started, C_Initialize fails and the result is false. Otherwise the
    // function undoes its own start, leaving the state as it found it.
    if (C_Initialize() != CRAL_OK)
        return false;
    return C_Finalize() == CRAL_OK;
}

class FrameworkInitTest : public tessel::harness::NetnsTest {
protected:
    // The forced mDNS failure is cleared after every test, so a test that stops midway does not
    // affect the next one.
    void TearDown() override { mDNSCore::SetStartFailureForTests(false); }
};

// Counts the mDNS datagrams that reach a host for two seconds.
int ListenForMdns()
{
    const unsigned eth0 = if_nametoindex("eth0");
    const int v4 = socket(AF_INET, SOCK_DGRAM, 0);
    const int v6 = socket(AF_INET6, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(v4, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(v6, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // IPV6_V6ONLY keeps the IPv6 socket off IPv4 traffic, so both sockets can bind port 5353.
    setsockopt(v6, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in any4 = {};
    any4.sin_family = AF_INET;
    any4.sin_port = htons(5353);
    sockaddr_in6 any6 = {};
    any6.sin6_family = AF_INET6;
    any6.sin6_port = htons(5353);
    ip_mreqn group4 = {};
    inet_pton(AF_INET, "224.0.0.251", &group4.imr_multiaddr);
    group4.imr_ifindex = static_cast<int>(eth0);
    ipv6_mreq group6 = {};
    inet_pton(AF_INET6, "ff02::fb", &group6.ipv6mr_multiaddr);
    group6.ipv6mr_interface = eth0;
    // Any setup failure returns 1 before "listening" is sent, so the parent's WaitForLine fails.
    if (bind(v4, reinterpret_cast<sockaddr*>(&any4), sizeof any4) != 0 ||
        bind(v6, reinterpret_cast<sockaddr*>(&any6), sizeof any6) != 0 ||
        setsockopt(v4, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group4, sizeof group4) != 0 ||
        setsockopt(v6, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group6, sizeof group6) != 0)
        return 1;
    // The parent is told only after both groups are joined, so no datagram it triggers can be
    // missed.
    tessel::harness::TellParent("listening");
    int packets = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (std::chrono::steady_clock::now() < end) {
        pollfd fds[2] = {{v4, POLLIN, 0}, {v6, POLLIN, 0}};
        // The 50 ms poll timeout lets the loop check the two-second deadline again.
        if (poll(fds, 2, 50) <= 0)
            continue;
        char buffer[2048];
        for (const pollfd& fd : fds)
            if (fd.revents & POLLIN && recv(fd.fd, buffer, sizeof buffer, 0) >= 0)
                ++packets;
    }
    tessel::harness::TellParent("packets " + std::to_string(packets));
    return 0;
}
// The child entry is registered under "mdns-listen", the same value the spawn passes in
// TESSEL_TEST_CHILD.
const bool registered = tessel::harness::RegisterChildMode("mdns-listen", ListenForMdns);

// One datagram to the mDNS group of the family, out of the bridge.
void SendProbe(bool ipv6)
{
    const int s = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    const char text[] = "probe";
    if (ipv6) {
        // The IPv6 group is link-local, so the outgoing interface is set to the bridge explicitly.
        const unsigned bridge = if_nametoindex("br0");
        setsockopt(s, IPPROTO_IPV6, IPV6_MULTICAST_IF, &bridge, sizeof bridge);
        sockaddr_in6 to = {};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(5353);
        inet_pton(AF_INET6, "ff02::fb", &to.sin6_addr);
        sendto(s, text, sizeof text, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } else {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(5353);
        inet_pton(AF_INET, "224.0.0.251", &to.sin_addr);
        sendto(s, text, sizeof text, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(s);
}

}  // namespace

TEST_F(FrameworkInitTest, StartsOnceAndStopsWithTheLastUser)
{
    ASSERT_TRUE(SInit::Initialize());
    EXPECT_EQ(SInit::GetCounts(), kStarted);
    // A second start raises only the framework counter, while mdns stays at one.
    ASSERT_TRUE(SInit::Initialize());
    EXPECT_EQ(SInit::GetCounts().framework, 2u);
    EXPECT_EQ(SInit::GetCounts().mdns, 1u);
    SInit::Deinitialize();
    EXPECT_EQ(SInit::GetCounts(), kStarted);
    SInit::Deinitialize();
    EXPECT_EQ(SInit::GetCounts(), kStopped);
    EXPECT_TRUE(LayerIsFinalised());
    // A stop with nothing started does not push the counters below zero.
    SInit::Deinitialize();
    EXPECT_EQ(SInit::GetCounts(), kStopped);
}

TEST_F(FrameworkInitTest, AFailedStartUndoesEveryStep)
{
    LogCapture log;
    // The forced mDNS failure must roll back every step already taken, leaving all counters at
    // zero and the crypto layer free. Exactly one error line is logged, with its function and
    // category.
    mDNSCore::SetStartFailureForTests(true);
    EXPECT_FALSE(SInit::Initialize());
    EXPECT_EQ(SInit::GetCounts(), kStopped);
    EXPECT_TRUE(LayerIsFinalised());
    const auto failed = log.matching("[ERROR] SInit::DoInitialize: unable to initialize mDNS");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().function, "HalvernFramework::SInit::DoInitialize");
    EXPECT_EQ(failed.front().category, "HF_CMN");

    // A crypto layer that someone else started fails the start.
    mDNSCore::SetStartFailureForTests(false);
    // The crypto layer is started outside SInit, which makes Initialize fail. The test then
    // finalizes the layer itself.
    ASSERT_EQ(C_Initialize(), CRAL_OK);
    EXPECT_FALSE(SInit::Initialize());
    EXPECT_EQ(SInit::GetCounts(), kStopped);
    EXPECT_EQ(log.matching("SInit::DoInitialize: unable to initialize CrAL system").front().level, "ERROR");
    EXPECT_EQ(C_Finalize(), CRAL_OK);
}

TEST_F(FrameworkInitTest, AnObjectTriesAgainAndReleasesOnlyWhatItStarted)
{
    {
        SInit user;
        mDNSCore::SetStartFailureForTests(true);
        // A failed ensureInitialized leaves the object holding no start, so its destructor
        // releases nothing and the separate Initialize survives.
        EXPECT_FALSE(user.ensureInitialized());
        mDNSCore::SetStartFailureForTests(false);
        ASSERT_TRUE(SInit::Initialize());  // someone else's start
    }
    EXPECT_EQ(SInit::GetCounts(), kStarted);  // the failed object released nothing
    {
        SInit user;
        EXPECT_TRUE(user.ensureInitialized());
        // A second ensureInitialized on the same object adds no count: framework is 2 from the
        // outside start plus this one object. Its destructor releases that one count.
        EXPECT_TRUE(user.ensureInitialized());
        EXPECT_EQ(SInit::GetCounts().framework, 2u);
    }
    EXPECT_EQ(SInit::GetCounts(), kStarted);
    SInit::Deinitialize();
    EXPECT_EQ(SInit::GetCounts(), kStopped);
}

TEST_F(FrameworkInitTest, ThreadsStartAndStopAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // Eight threads each create and destroy 25 objects, and afterwards every counter must be
        // back at zero.
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 25; ++i) {
                SInit user;
                if (!user.ensureInitialized())
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
    EXPECT_EQ(SInit::GetCounts(), kStopped);
    EXPECT_TRUE(LayerIsFinalised());
}

// The mDNS core is only started and stopped: a host listening on the mDNS
// groups hears nothing but the test's own probes.
TEST_F(FrameworkInitTest, TheMdnsCoreSendsNothing)
{
    tessel::harness::TestHost* host = AddHost();
    ASSERT_TRUE(host);
    tessel::harness::ChildProcess listener;
    // The listener runs in its own host and is awaited until it reports having joined the groups.
    ASSERT_TRUE(host->Spawn(listener, {"/proc/self/exe"}, {"TESSEL_TEST_CHILD=mdns-listen"}));
    ASSERT_TRUE(listener.WaitForLine("listening", tessel::harness::kChildWaitMs));
    ASSERT_TRUE(SInit::Initialize());
    EXPECT_EQ(SInit::GetCounts().mdns, 1u);
    // The half-second pause gives the started core time to send anything before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SInit::Deinitialize();
    SendProbe(false);
    SendProbe(true);
    // Only the two probes should arrive, which shows the core itself put nothing on the network.
    EXPECT_EQ(listener.Hear(), "packets 2");
}
