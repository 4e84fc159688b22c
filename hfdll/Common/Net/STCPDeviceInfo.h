/*
 * Declares STCPDeviceInfo, which adds no fields to SNetDeviceInfo and only makes the port hooks
 * public and concrete.
 */
#pragma once

#include "hfdll/Common/Net/SNetDeviceInfo.h"

namespace HalvernFramework::Common::Net {

// A printer reached over one TCP stream to ip:port.
class HFDLL_API STCPDeviceInfo : public SNetDeviceInfo {
public:
    STCPDeviceInfo();
    explicit STCPDeviceInfo(const wchar_t* ip);
    STCPDeviceInfo(const wchar_t* ip, unsigned short port);
    STCPDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port);
    // This constructor is not explicit, so an SNetDeviceInfo converts implicitly wherever an
    // STCPDeviceInfo is expected.
    STCPDeviceInfo(const SNetDeviceInfo& other);
    STCPDeviceInfo(const STCPDeviceInfo& other);
    STCPDeviceInfo& operator=(const STCPDeviceInfo& other);
    ~STCPDeviceInfo() override;

    ISDevicePort* createPort() const override;
    void deletePort(ISDevicePort* port) const override;
};

}  // namespace HalvernFramework::Common::Net
