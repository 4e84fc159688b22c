/*
 * Exercises the socket wrappers against real loopback sockets. It covers error-code translation, a
 * stream connection with its time-outs and failure cases, handle ownership across copies, and
 * datagram exchange. LoopbackListener and SilentListener supply the peers, and each test builds
 * its own, so tests share no sockets. Calls return SNetRes values and report counts through
 * out-parameters; the tests check both, including what a failed call leaves behind, such as a
 * closed socket or a zeroed count. ProbedStream and IsOpenDescriptor reach the protected waits and
 * the raw descriptor.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "hfdll/NetSDK/SDatagramSocket.h"
#include "hfdll/NetSDK/SServerSocket.h"
#include "hfdll/NetSDK/SStreamSocket.h"
#include "support/LoopbackPeers.h"
#include "win/winsock.h"

using namespace HalvernFramework::NetSDK;
using namespace std::chrono;

namespace {

// The waits are protected; tests reach them through this.
class ProbedStream : public SStreamSocket {
public:
    using SStreamSocket::canReceive;
    using SStreamSocket::canSend;
};

// fcntl with F_GETFD returns -1 on a descriptor that is not open, so this tells a closed handle
// from a live one without changing it.
bool IsOpenDescriptor(unsigned handle)
{
    return fcntl(static_cast<int>(handle), F_GETFD) != -1;
}

}  // namespace

TEST(SocketErrors, Translation)
{
    // Each WSA error code maps to one SNetRes category; codes the table does not name, such as
    // WSAEWOULDBLOCK or 12345, fall to UNKNOWN.
    struct Case {
        int error;
        SNetRes::E result;
    } cases[] = {
        {0, SNetRes::SUCCESS},
        {WSAEFAULT, SNetRes::MISUSE},
        {WSAEINVAL, SNetRes::MISUSE},
        {WSAEMSGSIZE, SNetRes::MISUSE},
        {WSAEISCONN, SNetRes::MISUSE},
        {WSAENOPROTOOPT, SNetRes::NOT_SUPPORTED},
        {WSAEPROTONOSUPPORT, SNetRes::NOT_SUPPORTED},
        {WSAESOCKTNOSUPPORT, SNetRes::NOT_SUPPORTED},
        {WSAEOPNOTSUPP, SNetRes::NOT_SUPPORTED},
        {WSAEAFNOSUPPORT, SNetRes::NOT_SUPPORTED},
        {WSAEADDRINUSE, SNetRes::ADDRESS_ERROR},
        {WSAEADDRNOTAVAIL, SNetRes::ADDRESS_ERROR},
        {WSAENETUNREACH, SNetRes::NO_CONNECTION},
        {WSAENETRESET, SNetRes::NO_CONNECTION},
        {WSAECONNABORTED, SNetRes::NO_CONNECTION},
        {WSAECONNRESET, SNetRes::NO_CONNECTION},
        {WSAENOTCONN, SNetRes::NO_CONNECTION},
        {WSAESHUTDOWN, SNetRes::NO_CONNECTION},
        {WSAECONNREFUSED, SNetRes::NO_CONNECTION},
        {WSAEHOSTDOWN, SNetRes::NO_CONNECTION},
        {WSAEHOSTUNREACH, SNetRes::NO_CONNECTION},
        {WSAETIMEDOUT, SNetRes::TIMEOUT},
        {WSAEWOULDBLOCK, SNetRes::UNKNOWN},
        {WSAENOTSOCK, SNetRes::UNKNOWN},
        {12345, SNetRes::UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, SSocket::TranslateError(c.error)) << c.error;

    EXPECT_STREQ(L"NO_CONNECTION", SNetRes::ToString(SNetRes::NO_CONNECTION));
    EXPECT_STREQ(L"TIMEOUT", SNetRes::ToString(SNetRes::TIMEOUT));
    // A value with no named result prints as UNDEFINED.
    EXPECT_STREQ(L"UNDEFINED", SNetRes::ToString(static_cast<SNetRes::E>(7)));
}

TEST(StreamSocket, ConnectSendReceiveOnLoopback)
{
    LoopbackListener listener;
    SStreamSocket client;
    // connect opens the socket itself when it is not yet open; 2000 is the time-out in
    // milliseconds.
    ASSERT_EQ(SNetRes::SUCCESS, client.connect(listener.endpoint(), 2000));
    // Even though connect waits with a time-out, the descriptor's O_NONBLOCK flag is clear once it
    // returns.
    EXPECT_EQ(0, fcntl(static_cast<int>(client.handle()), F_GETFL) & O_NONBLOCK) << "blocking again";

    SStreamSocket server;
    SEndpoint peer;
    ASSERT_EQ(SNetRes::SUCCESS, listener.socket().waitConnection(2000));
    ASSERT_EQ(SNetRes::SUCCESS, listener.socket().accept(server, peer));
    SEndpoint clientLocal, clientRemote;
    ASSERT_EQ(SNetRes::SUCCESS, client.getLocalEndpoint(clientLocal));
    ASSERT_EQ(SNetRes::SUCCESS, client.getRemoteEndpoint(clientRemote));
    // The accepted peer address is the client's own local endpoint, and the client's remote
    // endpoint is the listener's, so both sides agree on the pair.
    EXPECT_EQ(clientLocal, peer);
    EXPECT_EQ(listener.endpoint(), clientRemote);

    uint32_t sent = 0, received = 0;
    ASSERT_EQ(SNetRes::SUCCESS, client.send("hello", 5, 1000, sent));
    EXPECT_EQ(5u, sent);
    char buffer[16] = {};
    ASSERT_EQ(SNetRes::SUCCESS, server.receive(buffer, sizeof(buffer), 1000, received));
    EXPECT_EQ(std::string("hello"), std::string(buffer, received));

    server.close();
    // After the server closes, receive still succeeds; end of stream is told apart only by a count
    // of 0.
    ASSERT_EQ(SNetRes::SUCCESS, client.receive(buffer, sizeof(buffer), 1000, received));
    EXPECT_EQ(0u, received) << "a closed peer reads as 0 bytes";
}

TEST(StreamSocket, RefusedConnectionClosesTheSocket)
{
    SEndpoint unused;
    {
        // The listener is destroyed at the end of this block, so its port is known but no longer
        // listening.
        LoopbackListener gone;
        unused = gone.endpoint();
    }
    SStreamSocket client;
    ASSERT_EQ(SNetRes::SUCCESS, client.open(SNet::IPv4));
    // The socket was opened by open, not by connect, yet a refused connection still closes it.
    EXPECT_EQ(SNetRes::NO_CONNECTION, client.connect(unused, 2000));
    EXPECT_FALSE(client.isOpened());
}

TEST(StreamSocket, SilentPeerTimesOut)
{
    SilentListener silent;
    SStreamSocket client;
    const auto start = steady_clock::now();
    // The silent peer never completes the connection, so the 400 ms limit decides the result. The
    // bounds below allow 10 ms of clock slack below the limit and plenty above it.
    EXPECT_EQ(SNetRes::TIMEOUT, client.connect(silent.endpoint(), 400));
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start).count();
    EXPECT_GE(took, 390);
    EXPECT_LT(took, 2000);
    EXPECT_FALSE(client.isOpened());
}

TEST(StreamSocket, ResetPeerIsNoConnection)
{
    LoopbackListener listener;
    SStreamSocket client, server;
    ASSERT_EQ(SNetRes::SUCCESS, client.connect(listener.endpoint(), 2000));
    ASSERT_EQ(SNetRes::SUCCESS, listener.socket().accept(server));
    ResetOnClose(server);
    server.close();
    char buffer[8];
    // received starts at 99, so the check below proves that receive writes 0 on failure.
    uint32_t received = 99;
    // A reset, unlike an orderly close, is reported as NO_CONNECTION instead of a 0-byte success.
    EXPECT_EQ(SNetRes::NO_CONNECTION, client.receive(buffer, sizeof(buffer), 1000, received));
    EXPECT_EQ(0u, received);
}

TEST(StreamSocket, WaitsAndMisuse)
{
    ProbedStream closed;
    uint32_t count = 7;
    char byte = 0;
    // On a socket that was never opened, each call returns MISUSE, and send still sets its count
    // from 7 to 0.
    EXPECT_EQ(SNetRes::MISUSE, closed.canReceive(0));
    EXPECT_EQ(SNetRes::MISUSE, closed.send(&byte, 1, 0, count));
    EXPECT_EQ(0u, count);
    SEndpoint endpoint;
    EXPECT_EQ(SNetRes::MISUSE, closed.getLocalEndpoint(endpoint));
    bool flag = true;
    EXPECT_EQ(SNetRes::MISUSE, closed.getReuseAddress(flag));

    LoopbackListener listener;
    ProbedStream client;
    ASSERT_EQ(SNetRes::SUCCESS, client.connect(listener.endpoint(), 2000));
    const auto start = steady_clock::now();
    // Nothing has been sent, so a zero time-out reports TIMEOUT at once instead of waiting.
    EXPECT_EQ(SNetRes::TIMEOUT, client.canReceive(0));
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 1000) << "no time-out is no wait";
    EXPECT_EQ(SNetRes::TIMEOUT, client.receive(&byte, 1, 150, count));
    // A fresh connection has room to send, so canSend succeeds without waiting.
    EXPECT_EQ(SNetRes::SUCCESS, client.canSend(0));

    const unsigned handle = client.handle();
    // Opening an already open socket is refused and keeps the existing handle.
    EXPECT_EQ(SNetRes::MISUSE, client.open(SNet::IPv4));
    EXPECT_EQ(handle, client.handle());

    EXPECT_EQ(SNetRes::SUCCESS, client.setReuseAddress(true));
    EXPECT_EQ(SNetRes::SUCCESS, client.getReuseAddress(flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(SNetRes::SUCCESS, client.setReusePort(true));
    EXPECT_EQ(SNetRes::SUCCESS, client.getReusePort(flag));
    EXPECT_FALSE(flag);
}

TEST(StreamSocket, CopiesTransferTheHandle)
{
    SStreamSocket first;
    ASSERT_EQ(SNetRes::SUCCESS, first.open(SNet::IPv4));
    const unsigned handle = first.handle();
    // Copying moves the descriptor: the source ends up closed, so only one object ever closes it.
    SStreamSocket second(first);
    EXPECT_FALSE(first.isOpened());
    EXPECT_EQ(handle, second.handle());

    SStreamSocket third;
    ASSERT_EQ(SNetRes::SUCCESS, third.open(SNet::IPv4));
    const unsigned replaced = third.handle();
    // Assignment closes the descriptor the target held before it takes over the source's.
    third = second;
    EXPECT_FALSE(second.isOpened());
    EXPECT_EQ(handle, third.handle());
    EXPECT_FALSE(IsOpenDescriptor(replaced));

    // detach gives up ownership without closing, so the descriptor stays open for attach to take
    // back.
    const unsigned detached = third.detach();
    EXPECT_FALSE(third.isOpened());
    EXPECT_TRUE(IsOpenDescriptor(detached));
    third.attach(detached);
    third.close();
    EXPECT_FALSE(IsOpenDescriptor(detached));
}

TEST(DatagramSocket, SendToAndReceiveFrom)
{
    SDatagramSocket a, b;
    const SEndpoint loopback(SIPAddress::Loopback(SNet::IPv4), 0);
    // Binding to port 0 lets the system choose a free port; getLocalEndpoint reads back the port
    // it chose.
    ASSERT_EQ(SNetRes::SUCCESS, a.bind(loopback, false));
    ASSERT_EQ(SNetRes::SUCCESS, b.bind(loopback, false));
    SEndpoint aAt, bAt;
    ASSERT_EQ(SNetRes::SUCCESS, a.getLocalEndpoint(aAt));
    ASSERT_EQ(SNetRes::SUCCESS, b.getLocalEndpoint(bAt));

    uint32_t sent = 0, received = 0;
    ASSERT_EQ(SNetRes::SUCCESS, a.sendTo("one", 3, 1000, bAt, sent));
    ASSERT_EQ(SNetRes::SUCCESS, a.sendTo("two!", 4, 1000, bAt, sent));
    char buffer[16];
    // Datagrams keep their boundaries: this receive gets only the 3 bytes of the first send,
    // although the buffer holds 16. A null sender pointer skips reporting the source.
    ASSERT_EQ(SNetRes::SUCCESS, b.receiveFrom(buffer, sizeof(buffer), 1000, received, nullptr));
    EXPECT_EQ(std::string("one"), std::string(buffer, received));
    SEndpoint from;
    ASSERT_EQ(SNetRes::SUCCESS, b.receiveFrom(buffer, sizeof(buffer), 1000, received, &from));
    EXPECT_EQ(4u, received);
    EXPECT_EQ(aAt, from);
    // Both datagrams have been taken, so the queue is empty and the 50 ms wait ends in TIMEOUT.
    EXPECT_EQ(SNetRes::TIMEOUT, b.receiveFrom(buffer, sizeof(buffer), 50, received, &from));

    // Connecting a datagram socket sets its default peer, so plain send and receive then work
    // without an address.
    ASSERT_EQ(SNetRes::SUCCESS, b.connect(aAt));
    ASSERT_EQ(SNetRes::SUCCESS, b.send("back", 4, 1000, sent));
    ASSERT_EQ(SNetRes::SUCCESS, a.receive(buffer, sizeof(buffer), 1000, received));
    EXPECT_EQ(std::string("back"), std::string(buffer, received));

    bool broadcast = true;
    ASSERT_EQ(SNetRes::SUCCESS, a.getBroadcast(broadcast));
    // The broadcast option starts off and reads back as set after setBroadcast.
    EXPECT_FALSE(broadcast);
    ASSERT_EQ(SNetRes::SUCCESS, a.setBroadcast(true));
    ASSERT_EQ(SNetRes::SUCCESS, a.getBroadcast(broadcast));
    EXPECT_TRUE(broadcast);
}

TEST(DatagramSocket, BindFailureKeepsAnOpenSocket)
{
    SDatagramSocket holder, taken, fresh;
    const SEndpoint loopback(SIPAddress::Loopback(SNet::IPv4), 0);
    ASSERT_EQ(SNetRes::SUCCESS, holder.bind(loopback, false));
    SEndpoint busy;
    ASSERT_EQ(SNetRes::SUCCESS, holder.getLocalEndpoint(busy));

    ASSERT_EQ(SNetRes::SUCCESS, taken.open(SNet::IPv4));
    // holder already has this port, so binding to it fails with ADDRESS_ERROR.
    EXPECT_EQ(SNetRes::ADDRESS_ERROR, taken.bind(busy, false));
    EXPECT_TRUE(taken.isOpened()) << "opened before the bind, so kept";
    EXPECT_EQ(SNetRes::ADDRESS_ERROR, fresh.bind(busy, false));
    EXPECT_FALSE(fresh.isOpened()) << "opened by the bind, so closed";
}

TEST(SocketSystem, StartsVersionTwoTwo)
{
    WSADATA data;
    // WSAStartup returns 0 and reports 2.2 as the version in use; each successful startup is
    // paired with WSACleanup.
    EXPECT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    EXPECT_EQ(MAKEWORD(2, 2), data.wVersion);
    EXPECT_EQ(0, WSACleanup());
}
