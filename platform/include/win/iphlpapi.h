// The IP helper's adapter list. Callers reach GetAdaptersAddresses as on the
// original: LoadLibrary("iphlpapi.dll") and GetProcAddress, which find it in
// the layer itself.
#pragma once

#include "win/winsock.h"

typedef enum {
    IfOperStatusUp = 1,
    IfOperStatusDown = 2,
} IF_OPER_STATUS;

typedef struct _SOCKET_ADDRESS {
    struct sockaddr* lpSockaddr;
    INT iSockaddrLength;
} SOCKET_ADDRESS, *PSOCKET_ADDRESS;

typedef struct _IP_ADAPTER_UNICAST_ADDRESS {
    ULONG Length;
    DWORD Flags;
    struct _IP_ADAPTER_UNICAST_ADDRESS* Next;
    SOCKET_ADDRESS Address;
    BYTE OnLinkPrefixLength;
} IP_ADAPTER_UNICAST_ADDRESS, *PIP_ADAPTER_UNICAST_ADDRESS;

typedef struct _IP_ADAPTER_ADDRESSES {
    ULONG Length;
    DWORD IfIndex;
    struct _IP_ADAPTER_ADDRESSES* Next;
    CHAR* AdapterName;
    PIP_ADAPTER_UNICAST_ADDRESS FirstUnicastAddress;
    DWORD Flags;
    IF_OPER_STATUS OperStatus;
    DWORD Ipv6IfIndex;
} IP_ADAPTER_ADDRESSES, *PIP_ADAPTER_ADDRESSES;

// Adapters of the family (AF_UNSPEC, AF_INET or AF_INET6) that hold at least
// one address of it, each with those addresses. Flags are accepted and
// ignored. A too small buffer gives ERROR_BUFFER_OVERFLOW with *size set to
// the size needed; no adapter gives ERROR_NO_DATA.
extern "C" PLATFORM_API ULONG GetAdaptersAddresses(ULONG family, ULONG flags, PVOID reserved,
                                                   PIP_ADAPTER_ADDRESSES addresses, PULONG size);
