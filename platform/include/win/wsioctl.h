// WSAIoctl and the IPv4 interface list it answers (SIO_GET_INTERFACE_LIST).
// The interface flags carry the original's values, which differ from the
// system's own IFF_ flags: do not include <net/if.h> beside this header.
#pragma once

#include "win/winsock.h"

#define IFF_UP 0x00000001
#define IFF_BROADCAST 0x00000002
#define IFF_LOOPBACK 0x00000004
#define IFF_POINTTOPOINT 0x00000008
#define IFF_MULTICAST 0x00000010

#define SIO_GET_INTERFACE_LIST 0x4004747Fu

typedef union sockaddr_gen {
    struct sockaddr Address;
    struct sockaddr_in AddressIn;
    struct sockaddr_in6 AddressIn6;
} sockaddr_gen;

typedef struct _INTERFACE_INFO {
    ULONG iiFlags;
    sockaddr_gen iiAddress;
    sockaddr_gen iiBroadcastAddress;
    sockaddr_gen iiNetmask;
} INTERFACE_INFO, *LPINTERFACE_INFO;

// Only SIO_GET_INTERFACE_LIST on an IPv4 socket, without overlapped I/O (the
// last two arguments must be null). The interfaces' IPv4 addresses, one record
// each; a too small output fails with WSAEFAULT and *bytesReturned set to the
// size needed. Other control codes fail with WSAEINVAL.
PLATFORM_API int WSAIoctl(SOCKET s, DWORD controlCode, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer, DWORD outSize,
                          LPDWORD bytesReturned, LPVOID overlapped, LPVOID completionRoutine);
