/*
 * Lists the machine's local addresses. IPv4 interfaces come from a socket ioctl on a temporary
 * datagram socket, and IPv6 addresses come from the adapter address table; each is converted
 * through SEndpoint into an SIPAddress. Both listers append to the caller's vector and retry with
 * a larger buffer when the system reports it too small.
 */
#include "hfdll/NetSDK/SNetInterface.h"

#include <vector>

#include "hfdll/Common/SReport.h"
#include "hfdll/NetSDK/SEndpoint.h"
#include "win/error.h"
#include "win/iphlpapi.h"
#include "win/wsioctl.h"

namespace HalvernFramework::NetSDK {

namespace {

// Closes the socket the interface list is asked on, on every way out.
class SQuerySocket {
public:
    SQuerySocket() : m_handle(socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~SQuerySocket()
    {
        if (m_handle != INVALID_SOCKET)
            closesocket(m_handle);
    }
    SQuerySocket(const SQuerySocket&) = delete;
    SQuerySocket& operator=(const SQuerySocket&) = delete;
    SOCKET handle() const { return m_handle; }

private:
    SOCKET m_handle;
};

SNetRes::E ListIPv4(std::vector<SNetInterface>& out)
{
    SQuerySocket query;
    if (query.handle() == INVALID_SOCKET)
        return SNetRes::UNKNOWN;
    // Starts with room for 8 records and doubles on each WSAEFAULT (8, 16, 32 and so on); any
    // other error gives UNKNOWN with nothing appended.
    std::vector<INTERFACE_INFO> records(8);
    DWORD bytes = 0;
    while (WSAIoctl(query.handle(), SIO_GET_INTERFACE_LIST, nullptr, 0, records.data(),
                    static_cast<DWORD>(records.size() * sizeof(INTERFACE_INFO)), &bytes, nullptr,
                    nullptr) == SOCKET_ERROR) {
        if (WSAGetLastError() != WSAEFAULT)
            return SNetRes::UNKNOWN;
        records.resize(records.size() * 2);
    }
    // bytes is what the ioctl filled, so only that many records are read, not the whole buffer.
    const size_t count = bytes / sizeof(INTERFACE_INFO);
    for (size_t i = 0; i < count; ++i) {
        const INTERFACE_INFO& record = records[i];
        if (!(record.iiFlags & IFF_UP))
            continue;
        SEndpoint address;
        SEndpoint mask;
        // An interface is kept only when both its address and its mask convert.
        if (SEndpoint::FromRaw(&record.iiAddress.Address, sizeof(sockaddr_in), address) &&
            SEndpoint::FromRaw(&record.iiNetmask.Address, sizeof(sockaddr_in), mask))
            out.push_back(SNetInterface(address.address(), mask.address()));
    }
    return SNetRes::SUCCESS;
}

SNetRes::E ListIPv6(std::vector<SNetInterface>& out)
{
    std::vector<unsigned char> buffer(4096);
    ULONG result;
    for (;;) {
        ULONG size = static_cast<ULONG>(buffer.size());
        result =
            GetAdaptersAddresses(AF_INET6, 0, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
        if (result != ERROR_BUFFER_OVERFLOW)
            break;
        // Grows to the size the call asked for, or doubles when that is not larger, so the loop
        // never retries with the same size.
        buffer.resize(size > buffer.size() ? size : buffer.size() * 2);
    }
    if (result == ERROR_NO_DATA)
        return SNetRes::SUCCESS;  // no IPv6 address anywhere: an empty list
    if (result != ERROR_SUCCESS)
        return SNetRes::UNKNOWN;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp)
            continue;
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast;
             unicast = unicast->Next) {
            const sockaddr* raw = unicast->Address.lpSockaddr;
            if (!raw || raw->sa_family != AF_INET6)
                continue;
            SEndpoint address;
            if (!SEndpoint::FromRaw(raw, sizeof(sockaddr_in6), address))
                continue;
            // The family is checked again after conversion; a mismatch is reported and skipped, so
            // only IPv6 entries are kept.
            if (address.family() != SNet::IPv6) {
                Inner::Report(L"HF_NET_SDK", L"[ERROR] NET GetLocalInterfacesV6: bad family reported");
                continue;
            }
            // IPv6 entries carry a default-constructed address as their mask.
            out.push_back(SNetInterface(address.address(), SIPAddress()));
        }
    }
    return SNetRes::SUCCESS;
}

}  // namespace

SNetRes::E SNetInterface::GetLocalInterfaces(std::vector<SNetInterface>& out)
{
    // out is emptied first, and ListIPv4 appends only after its ioctl has succeeded, so an IPv4
    // failure leaves out empty.
    out.clear();
    const SNetRes::E result = ListIPv4(out);
    if (result != SNetRes::SUCCESS)
        return result;
    return ListIPv6(out);
}

SNetRes::E SNetInterface::GetLocalInterfaces(SNet::Family family, std::vector<SNetInterface>& out)
{
    out.clear();
    // Any family value other than IPv6 lists IPv4.
    return family == SNet::IPv6 ? ListIPv6(out) : ListIPv4(out);
}

}  // namespace HalvernFramework::NetSDK
