#include "hfdll/NetSDK/SNetInterface.h"

#include <ifaddrs.h>
#include <net/if.h>

#include "hfdll/Common/SReport.h"
#include "hfdll/NetSDK/SEndpoint.h"

namespace HalvernFramework::NetSDK {

namespace {

// Frees the system's interface list on every way out.
class SIfAddrs {
public:
    SIfAddrs() : m_list(nullptr) {}
    ~SIfAddrs()
    {
        if (m_list)
            freeifaddrs(m_list);
    }
    SIfAddrs(const SIfAddrs&) = delete;
    SIfAddrs& operator=(const SIfAddrs&) = delete;
    bool load() { return getifaddrs(&m_list) == 0; }
    const ifaddrs* first() const { return m_list; }

private:
    ifaddrs* m_list;
};

SNetRes::E ListIPv4(std::vector<SNetInterface>& out)
{
    SIfAddrs list;
    if (!list.load())
        return SNetRes::UNKNOWN;
    for (const ifaddrs* item = list.first(); item; item = item->ifa_next) {
        if (!(item->ifa_flags & IFF_UP) || !item->ifa_addr || !item->ifa_netmask)
            continue;
        if (item->ifa_addr->sa_family != AF_INET || item->ifa_netmask->sa_family != AF_INET)
            continue;
        SEndpoint address;
        SEndpoint mask;
        if (SEndpoint::FromRaw(item->ifa_addr, sizeof(sockaddr_in), address) &&
            SEndpoint::FromRaw(item->ifa_netmask, sizeof(sockaddr_in), mask))
            out.push_back(SNetInterface(address.address(), mask.address()));
    }
    return SNetRes::SUCCESS;
}

SNetRes::E ListIPv6(std::vector<SNetInterface>& out)
{
    SIfAddrs list;
    if (!list.load())
        return SNetRes::UNKNOWN;
    for (const ifaddrs* item = list.first(); item; item = item->ifa_next) {
        if (!(item->ifa_flags & IFF_UP) || !item->ifa_addr || item->ifa_addr->sa_family != AF_INET6)
            continue;
        SEndpoint address;
        if (!SEndpoint::FromRaw(item->ifa_addr, sizeof(sockaddr_in6), address))
            continue;
        if (address.family() != SNet::IPv6) {
            Inner::Report(L"HF_NET_SDK", L"[ERROR] NET GetLocalInterfacesV6: bad family reported");
            continue;
        }
        out.push_back(SNetInterface(address.address(), SIPAddress()));
    }
    return SNetRes::SUCCESS;
}

}  // namespace

SNetRes::E SNetInterface::GetLocalInterfaces(std::vector<SNetInterface>& out)
{
    out.clear();
    const SNetRes::E result = ListIPv4(out);
    if (result != SNetRes::SUCCESS)
        return result;
    return ListIPv6(out);
}

SNetRes::E SNetInterface::GetLocalInterfaces(SNet::Family family, std::vector<SNetInterface>& out)
{
    out.clear();
    return family == SNet::IPv6 ? ListIPv6(out) : ListIPv4(out);
}

}  // namespace HalvernFramework::NetSDK
