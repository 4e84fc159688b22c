/*
 * Answers WSAIoctl only for SIO_GET_INTERFACE_LIST on an IPv4 socket, without overlapped I/O. It
 * reads the local addresses, turns each IPv4 entry, up or not, into an INTERFACE_INFO record and
 * copies the array into the caller's buffer. Every failure goes through Fail, which sets the last
 * error and returns SOCKET_ERROR.
 */
#include "win/wsioctl.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "net/local_interfaces.h"

using tessel::platform::detail::LocalAddress;

namespace {

int Fail(int winsockError)
{
    WSASetLastError(winsockError);
    return SOCKET_ERROR;
}

INTERFACE_INFO Record(const LocalAddress& entry)
{
    INTERFACE_INFO record;
    // Zeroed first, so that without an IPv4 broadcast address that field stays all zero.
    std::memset(&record, 0, sizeof(record));
    record.iiFlags = (entry.up ? IFF_UP : 0) | (entry.broadcast ? IFF_BROADCAST : 0) |
                     (entry.loopback ? IFF_LOOPBACK : 0) | (entry.pointToPoint ? IFF_POINTTOPOINT : 0) |
                     (entry.multicast ? IFF_MULTICAST : 0);
    // Only a sockaddr_in's size is copied into each address field.
    std::memcpy(&record.iiAddress, &entry.address, sizeof(sockaddr_in));
    std::memcpy(&record.iiNetmask, &entry.netmask, sizeof(sockaddr_in));
    if (entry.broadcastAddress.ss_family == AF_INET)
        std::memcpy(&record.iiBroadcastAddress, &entry.broadcastAddress, sizeof(sockaddr_in));
    return record;
}

}  // namespace

int WSAIoctl(SOCKET s, DWORD controlCode, LPVOID, DWORD, LPVOID outBuffer, DWORD outSize, LPDWORD bytesReturned,
             LPVOID overlapped, LPVOID completionRoutine)
{
    if (controlCode != SIO_GET_INTERFACE_LIST || overlapped || completionRoutine)
        return Fail(WSAEINVAL);
    int domain = 0;
    socklen_t length = sizeof(domain);
    // A failing getsockopt leaves its cause in errno, which WSAGetLastError translates.
    if (getsockopt(s, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0)
        return Fail(WSAGetLastError());
    if (domain != AF_INET)
        return Fail(WSAEOPNOTSUPP);

    std::vector<LocalAddress> addresses;
    if (!tessel::platform::detail::ReadLocalAddresses(addresses))
        return Fail(WSAENETDOWN);
    std::vector<INTERFACE_INFO> records;
    for (const LocalAddress& entry : addresses)
        if (entry.family == AF_INET)
            records.push_back(Record(entry));

    // Example: three IPv4 entries need 3 * sizeof(INTERFACE_INFO) bytes.
    const DWORD needed = static_cast<DWORD>(records.size() * sizeof(INTERFACE_INFO));
    // The size is given back even when the buffer is too small, so the caller can retry with a
    // larger one.
    if (bytesReturned)
        *bytesReturned = needed;
    // A null buffer is refused even when no bytes are needed.
    if (!outBuffer || outSize < needed)
        return Fail(WSAEFAULT);
    if (needed)
        std::memcpy(outBuffer, records.data(), needed);
    return 0;
}
