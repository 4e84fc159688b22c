/*
 * Implements the TCP connection socket. doOpen makes a TCP handle, and connect performs a
 * time-limited connect: it switches the handle to non-blocking, waits with select and then
 * restores blocking mode. send, receive and bind forward to the SSocket helpers.
 */
#include "hfdll/NetSDK/SStreamSocket.h"

#include "hfdll/Common/SReport.h"
#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

SNetRes::E SStreamSocket::doOpen(SNet::Family family)
{
    return createSocket(family, SOCK_STREAM, IPPROTO_TCP);
}

SNetRes::E SStreamSocket::connect(const SEndpoint& endpoint, uint32_t timeout)
{
    if (!isOpened()) {
        const SNetRes::E opened = doOpen(endpoint.family());
        if (opened != SNetRes::SUCCESS)
            return opened;
    }
    // Non-blocking mode lets connect return at once, so that the time-out can be applied with
    // select.
    SNetRes::E result = setBlocking(false);
    if (result != SNetRes::SUCCESS) {
        close();
        return result;
    }
    const SOCKET handle = static_cast<SOCKET>(this->handle());
    if (::connect(handle, endpoint.raw(), static_cast<socklen_t>(endpoint.rawLength())) == SOCKET_ERROR) {
        int error = WSAGetLastError();
        // WSAEWOULDBLOCK means the connect is in progress; any other error is final.
        if (error != WSAEWOULDBLOCK) {
            close();
            return ReportError(L"[ERROR] NET SStreamSocket::connect: connect error: %d", error);
        }
        // In progress: wait until it is writable (connected) or in the
        // exception set (failed), up to the time-out.
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(handle, &writable);
        FD_SET(handle, &failed);
        // The same conversion as the waits in SSocket: 1500 ms gives 1 s and 500000 us.
        timeval limit{static_cast<long>(timeout / 1000), static_cast<long>(timeout % 1000) * 1000};
        const int count = select(0, nullptr, &writable, &failed, &limit);
        if (count == SOCKET_ERROR) {
            error = WSAGetLastError();
            close();
            return ReportError(L"[ERROR] NET SStreamSocket::connect: select error: %d", error);
        }
        if (count == 0) {
            close();
            Inner::Report(L"HF_NET_SDK", L"[ERROR] NET SStreamSocket::connect: timeout");
            return SNetRes::TIMEOUT;
        }
        // Readiness alone does not prove success; SO_ERROR holds the connect result, which is 0
        // when connected.
        int pending = 0;
        result = getSockError(pending);
        if (result != SNetRes::SUCCESS) {
            close();
            return result;
        }
        if (pending != 0) {
            close();
            return ReportError(L"[ERROR] NET SStreamSocket::connect: connect error: %d", pending);
        }
    }
    // Blocking mode is restored whether the connect finished at once or after the wait, so the
    // caller gets back a blocking socket.
    result = setBlocking(true);
    if (result != SNetRes::SUCCESS) {
        close();
        return result;
    }
    Inner::Report(L"HF_NET_SDK", L"NET SStreamSocket::connect: connected");
    return SNetRes::SUCCESS;
}

SNetRes::E SStreamSocket::bind(const SEndpoint& endpoint, bool reuseAddress)
{
    return bindSocket(endpoint, reuseAddress);
}

SNetRes::E SStreamSocket::send(const void* data, uint32_t size, uint32_t timeout, uint32_t& sent)
{
    return sendData(data, size, timeout, sent);
}

SNetRes::E SStreamSocket::receive(void* data, uint32_t size, uint32_t timeout, uint32_t& received)
{
    return receiveData(data, size, timeout, received);
}

}  // namespace HalvernFramework::NetSDK
