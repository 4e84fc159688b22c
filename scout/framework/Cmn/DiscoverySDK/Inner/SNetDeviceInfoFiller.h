#pragma once

#include <cstdint>
#include <list>
#include <set>

#include "scout/framework/Cmn/Common/Net/SNetDeviceInfo.h"
#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRequestMultiplexor.h"

namespace HalvernFramework::DiscoverySDK::Inner {

// Asks one host for the groups of the information mask and fills its
// description. The owner sends the PDUs it hands out, reports each answer or
// failure, sends the follow-ups, and reads the result once it is complete.
class SNetDeviceInfoFiller : private SNoncopyable {
public:
    SNetDeviceInfoFiller(uint32_t what, uint32_t info, const Common::Net::SNetDeviceInfo& deviceTemplate,
                         bool printerCheck);

    void getRequests(std::list<SNMPSDK2::SSNMPPDU>& out);
    void processResponse(const SNMPSDK2::SSNMPPDU& response, std::list<SNMPSDK2::SSNMPPDU>& out);
    void onRequestFailed(long requestId);
    // No request is outstanding.
    bool isComplete() const { return m_outstanding.empty(); }
    // The description; false when the host failed, is no printer or is not
    // of a wanted kind.
    bool getDeviceInfo(Common::Net::SNetDeviceInfo& out) const;

private:
    bool isConform(const Common::Net::SNetDeviceInfo& info) const;
    // The multiplexor's PDUs that are sent from here on.
    void handOut(const std::list<SNMPSDK2::SSNMPPDU>& pdus);

    uint32_t m_what;
    uint32_t m_info;
    Common::Net::SNetDeviceInfo m_template;
    bool m_printerCheck;
    bool m_failed;
    SNMPSDK2::SSNMPRequestMultiplexor m_multiplexor;
    SNMPSDK2::SSNMPPrinterCheckHandler m_printerCheckHandler;
    SNMPSDK2::SSNMPSimpleGetNextHandler m_deviceIdHandler;
    SNMPSDK2::SSNMPSimpleGetNextHandler m_makerTextHandler;
    SNMPSDK2::SSNMPSimpleGetNextHandler m_serialNumberHandler;
    SNMPSDK2::SSNMPSimpleGetNextHandler m_descriptionHandler;
    SNMPSDK2::SSNMPSimpleGetNextHandler m_sysNameHandler;
    SNMPSDK2::SSNMPSimpleGetNextHandler m_sysLocationHandler;
    SNMPSDK2::SSNMPSimpleGetNextHandler m_ifNumberHandler;
    SNMPSDK2::SSNMPMACAddressHandler m_macHandler;
    // Request ids of the PDUs handed out and not yet answered or failed.
    std::set<long> m_outstanding;
};

}  // namespace HalvernFramework::DiscoverySDK::Inner
