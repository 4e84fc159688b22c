/*
 * Lists the local network interfaces on Windows. IPv4 comes from the socket interface-list ioctl,
 * and IPv6 from GetAdaptersAddresses, loaded from the IP helper at run time. Both append to the
 * caller's vector and keep only interfaces that are up; the combined form runs IPv4 first and then
 * IPv6.
 */
#include "scout/framework/Cmn/NetSDK/SNetInterface.h"

#include <vector>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/NetSDK/SDatagramSocket.h"
#include "win/error.h"
#include "win/iphlpapi.h"
#include "win/module.h"
#include "win/wsioctl.h"

namespace HalvernFramework::NetSDK {

namespace {

typedef ULONG (*GetAdaptersAddressesFunction)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);

// Unloads the IP helper on every way out.
class SLibrary : private SNoncopyable {
public:
    // LoadLibraryA returns null on failure; get then returns null and the destructor frees
    // nothing.
    explicit SLibrary(const char* name) : m_module(LoadLibraryA(name)) {}
    ~SLibrary()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module;
};

}  // namespace

SNetRes::E SNetInterface::GetLocalInterfaces(std::vector<SNetInterface>& interfaces)
{
    interfaces.clear();
    const SNetRes::E result = GetLocalInterfacesV4(interfaces);
    if (result != SNetRes::SUCCESS)
        return result;
    // Each family fails before appending anything, so a failing IPv6 step returns UNKNOWN with the
    // IPv4 entries still in the list.
    return GetLocalInterfacesV6(interfaces);
}

SNetRes::E SNetInterface::GetLocalInterfaces(SNet::Family family, std::vector<SNetInterface>& interfaces)
{
    interfaces.clear();
    // Any family other than IPv4 is treated as IPv6.
    return family == SNet::IPv4 ? GetLocalInterfacesV4(interfaces) : GetLocalInterfacesV6(interfaces);
}

SNetRes::E GetLocalInterfacesV4(std::vector<SNetInterface>& interfaces)
{
    SDatagramSocket socket;
    if (socket.open(SNet::IPv4) != SNetRes::SUCCESS)
        return SNetRes::UNKNOWN;

    // WSAEFAULT means the buffer was too small, so it doubles to 2, 4, 8 records and so on until
    // the call succeeds; any other error ends with UNKNOWN.
    std::vector<INTERFACE_INFO> records(1);
    DWORD bytes = 0;
    while (WSAIoctl(socket.handle(), SIO_GET_INTERFACE_LIST, nullptr, 0, records.data(),
                    static_cast<DWORD>(records.size() * sizeof(INTERFACE_INFO)), &bytes, nullptr,
                    nullptr) == SOCKET_ERROR) {
        if (WSAGetLastError() != WSAEFAULT)
            return SNetRes::UNKNOWN;
        records.resize(records.size() * 2);
    }

    // bytes is what the call filled, so only that many records are read.
    const size_t count = bytes / sizeof(INTERFACE_INFO);
    for (size_t i = 0; i < count; ++i) {
        const INTERFACE_INFO& record = records[i];
        if (!(record.iiFlags & IFF_UP))
            continue;
        SEndpoint address;
        SEndpoint mask;
        // A record whose address or mask cannot be converted is skipped, and the walk goes on.
        if (!SEndpoint::FromRaw(&record.iiAddress.Address, sizeof(sockaddr_in), address) ||
            !SEndpoint::FromRaw(&record.iiNetmask.Address, sizeof(sockaddr_in), mask))
            continue;
        // IPv4 entries carry index 0; IPv6 entries carry the adapter's IPv6 index.
        interfaces.push_back(SNetInterface(address.address(), mask.address(), 0));
    }
    return SNetRes::SUCCESS;
}

SNetRes::E GetLocalInterfacesV6(std::vector<SNetInterface>& interfaces)
{
    SLibrary library("iphlpapi.dll");
    if (!library.get()) {
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_ERROR, L"[ERROR] NET GetLocalInterfacesV6: unable to load iphlpapi.dll");
        return SNetRes::UNKNOWN;
    }
    auto getAdaptersAddresses =
        reinterpret_cast<GetAdaptersAddressesFunction>(GetProcAddress(library.get(), "GetAdaptersAddresses"));
    if (!getAdaptersAddresses) {
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_ERROR,
               L"[ERROR] NET GetLocalInterfacesV6: GetAdaptersAddresses not found in iphlpapi.dll");
        return SNetRes::UNKNOWN;
    }

    // Doubled before every call, so the first call has 1440 bytes.
    std::vector<unsigned char> buffer(720);
    ULONG result;
    do {
        // The loop ignores the size the call reports and keeps doubling, to 1440, 2880, 5760 bytes
        // and so on, while the buffer is too small.
        buffer.resize(buffer.size() * 2);
        ULONG size = static_cast<ULONG>(buffer.size());
        result =
            getAdaptersAddresses(AF_INET6, 0, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    } while (result == ERROR_BUFFER_OVERFLOW);
    if (result == ERROR_NO_DATA)
        return SNetRes::SUCCESS;  // no IPv6 adapter: an empty list
    if (result != 0) {
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_TRACE,
               L"[ERROR] NET GetLocalInterfacesV6: GetAdaptersAddresses failed with %d", static_cast<int>(result));
        return SNetRes::UNKNOWN;
    }

    // The adapters form a linked list inside the buffer, so the buffer must outlive the walk.
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        // Adapters that are not up, or that have no unicast address, add nothing.
        if (!adapter->FirstUnicastAddress || adapter->OperStatus != IfOperStatusUp)
            continue;
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast;
             unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            // Only IPv6 addresses are kept; an entry with no address or with another family is
            // passed over.
            if (!address || address->sa_family != AF_INET6)
                continue;
            SIPAddress ip;
            SIPAddress::FromRaw(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr, 16, ip);
            interfaces.push_back(SNetInterface(ip, SIPAddress(SNet::IPv6), adapter->Ipv6IfIndex));
        }
    }
    return SNetRes::SUCCESS;
}

}  // namespace HalvernFramework::NetSDK
