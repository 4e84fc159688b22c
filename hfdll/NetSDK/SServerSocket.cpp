/*
 * Implements the listening side of TCP on Winsock. doOpen gives SSocket a TCP handle, and bind and
 * listen prepare it. waitConnection waits for the handle to become readable, and accept hands each
 * new connection's handle to an SStreamSocket.
 */
#include "hfdll/NetSDK/SServerSocket.h"

#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

SNetRes::E SServerSocket::doOpen(SNet::Family family)
{
    return createSocket(family, SOCK_STREAM, IPPROTO_TCP);
}

SNetRes::E SServerSocket::bind(const SEndpoint& endpoint, bool reuseAddress)
{
    return bindSocket(endpoint, reuseAddress);
}

SNetRes::E SServerSocket::listen(int backlog)
{
    if (!isOpened())
        return SNetRes::MISUSE;
    if (::listen(static_cast<SOCKET>(handle()), backlog) == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SServerSocket::listen: listen error: %d", WSAGetLastError());
    return SNetRes::SUCCESS;
}

SNetRes::E SServerSocket::waitConnection(uint32_t timeout)
{
    return canReceive(timeout);
}

SNetRes::E SServerSocket::accept(SStreamSocket& socket, SEndpoint& peer)
{
    if (!isOpened())
        return SNetRes::MISUSE;
    // sockaddr_in6 is large enough for either an IPv4 or an IPv6 peer; accept sets length to the
    // size it actually wrote.
    sockaddr_in6 raw = {};
    socklen_t length = sizeof(raw);
    const SOCKET accepted = ::accept(static_cast<SOCKET>(handle()), reinterpret_cast<sockaddr*>(&raw), &length);
    if (accepted == INVALID_SOCKET)
        return ReportError(L"[ERROR] NET SServerSocket::accept: accept error: %d", WSAGetLastError());
    // If the peer address cannot be converted, the accepted handle is closed here, since no object
    // owns it yet.
    if (!SEndpoint::FromRaw(reinterpret_cast<const sockaddr*>(&raw), static_cast<int>(length), peer)) {
        closesocket(accepted);
        return SNetRes::ADDRESS_ERROR;
    }
    // attach first closes any connection the target socket already held.
    socket.attach(static_cast<unsigned>(accepted));
    return SNetRes::SUCCESS;
}

SNetRes::E SServerSocket::accept(SStreamSocket& socket)
{
    SEndpoint peer;
    return accept(socket, peer);
}

}  // namespace HalvernFramework::NetSDK
