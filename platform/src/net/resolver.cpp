// getaddrinfo, getnameinfo and gethostname with the original's answers: the
// C library looks the names up; the results and the port rules are Winsock's.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "win/winsock.h"

#undef getaddrinfo
#undef getnameinfo

namespace {

int FromAddrInfoError(int result)
{
    switch (result) {
    case 0: return 0;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_BADFLAGS: return WSAEINVAL;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_MEMORY: return WSAENOBUFS;
    case EAI_NONAME:
    case EAI_ADDRFAMILY: return WSAHOST_NOT_FOUND;
    case EAI_NODATA: return WSANO_DATA;
    case EAI_SERVICE: return WSATYPE_NOT_FOUND;
    case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT;
    case EAI_OVERFLOW: return WSAEFAULT;
    case EAI_SYSTEM: return WSAErrorFromSystem(errno);
    default: return WSANO_RECOVERY;
    }
}

// A service the C library would read as a port number and Winsock does not:
// decimal digits past 65535 (the library takes them modulo 65536), or a
// number after blanks or a sign (a name for Winsock, and no service has one).
bool RefusedPort(const char* service)
{
    if (!service || !*service)
        return false;
    const std::string text(service);
    if (text.find_first_not_of("0123456789") == std::string::npos) {
        const size_t first = text.find_first_not_of('0');
        return first != std::string::npos && (text.size() - first > 5 || std::stoul(text.substr(first)) > 65535);
    }
    const char c = text[0];
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '+' || c == '-';
}

int Report(int error)
{
    WSASetLastError(error);
    return error;
}

}  // namespace

int WinsockGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (result)
        *result = nullptr;
    if (RefusedPort(service))
        return Report(WSATYPE_NOT_FOUND);
    return Report(FromAddrInfoError(getaddrinfo(node, service, hints, result)));
}

int WinsockGetNameInfo(const sockaddr* address, socklen_t addressLength, char* host, DWORD hostLength,
                       char* service, DWORD serviceLength, int flags)
{
    return Report(FromAddrInfoError(getnameinfo(address, addressLength, host, hostLength, service, serviceLength, flags)));
}

int gethostname(char* name, int length)
{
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
