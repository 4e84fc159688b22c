// The broadcast probe in a network of the test's own: replies of every size,
// more local addresses than a select set holds, and a socket whose send fails.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/discovery/CSetipSocket.h"
#include "sim/harness/NetnsTest.h"
#include "support/ProbeResponder.h"
#include "tessel/clock.h"

using tessel::harness::ChildProcess;
using tessel::harness::NetnsTest;
using tessel::harness::RunCommand;

namespace {

bool AddAddresses(const std::string& prefix, int count, std::string* why)
{
    char path[] = "/tmp/probe-addresses-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    ::close(fd);
    {
        std::ofstream batch(path);
        for (int i = 1; i <= count; ++i)
            batch << "addr add " << prefix << i << "/32 dev br0\n";
    }
    const bool added = RunCommand({"ip", "-batch", path}, -1, why);
    ::unlink(path);
    return added;
}

int ReceiveSize(CSetipSocket& probe)
{
    BYTE buffer[kProbePacketSize];
    return probe.Receive(buffer, kProbePacketSize);
}

// The real clock sped up for one test.
class ScaledClock {
public:
    explicit ScaledClock(double scale) { tessel::platform::SetTimeScale(scale); }
    ~ScaledClock() { tessel::platform::SetTimeScale(1); }
    ScaledClock(const ScaledClock&) = delete;
    ScaledClock& operator=(const ScaledClock&) = delete;
};

}  // namespace

class ProbeTest : public NetnsTest {};

TEST_F(ProbeTest, RepliesOfEverySizeReachTheCaller)
{
    tessel::harness::TestHost* host = AddHost();
    ASSERT_NE(host, nullptr);
    ChildProcess printer;
    ASSERT_TRUE(printer.Start({"/proc/self/exe"}, {std::string("TESSEL_TEST_CHILD=") + kProbeResponderMode},
                              host->NamespaceFd()));
    ASSERT_EQ(printer.Hear(), "ready");

    CSetipSocket probe;
    ASSERT_TRUE(probe.CreateSockets());
    ASSERT_EQ(probe.SocketCount(), 1u);  // 10.77.0.1; loopback is left out
    probe.SetTimeout(0, 1000000);
    BYTE request[kProbePacketSize];
    MakeProbeRequest(request);
    ASSERT_TRUE(probe.SendBroadcast(request, kProbePacketSize, ""));
    // The one-byte datagram is told apart from a whole reply, and the
    // oversized one is dropped without ending the wait.
    EXPECT_EQ(ReceiveSize(probe), 1);
    BYTE reply[kProbePacketSize];
    EXPECT_EQ(probe.Receive(reply, kProbePacketSize), kProbePacketSize);
    EXPECT_EQ(ParseProbeReply(reply).name, "LX4200");
    EXPECT_EQ(ReceiveSize(probe), 0);
}

// A printer that keeps sending datagrams too long for a reply: each is
// dropped, and the wait still ends at its time-out.
TEST_F(ProbeTest, OversizedDatagramsDoNotProlongTheWait)
{
    ASSERT_NE(AddHost(), nullptr);
    ProbeResponder responder(std::vector<size_t>(400, 100), "", std::chrono::milliseconds(10));
    ASSERT_TRUE(responder.Bound());
    CSetipSocket probe;
    ASSERT_TRUE(probe.CreateSockets());
    probe.SetTimeout(1, 0);
    BYTE request[kProbePacketSize];
    MakeProbeRequest(request);
    ASSERT_TRUE(probe.SendBroadcast(request, kProbePacketSize, ""));
    EXPECT_EQ(ReceiveSize(probe), 0);
    // The stream goes on for four seconds; the wait is one, and ends first.
    EXPECT_FALSE(responder.StreamEnded()) << "the wait lasted as long as the stream";
}

// A device that keeps sending, short datagrams and its whole reply in turn,
// each well within the receive time-out: the probing routines' search still
// ends five time-outs after its request.
TEST_F(ProbeTest, AStreamEndsAtTheSearchsEnd)
{
    ASSERT_NE(AddHost(), nullptr);
    const ScaledClock scale(10);  // receive time-outs of 100 ms
    std::vector<size_t> sizes;
    for (int i = 0; i < 500; ++i)
        sizes.insert(sizes.end(), {1, kProbePacketSize});
    ProbeResponder responder(sizes, "", std::chrono::milliseconds(10));  // ten seconds
    ASSERT_TRUE(responder.Bound());
    CSetipSocket probe;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendProbeRequest(probe));
    // A quiet moment of one receive time-out also reads as nothing (a busy
    // machine may hold the device back): the search's end is the nothing
    // that comes five time-outs after the request or later.
    int datagrams = 0;
    for (;;) {
        if (ReceiveSize(probe) != 0)
            ++datagrams;
        else if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(500))
            break;
    }
    EXPECT_GT(datagrams, 10);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(ReceiveSize(probe), 0) << "after its end a search receives nothing";
}

// More local addresses than a select set (64) holds: a reply to the last one
// still comes in.
TEST_F(ProbeTest, ManyLocalAddresses)
{
    ASSERT_NE(AddHost(), nullptr);  // the test network's bridge and its default route
    std::string why;
    ASSERT_TRUE(AddAddresses("10.78.0.", 70, &why)) << why;
    ProbeResponder responder({kProbePacketSize}, "10.78.0.70");
    ASSERT_TRUE(responder.Bound());

    CSetipSocket probe;
    ASSERT_TRUE(probe.CreateSockets());
    ASSERT_EQ(probe.SocketCount(), 71u);
    probe.SetTimeout(1, 0);
    BYTE request[kProbePacketSize];
    MakeProbeRequest(request);
    ASSERT_TRUE(probe.SendBroadcast(request, kProbePacketSize, ""));
    EXPECT_EQ(ReceiveSize(probe), kProbePacketSize);
    EXPECT_EQ(responder.Requests(), 1);
}

// A socket whose send fails is closed and dropped, so the second try of the
// probing routines goes out from the others.
TEST_F(ProbeTest, AFailedSendDropsItsSocket)
{
    ASSERT_NE(AddHost(), nullptr);
    std::string why;
    ASSERT_TRUE(AddAddresses("10.79.0.", 1, &why)) << why;
    ProbeResponder responder({kProbePacketSize}, "");
    ASSERT_TRUE(responder.Bound());
    CSetipSocket probe;
    ASSERT_TRUE(probe.CreateSockets());
    ASSERT_EQ(probe.SocketCount(), 2u);
    probe.SetTimeout(1, 0);
    // The address one socket is bound to goes away.
    ASSERT_TRUE(RunCommand({"ip", "addr", "del", "10.79.0.1/32", "dev", "br0"}, -1, &why)) << why;

    BYTE request[kProbePacketSize];
    MakeProbeRequest(request);
    EXPECT_FALSE(probe.SendBroadcast(request, kProbePacketSize, ""));
    EXPECT_EQ(probe.SocketCount(), 1u);
    EXPECT_TRUE(probe.SendBroadcast(request, kProbePacketSize, ""));
    EXPECT_EQ(ReceiveSize(probe), kProbePacketSize);
}
