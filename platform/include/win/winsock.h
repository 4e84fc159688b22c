// The Winsock 2 face of the layer. Sockets are the POSIX ones: socket,
// connect, send, recv, select and the rest keep their own names and
// arguments. What the Winsock interface adds is here: start-up and clean-up,
// closesocket and ioctlsocket, the SOCKET type and its two marker values, and
// the error numbering (WSAGetLastError reports the Winsock number of the
// calling thread's last socket failure).
#pragma once

#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>  // FIONBIO, FIONREAD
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

// Where the system reports a failure by number rather than through errno,
// its Winsock number: a getaddrinfo / getnameinfo result, and the pending
// error that getsockopt(SO_ERROR) reads. 0 stays 0.
PLATFORM_API int WSAAddrInfoError(int result);
PLATFORM_API int WSAErrorFromSystem(int error);

PLATFORM_API int closesocket(SOCKET s);

// FIONBIO (non-zero argument: non-blocking) and FIONREAD (bytes waiting).
PLATFORM_API int ioctlsocket(SOCKET s, LONG command, ULONG* argument);
