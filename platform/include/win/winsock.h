// The Winsock 2 face of the layer. Sockets are the POSIX ones: socket,
// connect, send, recv and the rest keep their own names and arguments. What
// the Winsock interface adds or means differently is here: start-up and
// clean-up, closesocket and ioctlsocket, the SOCKET type and its two marker
// values, the error numbering (WSAGetLastError reports the Winsock number of
// the calling thread's last socket failure), select over Winsock's counted
// fd_set, WSAPoll, getaddrinfo and getnameinfo with Winsock's results,
// gethostbyname and gethostname.
#pragma once

#include <arpa/inet.h>  // inet_pton, inet_ntop
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>        // pollfd and its flags, the layout of WSAPOLLFD
#include <sys/ioctl.h>   // FIONBIO, FIONREAD
#include <sys/select.h>  // the C library's fd_set, which the Winsock one below replaces
#include <sys/socket.h>
#include <sys/types.h>

#include "win/types.h"

typedef int SOCKET;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

#ifndef MAKEWORD
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | ((WORD)((BYTE)(high))) << 8))
#endif

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAENOTEMPTY 10066
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAEDISCON 10101
#define WSATYPE_NOT_FOUND 10109
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// Always succeeds: the sockets need no start. The version asked for is
// reported back when it is 2.2 or older.
PLATFORM_API int WSAStartup(WORD versionRequested, LPWSADATA data);
PLATFORM_API int WSACleanup();

// The Winsock number of the thread's last socket failure (errno mapped;
// a number without a Winsock equivalent is passed on as it is).
PLATFORM_API int WSAGetLastError();
PLATFORM_API void WSASetLastError(int error);

// The Winsock number of the pending error that getsockopt(SO_ERROR) reads.
// 0 stays 0.
PLATFORM_API int WSAErrorFromSystem(int error);

PLATFORM_API int closesocket(SOCKET s);

// FIONBIO (non-zero argument: non-blocking) and FIONREAD (bytes waiting).
PLATFORM_API int ioctlsocket(SOCKET s, LONG command, ULONG* argument);

// FD_SETSIZE bounds how many sockets a set holds, not their numbers: a set is
// a count and an array of sockets, as on the original, so a socket numbered
// above the C library's limit of 1024 fits as well as any other.
#undef FD_SETSIZE
#define FD_SETSIZE 64

struct WinsockFdSet {
    unsigned int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};

// From here on, fd_set is the Winsock set. Headers of outside libraries that
// use the C library's fd_set in their structures (net-snmp) are included
// before this one.
#define fd_set WinsockFdSet

#undef FD_ZERO
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#define FD_ZERO(set) ((set)->fd_count = 0)
#define FD_SET(s, set) WinsockFdSetAdd((s), (set))
#define FD_CLR(s, set) WinsockFdSetRemove((s), (set))
#define FD_ISSET(s, set) WinsockFdIsSet((s), (set))

// Adds a socket once; a full set takes no more.
inline void WinsockFdSetAdd(SOCKET s, WinsockFdSet* set)
{
    for (unsigned int i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s)
            return;
    if (set->fd_count < FD_SETSIZE)
        set->fd_array[set->fd_count++] = s;
}

inline void WinsockFdSetRemove(SOCKET s, WinsockFdSet* set)
{
    for (unsigned int i = 0; i < set->fd_count; ++i) {
        if (set->fd_array[i] == s) {
            for (unsigned int j = i + 1; j < set->fd_count; ++j)
                set->fd_array[j - 1] = set->fd_array[j];
            --set->fd_count;
            return;
        }
    }
}

inline int WinsockFdIsSet(SOCKET s, const WinsockFdSet* set)
{
    for (unsigned int i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s)
            return 1;
    return 0;
}

// Waits until a socket of the sets is ready and leaves only the ready ones in
// them; returns how many entries remain in all three, 0 after the time-out
// (null: no time-out), or SOCKET_ERROR. The first argument is ignored, as on
// the original. Readable: data, a connection to accept, or the end or failure
// of the connection (recv then tells which). Writable: send would not block,
// or a connection failure when the socket is not in exceptfds as well, so a
// wait for sending ends at a failed connection. Exception: a failed
// connection attempt, or urgent data. WSAEINVAL when all sets are empty,
// WSAENOTSOCK for an entry that is no open descriptor. The time-out runs on
// the layer's clock (win/clock.h), as every wait of the layer does.
PLATFORM_API int WinsockSelect(int ignored, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                               const timeval* timeout);
#define select(nfds, readfds, writefds, exceptfds, timeout) WinsockSelect(nfds, readfds, writefds, exceptfds, timeout)

// Waits until one of the sockets is ready as its events ask, at most timeout
// milliseconds (negative: no limit, 0: just a look), and fills each entry's
// revents; returns how many entries have events, 0 after the time-out, or
// SOCKET_ERROR. There is no limit on the number of sockets. The time-out runs
// on the layer's clock, as select's does.
typedef pollfd WSAPOLLFD;
typedef WSAPOLLFD* LPWSAPOLLFD;
PLATFORM_API int WSAPoll(LPWSAPOLLFD fds, ULONG count, INT timeout);

// getaddrinfo and getnameinfo as the original answers them: 0 or the Winsock
// number of the failure (which WSAGetLastError also reports), never an EAI_
// value. A service of decimal digits is a port number from 0 to 65535 (a
// larger one is WSATYPE_NOT_FOUND, where the C library would take it modulo
// 65536); any other service is a name, so " 80", "+80" and "-1" are
// WSATYPE_NOT_FOUND too. The list is freed with freeaddrinfo.
PLATFORM_API int WinsockGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
PLATFORM_API int WinsockGetNameInfo(const sockaddr* address, socklen_t addressLength, char* host, DWORD hostLength,
                                    char* service, DWORD serviceLength, int flags);
#define getaddrinfo(node, service, hints, result) WinsockGetAddrInfo(node, service, hints, result)
#define getnameinfo(address, addressLength, host, hostLength, service, serviceLength, flags)                           \
    WinsockGetNameInfo(address, addressLength, host, hostLength, service, serviceLength, flags)

// The machine's name. SOCKET_ERROR with WSAEFAULT when it does not fit.
PLATFORM_API int gethostname(char* name, int length);

// The IPv4 addresses of a host as Winsock answers them, in a host entry of the
// calling thread that the thread's next call replaces. The machine's own name
// (as gethostname gives it, any case) and an empty name give the addresses of
// the machine's network interfaces that are up, loopback left out (127.0.0.1
// alone when there are no others), in the order of the interface list, as the
// original answers for its own name; a dotted IPv4 address gives itself
// without a look-up; any other name is looked up. Null with WSAHOST_NOT_FOUND
// (or the look-up's own Winsock error) when there is no IPv4 address.
PLATFORM_API hostent* WinsockGetHostByName(const char* name);
#define gethostbyname(name) WinsockGetHostByName(name)
