// Printers on the network found with SNMP: a GET to the IPv4 limited
// broadcast, to the IPv6 all-nodes address, or to one address; each
// answering agent of the wanted kind becomes a network device description.
#pragma once

#include <vector>

#include "hfdll/DiscoverySDK/DiscoveryFunctors.h"
#include "hfdll/DiscoverySDK/SWhatDiscover.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::SNMPSDK {
class SSNMPHost;
}

namespace HalvernFramework::DiscoverySDK {

class HFDLL_API SNetDiscovery {
public:
    typedef Inner::THFString<wchar_t> String;

    enum Protocol {
        PROTOCOL_IPV4 = 0,  // IPv4 broadcast only
        PROTOCOL_IPV6 = 1,  // IPv6 multicast only
        PROTOCOL_BOTH = 2,  // both, IPv4 first
    };

    SNetDiscovery();
    SNetDiscovery(unsigned long what, Protocol protocol);
    explicit SNetDiscovery(const SWhatDiscover& what);
    SNetDiscovery(const SWhatDiscover& what, Protocol protocol);
    explicit SNetDiscovery(const wchar_t* community);
    SNetDiscovery(const wchar_t* community, Protocol protocol);
    SNetDiscovery(unsigned long what, const wchar_t* community);
    SNetDiscovery(unsigned long what, const wchar_t* community, Protocol protocol);
    SNetDiscovery(const SWhatDiscover& what, const wchar_t* community);
    SNetDiscovery(const SWhatDiscover& what, const wchar_t* community, Protocol protocol);
    ~SNetDiscovery();

    void setCommunity(const wchar_t* community);
    void setCommunity(const String& community);
    const String& getCommunity() const { return m_community; }
    void setProtocol(Protocol protocol) { m_protocol = protocol; }
    Protocol getProtocol() const { return m_protocol; }
    // Time-outs in milliseconds; every request of discovery uses the
    // asynchronous one, the synchronous one is only kept.
    void setAsyncRequestTimeout(unsigned long timeout) { m_asyncTimeout = timeout; }
    void setSyncRequestTimeout(unsigned long timeout) { m_syncTimeout = timeout; }

    // mask: the information mask of SDiscoveryHost (OIDs asked, fields filled).
    void getDevices(std::vector<Common::Net::SNetDeviceInfo>& out, bool matchByAddressOnly, unsigned long mask);
    bool findDevice(Common::Net::SNetDeviceInfo& etalon, unsigned long mask);
    bool findDevice(ISNetSearchFunctor& f, unsigned long mask);
    void forEachDevice(ISNetForEachFunctor& f, bool matchByAddressOnly, unsigned long mask);
    bool findDeviceByIP(const wchar_t* ip, Common::Net::SNetDeviceInfo& out, unsigned long mask);

private:
    class SStep;
    // The common body of the searches; false when nothing could be gathered.
    bool search(bool matchByAddressOnly, unsigned long mask, SStep& step);
    static void fixAddresses(SNMPSDK::SSNMPHost& answer);
    static bool isInfoEqual2Etalon(const Common::Net::SNetDeviceInfo& etalon,
                                   const Common::Net::SNetDeviceInfo& candidate);

    unsigned long m_what;
    String m_community;
    Protocol m_protocol;
    unsigned long m_syncTimeout;
    unsigned long m_asyncTimeout;
};

}  // namespace HalvernFramework::DiscoverySDK
