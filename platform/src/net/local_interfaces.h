// The computer's interface addresses as the system lists them, for the
// Winsock interface list and the IP helper's adapter list.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

namespace tessel::platform::detail {

struct LocalAddress {
    std::string interfaceName;
    unsigned interfaceIndex = 0;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool broadcast = false;
    bool pointToPoint = false;
    bool multicast = false;
    int family = AF_UNSPEC;  // AF_INET or AF_INET6
    sockaddr_storage address = {};
    sockaddr_storage netmask = {};
    sockaddr_storage broadcastAddress = {};  // AF_UNSPEC when there is none
};

// False (errno set) when the system cannot list its interfaces.
bool ReadLocalAddresses(std::vector<LocalAddress>& addresses);

}  // namespace tessel::platform::detail
