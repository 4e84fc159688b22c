/*
 * Reads the system's interface list with getifaddrs and turns each IPv4 or IPv6 entry into a
 * LocalAddress, copying its flags, address, netmask and, for broadcast interfaces, broadcast
 * address. Entries of other families or without an address are skipped.
 */
#include "net/local_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstring>

namespace tessel::platform::detail {

namespace {

// Copies nothing when the address is missing or of another family, leaving the destination as it
// was.
void Copy(const sockaddr* from, int family, sockaddr_storage& to)
{
    if (!from || from->sa_family != family)
        return;
    std::memcpy(&to, from, family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
}

}  // namespace

bool ReadLocalAddresses(std::vector<LocalAddress>& addresses)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        if (!item->ifa_addr || (item->ifa_addr->sa_family != AF_INET && item->ifa_addr->sa_family != AF_INET6))
            continue;
        LocalAddress entry;
        entry.interfaceName = item->ifa_name ? item->ifa_name : "";
        // if_nametoindex gives 0 when the name has no index.
        entry.interfaceIndex = if_nametoindex(entry.interfaceName.c_str());
        entry.up = item->ifa_flags & IFF_UP;
        entry.running = item->ifa_flags & IFF_RUNNING;
        entry.loopback = item->ifa_flags & IFF_LOOPBACK;
        entry.broadcast = item->ifa_flags & IFF_BROADCAST;
        entry.pointToPoint = item->ifa_flags & IFF_POINTOPOINT;
        entry.multicast = item->ifa_flags & IFF_MULTICAST;
        entry.family = item->ifa_addr->sa_family;
        Copy(item->ifa_addr, entry.family, entry.address);
        Copy(item->ifa_netmask, entry.family, entry.netmask);
        if (entry.broadcast)
            Copy(item->ifa_broadaddr, entry.family, entry.broadcastAddress);
        addresses.push_back(entry);
    }
    freeifaddrs(list);
    return true;
}

}  // namespace tessel::platform::detail
