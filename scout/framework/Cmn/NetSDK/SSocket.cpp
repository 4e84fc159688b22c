/*
 * Wraps one Winsock socket handle, where INVALID_SOCKET in m_socket means closed and every other
 * value is owned and closed by this object. open() turns down a socket that is already open and
 * leaves making the socket to the concrete kind's doOpen(). createSocket() installs a new handle
 * through attach(), which closes the old one first. The option, bind and local-address calls need
 * an open socket (bindSocket opens one itself), log failures and map Winsock errors through
 * TranslateError. SDatagramSocket's broadcast reader uses the same integer option helper.
 */
#include "scout/framework/Cmn/NetSDK/SSocket.h"

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/NetSDK/SDatagramSocket.h"

namespace HalvernFramework::NetSDK {

SSocket::SSocket() : m_socket(INVALID_SOCKET)
{
}

SSocket::~SSocket()
{
    // Releases the handle unless detach() has already handed it over.
    close();
}

SNetRes::E SSocket::open(SNet::Family family)
{
    if (isOpen())
        return SNetRes::MISUSE;
    return doOpen(family);
}

void SSocket::close()
{
    if (!isOpen())
        return;
    // The result of closesocket is ignored. The handle is reset in every case, so isOpen() turns
    // false and a second close() does nothing.
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
}

void SSocket::attach(SOCKET socket)
{
    // Whatever was held before is closed first. Passing INVALID_SOCKET leaves the object closed.
    close();
    m_socket = socket;
}

SOCKET SSocket::detach()
{
    const SOCKET socket = m_socket;
    // The object no longer sees the handle, so neither close() nor the destructor will release it.
    m_socket = INVALID_SOCKET;
    return socket;
}

SNetRes::E SSocket::createSocket(SNet::Family family, int type, int protocol)
{
    // Every family value other than IPv4 selects AF_INET6.
    const SOCKET created = ::socket(family == SNet::IPv4 ? AF_INET : AF_INET6, type, protocol);
    // On failure nothing is attached, so a socket held before stays as it was.
    if (created == INVALID_SOCKET) {
        const int error = WSAGetLastError();
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_TRACE, L"[ERROR] NET SSocket::createSocket: socket creation error: %d",
               error);
        return TranslateError(error);
    }
    attach(created);
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::setSockOptRaw(int level, int name, const void* value, int length)
{
    if (!isOpen())
        return SNetRes::MISUSE;
    if (::setsockopt(m_socket, level, name, value, static_cast<socklen_t>(length)) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_TRACE, L"[ERROR] NET SSocket::setSockOptRaw: setsockopt error: %d", error);
        return TranslateError(error);
    }
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::getSockOptRaw(int level, int name, void* value, int* length)
{
    if (!isOpen())
        return SNetRes::MISUSE;
    // The length is used both ways: the buffer size goes in and the byte count comes out. A null
    // length passes a size of 0 and is left untouched.
    socklen_t size = length ? static_cast<socklen_t>(*length) : 0;
    if (::getsockopt(m_socket, level, name, value, &size) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_TRACE, L"[ERROR] NET SSocket::getSockOptRaw: getsockopt error: %d", error);
        return TranslateError(error);
    }
    if (length)
        *length = static_cast<int>(size);
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::setSockOpt(int level, int name, int value)
{
    return setSockOptRaw(level, name, &value, sizeof(value));
}

SNetRes::E SSocket::getSockOpt(int level, int name, int& value)
{
    // Starts at sizeof(int), for example 4, so getsockopt knows how much room value has.
    int length = sizeof(value);
    return getSockOptRaw(level, name, &value, &length);
}

SNetRes::E SSocket::getReuseAddress(bool& reuse)
{
    int value = 0;
    const SNetRes::E result = getSockOpt(SOL_SOCKET, SO_REUSEADDR, value);
    // Any nonzero option value reads as true. On failure reuse keeps its old value.
    if (result == SNetRes::SUCCESS)
        reuse = value != 0;
    return result;
}

SNetRes::E SSocket::bindSocket(const SEndpoint& endpoint, bool reuseAddress)
{
    // Remembered so that only a socket opened by this call is closed again when a later step
    // fails.
    const bool wasOpen = isOpen();
    if (!wasOpen) {
        const SNetRes::E opened = doOpen(endpoint.family());
        if (opened != SNetRes::SUCCESS)
            return opened;
    }
    if (reuseAddress) {
        const int on = 1;
        // Set before bind, because SO_REUSEADDR only affects binds made after it.
        const SNetRes::E result = setSockOptRaw(SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (result != SNetRes::SUCCESS) {
            if (!wasOpen)
                close();
            return result;
        }
    }
    if (::bind(m_socket, endpoint.raw(), static_cast<socklen_t>(endpoint.rawLength())) == SOCKET_ERROR) {
        // Read before close(), because its closesocket call could change the thread's last error.
        const int error = WSAGetLastError();
        if (!wasOpen)
            close();
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_TRACE, L"[ERROR] NET SSocket::bindSocket: bind error: %d", error);
        return TranslateError(error);
    }
    return SNetRes::SUCCESS;
}

SNetRes::E SSocket::getLocalEndpoint(SEndpoint& endpoint)
{
    if (!isOpen())
        return SNetRes::MISUSE;
    // Uses the larger IPv6 structure so that either family's address fits. getsockname shrinks
    // length to the size it actually wrote.
    sockaddr_in6 address = {};
    socklen_t length = sizeof(address);
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_TRACE, L"[ERROR] NET SSocket::getLocalEndpoint: getsockname error: %d",
               error);
        return TranslateError(error);
    }
    // An address that FromRaw cannot turn into an endpoint becomes ADDRESS_ERROR.
    if (!SEndpoint::FromRaw(reinterpret_cast<const sockaddr*>(&address), static_cast<int>(length), endpoint))
        return SNetRes::ADDRESS_ERROR;
    return SNetRes::SUCCESS;
}

// Groups Winsock codes into the layer's results. For example, WSAECONNREFUSED gives NO_CONNECTION,
// 0 gives SUCCESS and any code not listed gives UNKNOWN.
SNetRes::E SSocket::TranslateError(int error)
{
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

SNetRes::E SDatagramSocket::getBroadcast(bool& broadcast)
{
    int value = 0;
    // Follows the same pattern as getReuseAddress: nonzero means on, and broadcast is left alone
    // on failure.
    const SNetRes::E result = getSockOpt(SOL_SOCKET, SO_BROADCAST, value);
    if (result == SNetRes::SUCCESS)
        broadcast = value != 0;
    return result;
}

}  // namespace HalvernFramework::NetSDK
