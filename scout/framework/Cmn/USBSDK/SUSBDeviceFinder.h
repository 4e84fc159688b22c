#pragma once

#include <cstdint>
#include <vector>

#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"
#include "scout/framework/Cmn/USBSDK/SUSBRes.h"

namespace HalvernFramework::USBSDK {

// Searches the USB printers of every hub.
class SUSBDeviceFinder {
public:
    class SFunctor {
    public:
        virtual ~SFunctor() = default;
        // false stops the walk.
        virtual bool operator()(const SUSBDeviceInfo& device) = 0;
    };

    // Every printer, hub by hub in port order. A hub that cannot be read is
    // skipped; UNKNOWN when the hub list or no hub at all could be read.
    static SUSBRes::E FindAllDevices(SFunctor& functor);
    // The printers that match every key given (0 or empty: any), compared
    // exactly; each match is asked for its external device ID.
    static SUSBRes::E FindDevicesWithANDFilter(uint16_t vendorId, uint16_t productId, const HFString& serialNumber,
                                               const HFString& modelName, const HFString& vendorName,
                                               const HFString& nativeDevicePath, std::vector<SUSBDeviceInfo>& out);
};

}  // namespace HalvernFramework::USBSDK
