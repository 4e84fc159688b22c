// The harness's own network: hosts reach the test by unicast, and a broadcast
// or an all-nodes multicast sent by the test reaches every host.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim/harness/NetnsTest.h"
#include "sim/harness/SnmpdAgent.h"

namespace tessel::harness {
namespace {

// The port every responder binds and every Ping sends to, in both address families.
constexpr unsigned short kPort = 7777;

// A process inside the host that answers each datagram on kPort with "pong"
// until it is killed.
pid_t StartResponder(const TestHost& host, int family)
{
    // The pipe lets the parent wait until the child has bound its socket, so a ping sent right
    // after StartResponder returns cannot arrive before anyone listens.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    pid_t pid = ::fork();
    // In the parent, the write end is closed first, so a child that exits before writing makes
    // read return 0 and the function returns -1 instead of blocking.
    if (pid != 0) {
        ::close(ready[1]);
        char c = 0;
        bool ok = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        return ok ? pid : -1;
    }
    // From here on this is the child; it joins the host's network namespace before creating the
    // socket, because a socket belongs to the namespace it was created in.
    if (::setns(host.NamespaceFd(), CLONE_NEWNET) != 0)
        ::_exit(1);
    int s = ::socket(family, SOCK_DGRAM, 0);
    sockaddr_storage local{};
    socklen_t length;
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&local);
        a->sin_family = AF_INET;
        a->sin_port = htons(kPort);
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&local);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(kPort);
        length = sizeof *a;
        // IPV6_V6ONLY keeps the IPv6 socket off IPv4 traffic on kPort, which the same host's IPv4
        // responder binds.
        int only = 1;
        ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    }
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), length) != 0)
        ::_exit(1);
    ::write(ready[1], "r", 1);
    for (;;) {
        char buffer[64];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        // Each answer goes back to the exact sender address, so Ping sees the responding host's
        // address as the source.
        if (::recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) > 0)
            ::sendto(s, "pong", 4, 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

void StopResponder(pid_t pid)
{
    // A pid of -1 from a failed start is skipped, and waitpid reaps the killed child.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// Sends "ping" to address and collects the senders of the answers within 500 ms.
std::set<std::string> Ping(int family, const char* address, bool broadcast)
{
    std::set<std::string> senders;
    int s = ::socket(family, SOCK_DGRAM, 0);
    int on = 1;
    if (broadcast)
        ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_storage to{};
    socklen_t length;
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&to);
        a->sin_family = AF_INET;
        a->sin_port = htons(kPort);
        ::inet_pton(AF_INET, address, &a->sin_addr);
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&to);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(kPort);
        ::inet_pton(AF_INET6, address, &a->sin6_addr);
        length = sizeof *a;
    }
    EXPECT_EQ(::sendto(s, "ping", 4, 0, reinterpret_cast<sockaddr*>(&to), length), 4) << address;
    pollfd p{s, POLLIN, 0};
    // Each wait starts a fresh 500 ms, so the loop keeps reading while answers keep coming and
    // ends after 500 ms of silence, or on a poll error.
    while (::poll(&p, 1, 500) > 0) {
        char buffer[64];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        if (::recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) <= 0)
            break;
        char text[INET6_ADDRSTRLEN] = {};
        if (from.ss_family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&from)->sin_addr, text, sizeof text);
        else
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&from)->sin6_addr, text, sizeof text);
        // A set drops both duplicates and arrival order, so the checks do not depend on which host
        // answered first.
        senders.insert(text);
    }
    ::close(s);
    return senders;
}

class TestNetworkTest : public NetnsTest {};

TEST_F(TestNetworkTest, BroadcastAndMulticastReachEveryHostAndUnicastOnlyItsTarget)
{
    TestHost* one = AddHost();
    TestHost* two = AddHost();
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->IPv4(), "10.77.0.2");
    EXPECT_EQ(two->IPv6(), "fd77::3");
    // Each host runs one IPv4 and one IPv6 responder, and each start returns only after the
    // child's socket is bound.
    pid_t responders[] = {StartResponder(*one, AF_INET), StartResponder(*two, AF_INET), StartResponder(*one, AF_INET6),
                          StartResponder(*two, AF_INET6)};
    for (pid_t pid : responders)
        ASSERT_GT(pid, 0);

    EXPECT_EQ(Ping(AF_INET, "255.255.255.255", true), (std::set<std::string>{"10.77.0.2", "10.77.0.3"}));
    // The all-nodes multicast is expected to be answered from the hosts' link-local fe80::
    // addresses, not from their fd77:: ones.
    EXPECT_EQ(Ping(AF_INET6, "ff02::1", false), (std::set<std::string>{"fe80::2", "fe80::3"}));
    // A unicast ping must be answered only by the host that owns the address.
    EXPECT_EQ(Ping(AF_INET, "10.77.0.3", false), (std::set<std::string>{"10.77.0.3"}));
    EXPECT_EQ(Ping(AF_INET6, "fd77::2", false), (std::set<std::string>{"fd77::2"}));

    for (pid_t pid : responders)
        StopResponder(pid);
}

TEST_F(TestNetworkTest, SnmpdListensInsideItsHost)
{
    if (!SnmpdAgent::Installed())
        GTEST_SKIP() << "snmpd is not installed";
    TestHost* host = AddHost();
    ASSERT_TRUE(host);
    SnmpdAgent agent;
    std::string why;
    // why receives the reason Start gives on failure, and the assertion prints it.
    ASSERT_TRUE(agent.Start(host, {}, &why)) << why;
    EXPECT_TRUE(agent.Running());
    // Port 161 of the test's own namespace stays free.
    EXPECT_FALSE(WaitForUdpPort(::getpid(), 161, 100));
}

}  // namespace
}  // namespace tessel::harness
