/*
 * Enumerates the printers on every hub through SUSBHostController and hands each one to an
 * SFunctor. The vector overloads put an SAllFunctor at the end of the chain to collect the
 * devices, and the filter overloads put an SANDFilterFunctor in front of it, which forwards only
 * matching devices to the next functor. A functor that returns false ends the walk with SUCCESS. A
 * hub that cannot be listed ends it with UNKNOWN, after the devices of earlier hubs have already
 * been delivered.
 */
#include "hfdll/USBSDK/SUSBDeviceFinder.h"

#include "hfdll/USBSDK/SUSBHostController.h"

namespace HalvernFramework::USBSDK {

namespace {

// Holds a reference to the caller's vector, which must outlive the search.
class SAllFunctor : public SUSBDeviceFinder::SFunctor {
public:
    explicit SAllFunctor(std::vector<SUSBDeviceInfo>& devices) : m_devices(devices) {}
    bool operator()(const SUSBDeviceInfo& info) override
    {
        m_devices.push_back(info);
        // Always true, so collecting never stops the walk early.
        return true;
    }

private:
    std::vector<SUSBDeviceInfo>& m_devices;
};

// F is the next functor's static type, so the vector overload can call SAllFunctor directly while
// the other overload forwards to any SFunctor. The criteria and the next functor are held by
// reference, so the filter must not outlive the arguments it was built from. That holds here
// because it lives only inside FindDevicesWithANDFilter.
template <class F> class SANDFilterFunctor : public SUSBDeviceFinder::SFunctor {
public:
    typedef SUSBDeviceFinder::String String;

    SANDFilterFunctor(uint16_t vendorId, uint16_t productId, const String& serialNumber, const String& modelName,
                      const String& vendorName, const String& nativeDevicePath, F& next)
        : m_vendorId(vendorId), m_productId(productId), m_serialNumber(serialNumber), m_modelName(modelName),
          m_vendorName(vendorName), m_nativeDevicePath(nativeDevicePath), m_next(next)
    {
    }

    // A device that misses a criterion is passed over: the search goes on.
    bool operator()(const SUSBDeviceInfo& info) override
    {
        const SUSBDeviceDescriptor& d = info.deviceDescriptor();
        // A zero criterion accepts any value. For example, vendorId 0x1234 rejects a device whose
        // vendor ID is 0x5678, while vendorId 0 lets it through to the next check.
        if (m_vendorId != 0 && m_vendorId != d.vendorId())
            return true;
        if (m_productId != 0 && m_productId != d.productId())
            return true;
        if (Differs(m_serialNumber, d.serialNumber()) || Differs(m_modelName, d.modelName()) ||
            Differs(m_vendorName, d.vendorName()) || Differs(m_nativeDevicePath, info.nativeDevicePath()))
            return true;
        // Returns the next functor's answer, so a stop from the caller's functor still ends the
        // whole search.
        return m_next(info);
    }

private:
    static bool Differs(const String& wanted, const String& actual)
    {
        // An empty wanted text places no constraint; only a non-empty one that compares unequal
        // rejects the device.
        return !wanted.isEmpty() && wanted.compare(actual, ECaseSensitivity::DEFAULT) != ECompareResult::EQUAL;
    }

    uint16_t m_vendorId;
    uint16_t m_productId;
    const String& m_serialNumber;
    const String& m_modelName;
    const String& m_vendorName;
    const String& m_nativeDevicePath;
    F& m_next;
};

}  // namespace

SUSBDeviceFinder::SFunctor::~SFunctor() = default;

SUSBRes::E SUSBDeviceFinder::FindAllDevices(SFunctor& functor)
{
    std::vector<String> hubs;
    // All hub paths are gathered before any hub is opened.
    if (!Inner::SUSBHostController::GetUSBHostControllers(hubs))
        return SUSBRes::UNKNOWN;
    for (const String& hub : hubs) {
        std::vector<SUSBDeviceInfo> devices;
        // One unreadable hub aborts the search, even if hubs remain.
        if (!Inner::SUSBHostController(hub).getUSBDevices(devices))
            return SUSBRes::UNKNOWN;
        for (const SUSBDeviceInfo& device : devices) {
            if (!functor(device))
                return SUSBRes::SUCCESS;
        }
    }
    return SUSBRes::SUCCESS;
}

SUSBRes::E SUSBDeviceFinder::FindAllDevices(std::vector<SUSBDeviceInfo>& devices)
{
    // Cleared first so that the result holds only this search. On failure, the devices found
    // before the failing hub remain.
    devices.clear();
    SAllFunctor all(devices);
    return FindAllDevices(all);
}

SUSBRes::E SUSBDeviceFinder::FindDevicesWithANDFilter(uint16_t vendorId, uint16_t productId, const String& serialNumber,
                                                      const String& modelName, const String& vendorName,
                                                      const String& nativeDevicePath, SFunctor& functor)
{
    SANDFilterFunctor<SFunctor> filter(vendorId, productId, serialNumber, modelName, vendorName, nativeDevicePath,
                                       functor);
    return FindAllDevices(filter);
}

SUSBRes::E SUSBDeviceFinder::FindDevicesWithANDFilter(uint16_t vendorId, uint16_t productId, const String& serialNumber,
                                                      const String& modelName, const String& vendorName,
                                                      const String& nativeDevicePath,
                                                      std::vector<SUSBDeviceInfo>& devices)
{
    devices.clear();
    // The collector ends the chain, so every device that passes the filter is appended and the
    // walk runs to the end.
    SAllFunctor all(devices);
    SANDFilterFunctor<SAllFunctor> filter(vendorId, productId, serialNumber, modelName, vendorName, nativeDevicePath,
                                          all);
    return FindAllDevices(filter);
}

}  // namespace HalvernFramework::USBSDK
