#pragma once

#include "scout/framework/Cmn/Common/USB/SUSBDeviceInfo.h"
#include "scout/framework/Cmn/DiscoverySDK/SWhatDiscover.h"
#include "scout/framework/Cmn/USBSDK/SUSBRes.h"

namespace HalvernFramework::DiscoverySDK {

// The caller's receiver of the USB printers found.
class ISUSBForEachFunctor {
public:
    virtual ~ISUSBForEachFunctor() = default;
    // The result is not looked at: every device is reported.
    virtual bool operator()(const Common::USB::SUSBDeviceInfo& device) = 0;
};

// Reports every USB printer of the wanted device kinds.
class SUSBDiscovery {
public:
    explicit SUSBDiscovery(const SWhatDiscover& what) : m_what(what) {}

    USBSDK::SUSBRes::E forEachDevice(ISUSBForEachFunctor& functor) const;

private:
    SWhatDiscover m_what;
};

}  // namespace HalvernFramework::DiscoverySDK
