// The framework's SNMP client: reads a list of OIDs from one agent, or from
// every agent that answers a broadcast, over the chosen local interfaces.
// Each object holds a reference on net-snmp for its life (see SSNMPApp).
#pragma once

#include <map>
#include <vector>

#include "hfdll/HFDLLExport.h"
#include "hfdll/SNMPSDK/SSNMPHost.h"
#include "hfdll/SNMPSDK/SSNMPOidDesc.h"
#include "hfdll/SNMPSDK/SSNMPOidValue.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::SNMPSDK {

class HFDLL_API SSNMP {
public:
    enum InterfaceUsing {
        ALL_INTERFACES = 0,     // the default route, then every local interface
        LOCAL_IP_ADDRESS = 1,   // the configured local address (else as DEFAULT_INTERFACE)
        DEFAULT_INTERFACE = 2,  // the default route only
    };
    enum RequestType {
        GET = 0,
        GETNEXT = 1,
    };
    typedef std::map<Inner::THFString<wchar_t>, SSNMPOidValue> OidValueMap;

    SSNMP();
    explicit SSNMP(InterfaceUsing interfaceUsing);
    explicit SSNMP(const Inner::THFString<wchar_t>& community);
    SSNMP(const Inner::THFString<wchar_t>& community, InterfaceUsing interfaceUsing);
    SSNMP(const Inner::THFString<wchar_t>& localIpAddress, const Inner::THFString<wchar_t>& community);
    SSNMP(InterfaceUsing interfaceUsing, const Inner::THFString<wchar_t>& localIpAddress);
    SSNMP(InterfaceUsing interfaceUsing, const Inner::THFString<wchar_t>& localIpAddress,
          const Inner::THFString<wchar_t>& community);
    virtual ~SSNMP();
    SSNMP(const SSNMP&) = delete;
    SSNMP& operator=(const SSNMP&) = delete;

    static bool Initialize();
    static bool Deinitialize();
    static bool IsInitialized();

    InterfaceUsing getInterfaceUsing() const { return m_interfaceUsing; }
    void setInterfaceUsing(InterfaceUsing interfaceUsing) { m_interfaceUsing = interfaceUsing; }
    const Inner::THFString<wchar_t>& getLocalIpAddress() const { return m_localIpAddress; }
    void setLocalIpAddress(const Inner::THFString<wchar_t>& address) { m_localIpAddress = address; }

    // True when an agent answered and out holds its values (the last answer
    // when several interfaces got one). Timeouts in milliseconds.
    bool requestSync(const wchar_t* host, RequestType type, const std::vector<SSNMPOidDesc>& descs, OidValueMap& out,
                     unsigned long timeout);
    bool requestSync(const wchar_t* host, const std::vector<SSNMPOidDesc>& descs, OidValueMap& out,
                     unsigned long timeout);

    // True when a send succeeded and at least one answer reached functor.
    // timeout bounds the silence between answers.
    bool requestAsync(bool broadcast, const wchar_t* host, RequestType type, const std::vector<SSNMPOidDesc>& descs,
                      ISSNMPFunctor& functor, unsigned long timeout);
    bool requestAsync(bool broadcast, const wchar_t* host, const std::vector<SSNMPOidDesc>& descs,
                      ISSNMPFunctor& functor, unsigned long timeout);
    // Gathers the answering agents into hosts (merged into what it holds).
    bool requestAsync(bool broadcast, const wchar_t* host, RequestType type, const std::vector<SSNMPOidDesc>& descs,
                      std::vector<SSNMPHost>& hosts, bool matchByAddressOnly, unsigned long timeout);
    bool requestAsync(bool broadcast, const wchar_t* host, const std::vector<SSNMPOidDesc>& descs,
                      std::vector<SSNMPHost>& hosts, bool matchByAddressOnly, unsigned long timeout);

protected:
    bool init();
    bool deinit();

private:
    InterfaceUsing m_interfaceUsing;
    Inner::THFString<wchar_t> m_localIpAddress;
    Inner::THFString<wchar_t> m_community;
    bool m_ownsInitialization;
};

// Gathers every answering agent: one entry per address (and per local
// address unless matching by address only); never stops early.
class HFDLL_API SSNMPGetAllHostFunctor : public ISSNMPFunctor {
public:
    SSNMPGetAllHostFunctor(std::vector<SSNMPHost>& hosts, bool matchByAddressOnly);
    ~SSNMPGetAllHostFunctor() override;
    bool operator()(const SSNMPHost& host) override;

private:
    std::vector<SSNMPHost>& m_hosts;
    bool m_matchByAddressOnly;
};

}  // namespace HalvernFramework::SNMPSDK
