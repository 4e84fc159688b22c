// Finding the USB printers attached to the machine: hub by hub, port by port.
#pragma once

#include <cstdint>
#include <vector>

#include "hfdll/HFDLLExport.h"
#include "hfdll/USBSDK/SUSBDeviceInfo.h"
#include "hfdll/USBSDK/SUSBRes.h"

namespace HalvernFramework::USBSDK {

class HFDLL_API SUSBDeviceFinder {
public:
    typedef HalvernFramework::Inner::THFString<wchar_t> String;

    // Called for each printer found; false stops the search.
    class HFDLL_API SFunctor {
    public:
        virtual ~SFunctor();
        virtual bool operator()(const SUSBDeviceInfo& info) = 0;
    };

    static SUSBRes::E FindAllDevices(SFunctor& functor);
    static SUSBRes::E FindAllDevices(std::vector<SUSBDeviceInfo>& devices);
    // Only the printers meeting every given criterion (0 and empty texts
    // stand for any); texts compare exactly.
    static SUSBRes::E FindDevicesWithANDFilter(uint16_t vendorId, uint16_t productId, const String& serialNumber,
                                               const String& modelName, const String& vendorName,
                                               const String& nativeDevicePath, SFunctor& functor);
    static SUSBRes::E FindDevicesWithANDFilter(uint16_t vendorId, uint16_t productId, const String& serialNumber,
                                               const String& modelName, const String& vendorName,
                                               const String& nativeDevicePath, std::vector<SUSBDeviceInfo>& devices);
};

}  // namespace HalvernFramework::USBSDK
