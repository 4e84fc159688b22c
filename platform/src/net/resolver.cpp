// getaddrinfo, getnameinfo, gethostbyname and gethostname with the original's
// answers: the C library looks the names up; the results and the port rules
// are Winsock's.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "net/local_interfaces.h"
#include "win/winsock.h"

#undef getaddrinfo
#undef getnameinfo
#undef gethostbyname

namespace {

// Maps the EAI_ codes of getaddrinfo and getnameinfo to Winsock numbers: 0 stays 0 and any code
// not listed becomes WSANO_RECOVERY.
int FromAddrInfoError(int result)
{
    switch (result) {
    case 0:
        return 0;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_BADFLAGS:
        return WSAEINVAL;
    case EAI_FAIL:
        return WSANO_RECOVERY;
    case EAI_FAMILY:
        return WSAEAFNOSUPPORT;
    case EAI_MEMORY:
        return WSAENOBUFS;
    case EAI_NONAME:
    case EAI_ADDRFAMILY:
        return WSAHOST_NOT_FOUND;
    case EAI_NODATA:
        return WSANO_DATA;
    case EAI_SERVICE:
        return WSATYPE_NOT_FOUND;
    case EAI_SOCKTYPE:
        return WSAESOCKTNOSUPPORT;
    case EAI_OVERFLOW:
        return WSAEFAULT;
    case EAI_SYSTEM:
        // EAI_SYSTEM leaves the cause in errno; it is read here, before Report stores the result
        // into errno.
        return WSAErrorFromSystem(errno);
    default:
        return WSANO_RECOVERY;
    }
}

// A service the C library would read as a port number and Winsock does not:
// decimal digits past 65535 (the library takes them modulo 65536), or a
// number after blanks or a sign (a name for Winsock, and no service has one).
bool RefusedPort(const char* service)
{
    // No service, or an empty one, is no port and goes to the library unchanged.
    if (!service || !*service)
        return false;
    const std::string text(service);
    // All digits: leading zeros are skipped, and more than five digits after them, or a value
    // above 65535, is refused. "65536" is refused, "000080" reads as 80, "0" and "000" are port 0.
    // At most five digits reach stoul, so it cannot overflow.
    if (text.find_first_not_of("0123456789") == std::string::npos) {
        const size_t first = text.find_first_not_of('0');
        return first != std::string::npos && (text.size() - first > 5 || std::stoul(text.substr(first)) > 65535);
    }
    // Any other text is refused only for a leading blank or sign; other names go to the library as
    // service names.
    const char c = text[0];
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '+' || c == '-';
}

int Report(int error)
{
    // A success stores 0 as well, so the last error is cleared.
    WSASetLastError(error);
    return error;
}

// The IPv4 addresses of the interfaces that are up, loopback left out (its
// first address alone when there are no others).
std::vector<in_addr> InterfaceAddresses()
{
    // Loopback addresses are kept apart so that they stand in only when nothing else is up.
    std::vector<in_addr> own, loopback;
    std::vector<tessel::platform::detail::LocalAddress> addresses;
    tessel::platform::detail::ReadLocalAddresses(addresses);
    for (const auto& entry : addresses) {
        if (!entry.up || entry.family != AF_INET)
            continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(&entry.address)->sin_addr;
        (entry.loopback ? loopback : own).push_back(address);
    }
    if (own.empty() && !loopback.empty())
        own.push_back(loopback.front());
    return own;
}

// The calling thread's host entry and what it points into.
struct HostEntry {
    // The entry's pointers all point into the members of this same object.
    hostent entry{};
    std::string name;
    std::vector<in_addr> addresses;
    // Pointers into addresses, ended by a null, as h_addr_list needs.
    std::vector<char*> addressList;
    // An alias list that holds only its terminating null.
    char* aliases[1] = {nullptr};
};

hostent* Fill(const std::string& name, const std::vector<in_addr>& addresses)
{
    // Each thread has its own entry; what it returns stays valid until that thread calls Fill
    // again, which overwrites it.
    thread_local HostEntry host;
    host.name = name;
    host.addresses = addresses;
    // The pointers are taken only after addresses is assigned, since the assignment may move its
    // storage.
    host.addressList.clear();
    for (in_addr& address : host.addresses)
        host.addressList.push_back(reinterpret_cast<char*>(&address));
    host.addressList.push_back(nullptr);
    host.entry.h_name = host.name.data();
    host.entry.h_aliases = host.aliases;
    host.entry.h_addrtype = AF_INET;
    host.entry.h_length = sizeof(in_addr);
    host.entry.h_addr_list = host.addressList.data();
    return &host.entry;
}

}  // namespace

// *result is cleared first so that a failure never leaves an old list there; a refused port never
// reaches the library.
int WinsockGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (result)
        *result = nullptr;
    if (RefusedPort(service))
        return Report(WSATYPE_NOT_FOUND);
    return Report(FromAddrInfoError(getaddrinfo(node, service, hints, result)));
}

int WinsockGetNameInfo(const sockaddr* address, socklen_t addressLength, char* host, DWORD hostLength, char* service,
                       DWORD serviceLength, int flags)
{
    // getnameinfo's error is mapped the same way as getaddrinfo's; success clears the last error.
    return Report(
        FromAddrInfoError(getnameinfo(address, addressLength, host, hostLength, service, serviceLength, flags)));
}

int gethostname(char* name, int length)
{
    // A null buffer or a length of zero or less is WSAEFAULT, as is a name too long for the buffer
    // below.
    if (!name || length <= 0) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    if (::gethostname(name, static_cast<size_t>(length)) != 0) {
        WSASetLastError(errno == ENAMETOOLONG || errno == EINVAL ? WSAEFAULT : WSAErrorFromSystem(errno));
        return SOCKET_ERROR;
    }
    return 0;
}

hostent* WinsockGetHostByName(const char* name)
{
    // One byte is held back so that a truncated name still ends with a null.
    char own[256] = {};
    ::gethostname(own, sizeof own - 1);
    std::vector<in_addr> addresses;
    in_addr numeric{};
    // Null, empty or this host's own name (case ignored) is answered from the interfaces, with the
    // own name as h_name.
    if (!name || !*name || strcasecmp(name, own) == 0) {
        addresses = InterfaceAddresses();
        name = own;
    } else if (inet_pton(AF_INET, name, &numeric) == 1) {
        addresses.push_back(numeric);
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // IPv4 only, with one socket type so that each address comes back once rather than once
        // per type.
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        const int error = FromAddrInfoError(getaddrinfo(name, nullptr, &hints, &found));
        if (error != 0) {
            Report(error);
            return nullptr;
        }
        for (const addrinfo* item = found; item; item = item->ai_next)
            addresses.push_back(reinterpret_cast<const sockaddr_in*>(item->ai_addr)->sin_addr);
        freeaddrinfo(found);
    }
    // Example: no interface up and no loopback gives no address, so WSAHOST_NOT_FOUND.
    if (addresses.empty()) {
        Report(WSAHOST_NOT_FOUND);
        return nullptr;
    }
    // Fill copies the name, so own going out of scope does not matter.
    return Fill(name, addresses);
}
