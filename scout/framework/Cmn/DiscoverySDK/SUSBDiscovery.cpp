/*
 * Walks every USB device the finder reports and hands each one the discovery mask wants to the
 * caller's functor, converted to a Common::USB::SUSBDeviceInfo. It returns the finder's result,
 * and the adapter returns true for every device whatever the caller's functor returns.
 */
#include "scout/framework/Cmn/DiscoverySDK/SUSBDiscovery.h"

#include "scout/framework/Cmn/DiscoverySDK/SDeviceIdRoutines.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceFinder.h"

namespace HalvernFramework::DiscoverySDK {

namespace {

class SForEachDeviceFunctor : public USBSDK::SUSBDeviceFinder::SFunctor {
public:
    SForEachDeviceFunctor(uint32_t what, ISUSBForEachFunctor* target) : m_what(what), m_target(target) {}

    bool operator()(const USBSDK::SUSBDeviceInfo& device) override
    {
        // With the PRINTER bit set every device passes; otherwise only devices whose id
        // IsDeviceIdConform accepts for the mask are reported.
        if (!(m_what & SWhatDiscover::PRINTER) && !IsDeviceIdConform(device.deviceId(), m_what, false))
            return true;
        const Common::USB::SUSBDeviceInfo description(device);
        (*m_target)(description);
        return true;
    }

private:
    uint32_t m_what;
    ISUSBForEachFunctor* m_target;
};

}  // namespace

USBSDK::SUSBRes::E SUSBDiscovery::forEachDevice(ISUSBForEachFunctor& functor) const
{
    SForEachDeviceFunctor adapter(m_what.getWhatDiscover(), &functor);
    return USBSDK::SUSBDeviceFinder::FindAllDevices(adapter);
}

}  // namespace HalvernFramework::DiscoverySDK
