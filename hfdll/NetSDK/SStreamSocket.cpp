#include "hfdll/NetSDK/SStreamSocket.h"

#include <poll.h>

#include <chrono>
#include <climits>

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
    SNetRes::E result = setBlocking(false);
    if (result != SNetRes::SUCCESS) {
        close();
        return result;
    }
    const SOCKET handle = static_cast<SOCKET>(this->handle());
    if (::connect(handle, endpoint.raw(), static_cast<socklen_t>(endpoint.rawLength())) == SOCKET_ERROR) {
        int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            close();
            return ReportError(L"[ERROR] NET SStreamSocket::connect: connect error: %d", error);
        }
        // In progress: wait for writability (or the failure) up to the
        // time-out, restarting after interruptions with the time left.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
        pollfd entry = {};
        entry.fd = handle;
        entry.events = POLLOUT;
        int count;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            count = poll(&entry, 1, left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left));
            if (count != SOCKET_ERROR || WSAGetLastError() != WSAEINTR)
                break;
        }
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
