/*
 * Checks the Winsock layer over POSIX sockets: system error numbers become WSA codes read through
 * WSAGetLastError, ioctlsocket drives the descriptor's non-blocking flag and pending count, and
 * getaddrinfo follows Winsock's stricter port rules. select and WSAPoll are checked with sockets
 * numbered past 1024, with more than 64 sockets, and with time-outs measured on the layer's
 * virtual clock. Host lookups run in a separate network holding only loopback. The tests use
 * socketpairs and loopback ports, and each closes what it opened.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "sim/harness/TestNetwork.h"
#include "tessel/clock.h"
#include "win/winsock.h"

namespace {

// A loopback TCP port that nobody listens on any more.
sockaddr_in ClosedPort()
{
    // Binding to port 0 makes the system pick a port, which getsockname reads back. The socket is
    // then closed without listening, so a connect to that port is refused.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    return address;
}

}  // namespace

TEST(Winsock, ErrorsCarryWinsockNumbers)
{
    const sockaddr_in closed = ClosedPort();
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(INVALID_SOCKET, s);
    // The refusal's ECONNREFUSED is reported as WSAECONNREFUSED.
    EXPECT_EQ(SOCKET_ERROR, connect(s, reinterpret_cast<const sockaddr*>(&closed), sizeof(closed)));
    EXPECT_EQ(WSAECONNREFUSED, WSAGetLastError());
    EXPECT_EQ(0, closesocket(s));

    // A second close of the same socket fails with WSAENOTSOCK.
    EXPECT_EQ(SOCKET_ERROR, closesocket(s));
    EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());

    WSASetLastError(WSAETIMEDOUT);
    EXPECT_EQ(WSAETIMEDOUT, WSAGetLastError());
    WSASetLastError(0);
    EXPECT_EQ(0, WSAGetLastError());

    EXPECT_EQ(WSAECONNREFUSED, WSAErrorFromSystem(ECONNREFUSED));
    // EINPROGRESS becomes WSAEWOULDBLOCK, the Winsock code for a non-blocking connect still in
    // progress.
    EXPECT_EQ(WSAEWOULDBLOCK, WSAErrorFromSystem(EINPROGRESS));
}

TEST(Winsock, NonBlockingModeAndPendingBytes)
{
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    ULONG on = 1;
    // FIONBIO sets O_NONBLOCK on the descriptor itself, as fcntl shows; FIONBIO with 0 clears it
    // again below.
    ASSERT_EQ(0, ioctlsocket(pair[0], FIONBIO, &on));
    EXPECT_NE(0, fcntl(pair[0], F_GETFL) & O_NONBLOCK);
    char byte;
    // With nothing written yet, the non-blocking read fails with WSAEWOULDBLOCK instead of
    // waiting.
    EXPECT_EQ(SOCKET_ERROR, recv(pair[0], &byte, 1, 0));
    EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());

    ASSERT_EQ(3, write(pair[1], "abc", 3));
    ULONG waiting = 0;
    // FIONREAD counts the 3 unread bytes just written by the peer.
    ASSERT_EQ(0, ioctlsocket(pair[0], FIONREAD, &waiting));
    EXPECT_EQ(3u, waiting);
    ULONG off = 0;
    ASSERT_EQ(0, ioctlsocket(pair[0], FIONBIO, &off));
    EXPECT_EQ(0, fcntl(pair[0], F_GETFL) & O_NONBLOCK);
    // An unknown request code fails with WSAEINVAL.
    EXPECT_EQ(SOCKET_ERROR, ioctlsocket(pair[0], 0x7FFF, &off));
    EXPECT_EQ(WSAEINVAL, WSAGetLastError());
    closesocket(pair[0]);
    closesocket(pair[1]);
}

TEST(Winsock, AddressLookupsFollowWinsockPortRules)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct Case {
        const char* service;
        int flags;
        int error;
        int port;
    } cases[] = {
        {"80", 0, 0, 80},
        {"0", 0, 0, 0},
        {"65535", 0, 0, 65535},
        {"65536", 0, WSATYPE_NOT_FOUND, 0},  // the C library would take it as port 0
        {"99999999999", 0, WSATYPE_NOT_FOUND, 0},
        {" 80", 0, WSATYPE_NOT_FOUND, 0},  // a name for Winsock, a number for the C library
        {"+80", 0, WSATYPE_NOT_FOUND, 0},
        {"-1", 0, WSATYPE_NOT_FOUND, 0},
        {"no-such-service", 0, WSATYPE_NOT_FOUND, 0},
        {"no-such-service", AI_NUMERICSERV, WSAHOST_NOT_FOUND, 0},
    };
    for (const Case& c : cases) {
        hints.ai_flags = c.flags;
        addrinfo* found = nullptr;
        // Clearing the error first shows that getaddrinfo itself sets WSAGetLastError to the code
        // it returns.
        WSASetLastError(0);
        EXPECT_EQ(getaddrinfo("127.0.0.1", c.service, &hints, &found), c.error) << c.service;
        EXPECT_EQ(WSAGetLastError(), c.error) << c.service;
        if (c.error != 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr) << c.service;
        EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_port), c.port) << c.service;
        freeaddrinfo(found);
    }

    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(9100);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    EXPECT_EQ(getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, service,
                          sizeof service, NI_NUMERICHOST | NI_NUMERICSERV),
              0);
    EXPECT_STREQ(host, "127.0.0.1");
    EXPECT_STREQ(service, "9100");
}

// Sockets numbered past the C library's fd_set limit of 1024 wait like any other.
TEST(Winsock, SelectTakesSocketsOfAnyNumber)
{
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    // The soft limit is raised toward 1200, capped by the hard limit; the original limits are
    // restored at the end.
    if (limit.rlim_cur < 1200) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1200);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    if (limit.rlim_cur < 1200)
        GTEST_SKIP() << "the process may not open 1200 descriptors";
    std::vector<int> fillers;
    // Opens /dev/null until the last descriptor is at least 1100, so the socketpair's descriptors
    // land above 1024.
    while (fillers.empty() || fillers.back() < 1100) {
        fillers.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_GE(fillers.back(), 0);
    }
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    ASSERT_GT(pair[0], 1024);

    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(pair[0], &readable);
    FD_SET(pair[1], &readable);
    timeval none{0, 0};
    // The first argument is ignored, as in Winsock. select rewrites each set to hold only ready
    // sockets, so with none ready fd_count drops to 0.
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), 0);
    EXPECT_EQ(readable.fd_count, 0u);

    ASSERT_EQ(1, send(pair[1], "x", 1, 0));
    FD_ZERO(&readable);
    FD_SET(pair[0], &readable);
    FD_SET(pair[1], &readable);
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(pair[0], &writable);
    timeval second{1, 0};
    // The result counts one readable and one writable entry for pair[0], 2 in all; pair[1] has
    // nothing to read.
    EXPECT_EQ(select(0, &readable, &writable, nullptr, &second), 2);
    EXPECT_TRUE(FD_ISSET(pair[0], &readable));
    EXPECT_FALSE(FD_ISSET(pair[1], &readable));
    EXPECT_TRUE(FD_ISSET(pair[0], &writable));

    FD_ZERO(&readable);
    // Empty sets with no other set given fail with WSAEINVAL.
    EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

    closesocket(pair[0]);
    closesocket(pair[1]);
    for (int fd : fillers)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &before);
}

// A select time-out is a wait on the layer's clock: the virtual clock ends it.
TEST(Winsock, SelectTimesOutOnTheLayersClock)
{
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    tessel::platform::VirtualClock clock;
    // Installing the clock makes the layer's timed waits use it until Uninstall.
    clock.Install();
    std::atomic<int> result{-2};
    std::thread waiter([&] {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(pair[0], &readable);
        timeval minute{60, 0};
        result = select(0, &readable, nullptr, nullptr, &minute);
    });
    // Waits until the select thread is blocked in a timed wait, so the advances below reach it.
    ASSERT_TRUE(clock.AwaitTimedWaiters(1));
    // The wait is 60 s, or 60000 ms; advancing 59999 ms leaves 1 ms, and the last millisecond ends
    // it with 0.
    clock.Advance(59999);
    EXPECT_EQ(result, -2) << "one millisecond is left";
    clock.Advance(1);
    waiter.join();
    EXPECT_EQ(result, 0);
    clock.Uninstall();
    closesocket(pair[0]);
    closesocket(pair[1]);
}

// WSAPoll has no limit of 64 sockets, as select's sets have.
TEST(Winsock, PollTakesMoreThanSixtyFourSockets)
{
    std::vector<WSAPOLLFD> fds;
    std::vector<int> peers;
    // 70 datagram pairs, more than the 64 that a select set holds.
    for (int i = 0; i < 70; ++i) {
        int pair[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_DGRAM, 0, pair));
        fds.push_back(WSAPOLLFD{pair[0], POLLIN, 0});
        peers.push_back(pair[1]);
    }
    EXPECT_EQ(WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), 0), 0);
    ASSERT_EQ(1, send(peers[69], "x", 1, 0));
    // Only the socket whose peer sent a byte reports POLLIN; the rest keep revents at 0.
    EXPECT_EQ(WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), 1000), 1);
    EXPECT_TRUE(fds[69].revents & POLLIN);
    EXPECT_EQ(fds[0].revents, 0);
    // A null array with a count of 0 fails with WSAEINVAL.
    EXPECT_EQ(WSAPoll(nullptr, 0, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    for (size_t i = 0; i < fds.size(); ++i) {
        closesocket(fds[i].fd);
        closesocket(peers[i]);
    }
}

namespace {

// In a network of loopback only: the own name, a dotted address and a name.
int HostLookups()
{
    // Each failed check sets its own bit (1, 2 or 4), matching the message in the test below.
    int failures = 0;
    char own[256] = {};
    gethostname(own, sizeof own);
    hostent* host = gethostbyname(own);
    // In a network with only loopback, the own name must resolve to exactly one IPv4 address, the
    // loopback address.
    if (!host || host->h_addrtype != AF_INET || host->h_length != 4 || !host->h_addr_list[0] ||
        reinterpret_cast<in_addr*>(host->h_addr_list[0])->s_addr != htonl(INADDR_LOOPBACK) || host->h_addr_list[1])
        failures |= 1;
    // A dotted address resolves to itself, without a lookup.
    host = gethostbyname("10.1.2.3");
    if (!host || reinterpret_cast<in_addr*>(host->h_addr_list[0])->s_addr != inet_addr("10.1.2.3"))
        failures |= 2;
    host = gethostbyname("localhost");
    if (!host || reinterpret_cast<in_addr*>(host->h_addr_list[0])->s_addr != htonl(INADDR_LOOPBACK))
        failures |= 4;
    return failures;
}

}  // namespace

TEST(Winsock, HostByNameAnswersTheOwnNameWithTheInterfaces)
{
    // Runs HostLookups in a network of its own and returns its bits, or kNoOwnNetwork when no such
    // network can be made.
    const int result = tessel::harness::RunInOwnNetwork(HostLookups);
    if (result == tessel::harness::kNoOwnNetwork)
        GTEST_SKIP() << "no network namespace here";
    EXPECT_EQ(result, 0) << "failed checks (bits): own name 1, dotted 2, localhost 4";
}
