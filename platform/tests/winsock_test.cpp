#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "win/winsock.h"

namespace {

// A loopback TCP port that nobody listens on any more.
sockaddr_in ClosedPort()
{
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
    EXPECT_EQ(SOCKET_ERROR, connect(s, reinterpret_cast<const sockaddr*>(&closed), sizeof(closed)));
    EXPECT_EQ(WSAECONNREFUSED, WSAGetLastError());
    EXPECT_EQ(0, closesocket(s));

    EXPECT_EQ(SOCKET_ERROR, closesocket(s));
    EXPECT_EQ(WSAENOTSOCK, WSAGetLastError());

    WSASetLastError(WSAETIMEDOUT);
    EXPECT_EQ(WSAETIMEDOUT, WSAGetLastError());
    WSASetLastError(0);
    EXPECT_EQ(0, WSAGetLastError());

    EXPECT_EQ(WSAHOST_NOT_FOUND, WSAAddrInfoError(EAI_NONAME));
    EXPECT_EQ(WSATYPE_NOT_FOUND, WSAAddrInfoError(EAI_SERVICE));
    EXPECT_EQ(0, WSAAddrInfoError(0));
    EXPECT_EQ(WSAECONNREFUSED, WSAErrorFromSystem(ECONNREFUSED));
    EXPECT_EQ(WSAEWOULDBLOCK, WSAErrorFromSystem(EINPROGRESS));
}

TEST(Winsock, NonBlockingModeAndPendingBytes)
{
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    ULONG on = 1;
    ASSERT_EQ(0, ioctlsocket(pair[0], FIONBIO, &on));
    EXPECT_NE(0, fcntl(pair[0], F_GETFL) & O_NONBLOCK);
    char byte;
    EXPECT_EQ(SOCKET_ERROR, recv(pair[0], &byte, 1, 0));
    EXPECT_EQ(WSAEWOULDBLOCK, WSAGetLastError());

    ASSERT_EQ(3, write(pair[1], "abc", 3));
    ULONG waiting = 0;
    ASSERT_EQ(0, ioctlsocket(pair[0], FIONREAD, &waiting));
    EXPECT_EQ(3u, waiting);
    ULONG off = 0;
    ASSERT_EQ(0, ioctlsocket(pair[0], FIONBIO, &off));
    EXPECT_EQ(0, fcntl(pair[0], F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(SOCKET_ERROR, ioctlsocket(pair[0], 0x7FFF, &off));
    EXPECT_EQ(WSAEINVAL, WSAGetLastError());
    closesocket(pair[0]);
    closesocket(pair[1]);
}
