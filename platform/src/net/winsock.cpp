/*
 * Keeps Winsock's last error in errno: WSASetLastError stores the POSIX number of a Winsock code,
 * and WSAGetLastError and WSAErrorFromSystem translate back through one table, so the failure of a
 * POSIX call reads as a Winsock number without a slot of its own. A number with no pair passes
 * through unchanged in either direction. WSAStartup and WSACleanup keep no state, and closesocket
 * and ioctlsocket leave their failures in errno.
 */
#include "win/winsock.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

struct ErrorPair {
    int posix;
    int winsock;
};

// The failures socket calls report here, with their Winsock numbers. A
// connect still in progress is WSAEWOULDBLOCK on the original platform.
constexpr ErrorPair kErrors[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},  // the peer is gone; the original raises no signal either
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENOTEMPTY, WSAENOTEMPTY},
};

// The first matching pair wins, so EINPROGRESS and EWOULDBLOCK both give WSAEWOULDBLOCK.
int ToWinsock(int posix)
{
    if (posix == 0)
        return 0;
    for (const ErrorPair& pair : kErrors)
        if (pair.posix == posix)
            return pair.winsock;
    return posix;
}

int ToPosix(int winsock)
{
    if (winsock == 0)
        return 0;
    // Also the first match: WSAENOTSOCK becomes EBADF and WSAECONNRESET becomes ECONNRESET, so
    // EPIPE comes back through errno as WSAECONNRESET.
    for (const ErrorPair& pair : kErrors)
        if (pair.winsock == winsock)
            return pair.posix;
    return winsock;
}

}  // namespace

int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    if (data) {
        std::memset(data, 0, sizeof(*data));
        // Low byte major, high byte minor. A request above 2.2 is answered with 2.2 and a lower
        // one is echoed: 0x0302 (2.3) gets 2.2.
        const WORD highest = MAKEWORD(2, 2);
        const bool newer =
            (versionRequested & 0xFF) > 2 || ((versionRequested & 0xFF) == 2 && (versionRequested >> 8) > 2);
        data->wVersion = newer ? highest : versionRequested;
        data->wHighVersion = highest;
        std::strcpy(data->szDescription, "WinSock 2.0");
        std::strcpy(data->szSystemStatus, "Running");
    }
    // Always succeeds, whatever version was asked for.
    return 0;
}

int WSACleanup()
{
    return 0;
}

int WSAGetLastError()
{
    return ToWinsock(errno);
}

void WSASetLastError(int error)
{
    errno = ToPosix(error);
}

int WSAErrorFromSystem(int error)
{
    return ToWinsock(error);
}

int closesocket(SOCKET s)
{
    return close(s) == 0 ? 0 : SOCKET_ERROR;
}

int ioctlsocket(SOCKET s, LONG command, ULONG* argument)
{
    if (!argument) {
        errno = EFAULT;
        return SOCKET_ERROR;
    }
    // The ULONG is narrowed to int, the type ioctl takes here.
    int value = static_cast<int>(*argument);
    switch (command) {
    case FIONBIO:
        if (ioctl(s, FIONBIO, &value) != 0)
            return SOCKET_ERROR;
        return 0;
    case FIONREAD:
        if (ioctl(s, FIONREAD, &value) != 0)
            return SOCKET_ERROR;
        *argument = static_cast<ULONG>(value);
        return 0;
    default:
        errno = EINVAL;
        return SOCKET_ERROR;
    }
}
