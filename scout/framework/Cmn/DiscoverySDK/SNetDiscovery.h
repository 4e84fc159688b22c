#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/ISCallback.h"
#include "scout/framework/Cmn/Common/Net/SNetDeviceInfo.h"
#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/DiscoverySDK/SSNMPv3Credentials.h"
#include "scout/framework/Cmn/NetSDK/SIPAddressRange.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"

namespace HalvernFramework::DiscoverySDK {

// The caller's receiver of the printers found.
class ISNetForEachFunctor {
public:
    virtual ~ISNetForEachFunctor() = default;
    // The result is not looked at.
    virtual bool operator()(const Common::Net::SNetDeviceInfo& device) = 0;
};

// What a search does with each device it has filled; true stops the search.
class ISNetSearchFunctor {
public:
    virtual ~ISNetSearchFunctor() = default;
    virtual bool operator()(const Common::Net::SNetDeviceInfo& device) = 0;
};

// Finds printers over SNMP: by broadcast and multicast on every local
// interface (SNMPv1 and v2c), over an address range, or at one address, and
// fills each one's description. Everything runs on the caller's thread
// inside the call; a cancel call-back is polled between reactor slices.
class SNetDiscovery : private SNoncopyable {
public:
    // Broadcast families: 0 IPv4, 1 IPv6, any other value both.
    enum Protocol { PROTOCOL_IPV4 = 0, PROTOCOL_IPV6 = 1, PROTOCOL_BOTH = 2 };
    // 0 SNMPv1, 1 SNMPv2c, 2 SNMPv3.
    enum Version { SNMP_V1 = 0, SNMP_V2C = 1, SNMP_V3 = 2 };

    SNetDiscovery(uint32_t what, const wchar_t* community, uint32_t protocol);

    void setSNMPVersion(uint32_t version) { m_version = version; }
    // The previous call-back.
    Common::ISCallback* setCancelCallback(Common::ISCallback* callback, uint32_t intervalMs);
    void setCommunity(const HFString& community) { m_community = community; }
    void setSNMPv3Settings(const SSNMPv3Credentials& credentials) { m_credentials = credentials; }

    // The results are the final stop flag: false also after a completed
    // search. Devices reach the caller only through the functor.
    bool forEachDevice(ISNetForEachFunctor& functor, bool unused, uint32_t info);
    bool findDevicesByRange(ISNetForEachFunctor& functor, const NetSDK::SIPAddressRange& range, bool unused,
                            uint32_t info);
    // True when out was filled; the address text is written into out as soon
    // as the session is open.
    bool findDeviceByIP(const wchar_t* address, Common::Net::SNetDeviceInfo& out, uint32_t info);

private:
    bool fillSettings(SNMPSDK2::SSNMPv1SessionSettings& settings, uint32_t timeout) const;
    bool fillSettings(SNMPSDK2::SSNMPv2cSessionSettings& settings, uint32_t timeout) const;
    bool fillSettings(SNMPSDK2::SSNMPv3USMSessionSettings& settings, uint32_t timeout) const;
    template <class Settings>
    bool findDeviceByIPInternal(const wchar_t* address, Common::Net::SNetDeviceInfo& out, uint32_t info);
    template <class Settings> bool findDevicesInternal(ISNetSearchFunctor& functor, uint32_t info, uint32_t timeout);
    template <class Settings>
    bool findDevicesByRangeInternal(const NetSDK::SIPAddressRange& range, ISNetSearchFunctor& functor, uint32_t info,
                                    uint32_t timeout);

    uint32_t m_what;
    HFString m_community;
    uint32_t m_protocol;
    uint16_t m_localPort;     // 0: any
    uint16_t m_remotePort;    // 0: the session's default, 161
    uint32_t m_asyncTimeout;  // every search's time-out
    uint32_t m_version;
    Common::ISCallback* m_cancel;
    uint32_t m_cancelInterval;
    SSNMPv3Credentials m_credentials;
};

}  // namespace HalvernFramework::DiscoverySDK
