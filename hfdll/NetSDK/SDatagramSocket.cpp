/*
 * Implements UDP on top of SSocket. Opening makes a datagram socket with the UDP protocol, and
 * bind, connect, send and receive pass straight to the base class helpers. sendTo and receiveFrom
 * first wait up to timeout for readiness through canSend or canReceive. They then call sendto or
 * recvfrom directly, and a socket error goes through ReportError with the Winsock error code. The
 * broadcast option is set and read through the base's socket option helpers.
 */
#include "hfdll/NetSDK/SDatagramSocket.h"

#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

SNetRes::E SDatagramSocket::doOpen(SNet::Family family)
{
    return createSocket(family, SOCK_DGRAM, IPPROTO_UDP);
}

SNetRes::E SDatagramSocket::bind(const SEndpoint& endpoint, bool reuseAddress)
{
    return bindSocket(endpoint, reuseAddress);
}

SNetRes::E SDatagramSocket::connect(const SEndpoint& endpoint)
{
    return connectSocket(endpoint);
}

SNetRes::E SDatagramSocket::send(const void* data, uint32_t size, uint32_t timeout, uint32_t& sent)
{
    return sendData(data, size, timeout, sent);
}

SNetRes::E SDatagramSocket::receive(void* data, uint32_t size, uint32_t timeout, uint32_t& received)
{
    return receiveData(data, size, timeout, received);
}

SNetRes::E SDatagramSocket::sendTo(const void* data, uint32_t size, uint32_t timeout, const SEndpoint& to,
                                   uint32_t& sent)
{
    // Zeroed first, so every early return reports nothing sent.
    sent = 0;
    const SNetRes::E ready = canSend(timeout);
    if (ready != SNetRes::SUCCESS)
        return ready;
    // The endpoint gives its own length, 16 bytes for IPv4 or 28 for IPv6, to match the family it
    // holds.
    const ssize_t count = ::sendto(static_cast<SOCKET>(handle()), data, size, MSG_NOSIGNAL, to.raw(),
                                   static_cast<socklen_t>(to.rawLength()));
    if (count == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SDatagramSocket::sendTo: sendto error: %d", WSAGetLastError());
    sent = static_cast<uint32_t>(count);
    return SNetRes::SUCCESS;
}

SNetRes::E SDatagramSocket::receiveFrom(void* data, uint32_t size, uint32_t timeout, uint32_t& received,
                                        SEndpoint* from)
{
    received = 0;
    const SNetRes::E ready = canReceive(timeout);
    if (ready != SNetRes::SUCCESS)
        return ready;
    // A sockaddr_in6 is large enough for either family. On return, length holds the size the
    // system actually filled.
    sockaddr_in6 raw = {};
    socklen_t length = sizeof(raw);
    const ssize_t count = ::recvfrom(static_cast<SOCKET>(handle()), data, size, 0,
                                     from ? reinterpret_cast<sockaddr*>(&raw) : nullptr, from ? &length : nullptr);
    if (count == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SDatagramSocket::receiveFrom: recvfrom error: %d", WSAGetLastError());
    received = static_cast<uint32_t>(count);
    // received is set before the address check, so on ADDRESS_ERROR the datagram is still in data.
    if (from && !SEndpoint::FromRaw(reinterpret_cast<const sockaddr*>(&raw), static_cast<int>(length), *from))
        return SNetRes::ADDRESS_ERROR;
    return SNetRes::SUCCESS;
}

SNetRes::E SDatagramSocket::setBroadcast(bool broadcast)
{
    return setSockOpt(SOL_SOCKET, SO_BROADCAST, broadcast ? 1 : 0);
}

SNetRes::E SDatagramSocket::getBroadcast(bool& broadcast) const
{
    int value = 0;
    const SNetRes::E result = getSockOpt(SOL_SOCKET, SO_BROADCAST, value);
    // On failure, broadcast is left as the caller passed it.
    if (result == SNetRes::SUCCESS)
        broadcast = value != 0;
    return result;
}

}  // namespace HalvernFramework::NetSDK
