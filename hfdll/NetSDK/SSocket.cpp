/*
 * Implements the base socket on Winsock. It owns one handle, stored as unsigned, with
 * INVALID_SOCKET meaning closed, and subclasses create that handle through doOpen and
 * createSocket. Open, bind and connect helpers open the socket on demand; send and receive first
 * wait with select for the handle to become ready, then make one platform call. Every failing call
 * goes through ReportError, which logs the Winsock number and maps it to an SNetRes result with
 * TranslateError. Option and ioctl helpers go through the raw setters and getters, which refuse a
 * closed handle with MISUSE.
 */
#include "hfdll/NetSDK/SSocket.h"

#include "hfdll/Common/SReport.h"
#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

namespace {

// The closed marker; every isOpened check compares against it.
const unsigned kClosed = static_cast<unsigned>(INVALID_SOCKET);

SOCKET Handle(unsigned handle)
{
    return static_cast<SOCKET>(handle);
}

}  // namespace

SSocket::SSocket() : m_handle(kClosed)
{
}

// The source gives up its handle, so only one object ever closes it.
SSocket::SSocket(SSocket& other) : m_handle(other.detach())
{
}

SSocket& SSocket::operator=(SSocket& other)
{
    // attach closes this object's current handle before taking the other's.
    if (&other != this)
        attach(other.detach());
    return *this;
}

SSocket::~SSocket()
{
    close();
}

SNetRes::E SSocket::ReportError(const wchar_t* text, int error)
{
    Inner::Report(L"HF_NET_SDK", text, error);
    // Logging happens before translation, so even errors that map to UNKNOWN leave their raw
    // number in the log.
    return TranslateError(error);
}

SNetRes::E SSocket::TranslateError(int error)
{
    // Groups Winsock numbers by what a caller can do about them: WSAECONNRESET becomes
    // NO_CONNECTION and WSAETIMEDOUT becomes TIMEOUT. Numbers not listed become UNKNOWN, and 0
    // becomes SUCCESS.
    switch (error) {
    case 0:
        return SNetRes::SUCCESS;
    case WSAEFAULT:
    case WSAEINVAL:
    case WSAEMSGSIZE:
    case WSAEISCONN:
        return SNetRes::MISUSE;
    case WSAENOPROTOOPT:
    case WSAEPROTONOSUPPORT:
    case WSAESOCKTNOSUPPORT:
    case WSAEOPNOTSUPP:
    case WSAEAFNOSUPPORT:
        return SNetRes::NOT_SUPPORTED;
    case WSAEADDRINUSE:
    case WSAEADDRNOTAVAIL:
        return SNetRes::ADDRESS_ERROR;
    case WSAENETUNREACH:
    case WSAENETRESET:
    case WSAECONNABORTED:
    case WSAECONNRESET:
    case WSAENOTCONN:
    case WSAESHUTDOWN:
    case WSAECONNREFUSED:
    case WSAEHOSTDOWN:
    case WSAEHOSTUNREACH:
        return SNetRes::NO_CONNECTION;
    case WSAETIMEDOUT:
        return SNetRes::TIMEOUT;
    default:
        return SNetRes::UNKNOWN;
    }
}

SNetRes::E SSocket::open(SNet::Family family)
{
    // Opening twice is refused, so the live handle is never replaced.
    if (isOpened())
        return SNetRes::MISUSE;
    return doOpen(family);
}

bool SSocket::isOpened() const
{
    return m_handle != kClosed;
}

void SSocket::close()
{
    if (isOpened()) {
        // The marker is reset whatever closesocket returns, so close can be called again
        // harmlessly.
        closesocket(Handle(m_handle));
        m_handle = kClosed;
    }
}

void SSocket::attach(unsigned handle)
{
    close();
    m_handle = handle;
}

unsigned SSocket::detach()
{
    // detach does not close; the caller becomes responsible for the returned handle.
    const unsigned handle = m_handle;
    m_handle = kClosed;
    return handle;
}

SNetRes::E SSocket::getLocalEndpoint(SEndpoint& endpoint) const
{
    if (!isOpened())
        return SNetRes::MISUSE;
    // The buffer is sized for IPv6 so that either family fits; getsockname updates length to the
    // bytes it filled.
    sockaddr_in6 raw = {};
    socklen_t length = sizeof(raw);
    if (getsockname(Handle(m_handle), reinterpret_cast<sockaddr*>(&raw), &length) == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SSocket::getLocalEndpoint: getsockname error: %d", WSAGetLastError());
    if (!SEndpoint::FromRaw(reinterpret_cast<const sockaddr*>(&raw), static_cast<int>(length), endpoint))
        return SNetRes::ADDRESS_ERROR;
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::getRemoteEndpoint(SEndpoint& endpoint) const
{
    if (!isOpened())
        return SNetRes::MISUSE;
    sockaddr_in6 raw = {};
    socklen_t length = sizeof(raw);
    if (getpeername(Handle(m_handle), reinterpret_cast<sockaddr*>(&raw), &length) == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SSocket::getRemoteEndpoint: getpeername error: %d", WSAGetLastError());
    if (!SEndpoint::FromRaw(reinterpret_cast<const sockaddr*>(&raw), static_cast<int>(length), endpoint))
        return SNetRes::ADDRESS_ERROR;
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::setReuseAddress(bool reuse)
{
    return setSockOpt(SOL_SOCKET, SO_REUSEADDR, reuse ? 1 : 0);
}

SNetRes::E SSocket::getReuseAddress(bool& reuse) const
{
    int value = 0;
    const SNetRes::E result = getSockOpt(SOL_SOCKET, SO_REUSEADDR, value);
    if (result == SNetRes::SUCCESS)
        reuse = value != 0;
    return result;
}

// Accepts and ignores the flag; only SO_REUSEADDR is applied on this platform.
SNetRes::E SSocket::setReusePort(bool)
{
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::getReusePort(bool& reuse) const
{
    reuse = false;
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::createSocket(SNet::Family family, int type, int protocol)
{
    // Any family other than IPv6 is created as AF_INET.
    const SOCKET handle = socket(family == SNet::IPv6 ? AF_INET6 : AF_INET, type, protocol);
    if (handle == INVALID_SOCKET)
        return ReportError(L"[ERROR] NET SSocket::createSocket: socket creation error: %d", WSAGetLastError());
    // attach closes an earlier handle only once the new one exists.
    attach(static_cast<unsigned>(handle));
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::connectSocket(const SEndpoint& endpoint)
{
    if (!isOpened()) {
        const SNetRes::E opened = doOpen(endpoint.family());
        if (opened != SNetRes::SUCCESS)
            return opened;
    }
    // On a blocking handle this call returns only once the connection is made or fails.
    if (connect(Handle(m_handle), endpoint.raw(), static_cast<socklen_t>(endpoint.rawLength())) == SOCKET_ERROR) {
        // The error is read before close, since closesocket may change the thread's last error.
        const int error = WSAGetLastError();
        close();
        return ReportError(L"[ERROR] NET SSocket::connectSocket: connect error: %d", error);
    }
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::bindSocket(const SEndpoint& endpoint, bool reuseAddress)
{
    // openedHere records whether this call created the handle, so a failure closes only that
    // handle and leaves in place a socket the caller opened earlier.
    bool openedHere = false;
    if (!isOpened()) {
        const SNetRes::E opened = doOpen(endpoint.family());
        if (opened != SNetRes::SUCCESS)
            return opened;
        openedHere = true;
    }
    // SO_REUSEADDR must be set before bind to affect it.
    if (reuseAddress) {
        const SNetRes::E reused = setReuseAddress(true);
        if (reused != SNetRes::SUCCESS) {
            if (openedHere)
                close();
            return reused;
        }
    }
    if (bind(Handle(m_handle), endpoint.raw(), static_cast<socklen_t>(endpoint.rawLength())) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        if (openedHere)
            close();
        return ReportError(L"[ERROR] NET SSocket::bindSocket: bind error: %d", error);
    }
    return SNetRes::SUCCESS;
}

// One wait on the handle alone.
SNetRes::E SSocket::waitFor(Direction direction, uint32_t timeout) const
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(Handle(m_handle), &set);
    // Milliseconds become seconds and microseconds: 2500 ms gives 2 s and 500000 us.
    timeval limit{static_cast<long>(timeout / 1000), static_cast<long>(timeout % 1000) * 1000};
    // Winsock ignores select's first argument, so 0 is passed; only the set for the chosen
    // direction is watched.
    const int count =
        select(0, direction == SEND ? nullptr : &set, direction == SEND ? &set : nullptr, nullptr, &limit);
    // A positive count means the one handle is ready; 0 means the limit ran out and is logged as a
    // time-out; SOCKET_ERROR is reported with its Winsock number.
    if (count > 0)
        return SNetRes::SUCCESS;
    if (count == 0) {
        Inner::Report(L"HF_NET_SDK", direction == SEND ? L"[ERROR] NET SSocket::canSend: timeout"
                                                       : L"[ERROR] NET SSocket::canReceive: timeout");
        return SNetRes::TIMEOUT;
    }
    return ReportError(direction == SEND ? L"[ERROR] NET SSocket::canSend: select error: %d"
                                         : L"[ERROR] NET SSocket::canReceive: select error: %d",
                       WSAGetLastError());
}

SNetRes::E SSocket::canSend(uint32_t timeout) const
{
    if (!isOpened())
        return SNetRes::MISUSE;
    return waitFor(SEND, timeout);
}

SNetRes::E SSocket::canReceive(uint32_t timeout) const
{
    if (!isOpened())
        return SNetRes::MISUSE;
    return waitFor(RECEIVE, timeout);
}

SNetRes::E SSocket::sendData(const void* data, uint32_t size, uint32_t timeout, uint32_t& sent)
{
    // sent is reset first, so a failed wait or send reports 0 bytes.
    sent = 0;
    const SNetRes::E ready = canSend(timeout);
    if (ready != SNetRes::SUCCESS)
        return ready;
    // A peer that has gone must give an error, not a signal that ends the process.
    const ssize_t count = send(Handle(m_handle), data, size, MSG_NOSIGNAL);
    if (count == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SSocket::sendData: send error: %d", WSAGetLastError());
    // send may accept fewer than size bytes; sent says how many, and the rest is left to the
    // caller.
    sent = static_cast<uint32_t>(count);
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::receiveData(void* data, uint32_t size, uint32_t timeout, uint32_t& received)
{
    received = 0;
    const SNetRes::E ready = canReceive(timeout);
    if (ready != SNetRes::SUCCESS)
        return ready;
    // One recv call, which may fill fewer than size bytes.
    const ssize_t count = recv(Handle(m_handle), data, size, 0);
    if (count == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SSocket::receiveData: recv error: %d", WSAGetLastError());
    received = static_cast<uint32_t>(count);
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::setBlocking(bool blocking)
{
    // FIONBIO takes 1 for non-blocking and 0 for blocking, the reverse of the flag.
    int argument = blocking ? 0 : 1;
    return ioControl(FIONBIO, argument);
}

SNetRes::E SSocket::setSockOpt(int level, int option, int value)
{
    return setSockOptRaw(level, option, &value, sizeof(value));
}

SNetRes::E SSocket::getSockOpt(int level, int option, int& value) const
{
    // length starts at sizeof(int); getSockOptRaw updates it, but only the int value is handed
    // back.
    int length = sizeof(value);
    return getSockOptRaw(level, option, &value, length);
}

SNetRes::E SSocket::getSockError(int& error) const
{
    int value = 0;
    const SNetRes::E result = getSockOpt(SOL_SOCKET, SO_ERROR, value);
    // WSAErrorFromSystem converts the stored SO_ERROR value before it reaches the caller.
    if (result == SNetRes::SUCCESS)
        error = WSAErrorFromSystem(value);
    return result;
}

SNetRes::E SSocket::setSockOptRaw(int level, int option, const void* value, int length)
{
    if (!isOpened())
        return SNetRes::MISUSE;
    if (setsockopt(Handle(m_handle), level, option, value, static_cast<socklen_t>(length)) == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SSocket::setSockOptRaw: setsockopt error: %d", WSAGetLastError());
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::getSockOptRaw(int level, int option, void* value, int& length) const
{
    if (!isOpened())
        return SNetRes::MISUSE;
    // The length goes in as the buffer size and comes back as the size getsockopt wrote.
    socklen_t size = static_cast<socklen_t>(length);
    if (getsockopt(Handle(m_handle), level, option, value, &size) == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SSocket::getSockOptRaw: getsockopt error: %d", WSAGetLastError());
    length = static_cast<int>(size);
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::ioControl(int command, int& argument)
{
    if (!isOpened())
        return SNetRes::MISUSE;
    // ioctlsocket takes a ULONG in and out, so the argument is widened and then copied back on
    // success.
    ULONG value = static_cast<ULONG>(argument);
    if (ioctlsocket(Handle(m_handle), command, &value) == SOCKET_ERROR)
        return ReportError(L"[ERROR] NET SSocket::ioControl: ioctl error: %d", WSAGetLastError());
    argument = static_cast<int>(value);
    return SNetRes::SUCCESS;
}

}  // namespace HalvernFramework::NetSDK
