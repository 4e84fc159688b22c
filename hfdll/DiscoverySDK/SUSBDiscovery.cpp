/*
 * Lists USB devices through SUSBDeviceFinder and keeps those that conform to the wanted kinds,
 * passing each on as a framework USB description. getDevices and the info-based findDevice filter
 * a returned vector. The functor forms instead wrap the caller's functor in an adapter handed to
 * FindAllDevices; the adapter returns true to go on and false once the caller's functor accepts a
 * device.
 */
#include "hfdll/DiscoverySDK/SUSBDiscovery.h"

#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/DiscoverySDK/DeviceId.h"
#include "hfdll/USBSDK/SUSBDeviceFinder.h"

namespace HalvernFramework::DiscoverySDK {

namespace {

// The functor forms accept any device when PRINTER is in the mask and check the device ID only
// otherwise. getDevices and the info-based findDevice always check the device ID.
bool Conforms(const SWhatDiscover& what, const USBSDK::SUSBDeviceInfo& device)
{
    return what.isPrinterDiscover() || IsDeviceIdConform(device.deviceId(), what.getWhatDiscover());
}

class SFindDeviceFunctor : public USBSDK::SUSBDeviceFinder::SFunctor {
public:
    SFindDeviceFunctor(const SWhatDiscover& what, ISUSBSearchFunctor& f) : m_what(what), m_f(f), m_found(false) {}
    bool operator()(const USBSDK::SUSBDeviceInfo& device) override
    {
        if (!Conforms(m_what, device))
            return true;
        // m_found keeps f's last answer. Returning its negation stops at the first true, so
        // found() afterwards tells whether f accepted a device.
        m_found = m_f(Common::USB::SUSBDeviceInfo(device));
        return !m_found;
    }
    bool found() const { return m_found; }

private:
    SWhatDiscover m_what;
    ISUSBSearchFunctor& m_f;
    bool m_found;
};

class SForEachDeviceFunctor : public USBSDK::SUSBDeviceFinder::SFunctor {
public:
    SForEachDeviceFunctor(const SWhatDiscover& what, ISUSBForEachFunctor& f) : m_what(what), m_f(f) {}
    bool operator()(const USBSDK::SUSBDeviceInfo& device) override
    {
        if (Conforms(m_what, device))
            m_f(Common::USB::SUSBDeviceInfo(device));
        // Always continues, so every device is offered to the test.
        return true;
    }

private:
    SWhatDiscover m_what;
    ISUSBForEachFunctor& m_f;
};

}  // namespace

void SUSBDiscovery::getDevices(std::vector<Common::USB::SUSBDeviceInfo>& out) const
{
    // Cleared first, so out holds only this call's results.
    out.clear();
    std::vector<USBSDK::SUSBDeviceInfo> devices;
    USBSDK::SUSBDeviceFinder::FindAllDevices(devices);
    for (const USBSDK::SUSBDeviceInfo& device : devices)
        if (IsDeviceIdConform(device.deviceId(), m_what.getWhatDiscover()))
            out.push_back(Common::USB::SUSBDeviceInfo(device));
}

bool SUSBDiscovery::findDevice(Common::USB::SUSBDeviceInfo& info) const
{
    std::vector<USBSDK::SUSBDeviceInfo> devices;
    // The finder applies info's fields as an AND filter. The device-ID check then picks the first
    // conforming device, which info takes through setUSBDeviceInfo.
    USBSDK::SUSBDeviceFinder::FindDevicesWithANDFilter(info.getVendorId(), info.getProductId(), info.getSerialNumber(),
                                                       info.getModelName(), info.getVendorName(),
                                                       info.getRegistryPath(), devices);
    for (const USBSDK::SUSBDeviceInfo& device : devices) {
        if (IsDeviceIdConform(device.deviceId(), m_what.getWhatDiscover())) {
            info.setUSBDeviceInfo(device);
            return true;
        }
    }
    return false;
}

bool SUSBDiscovery::findDevice(ISUSBSearchFunctor& f) const
{
    SFindDeviceFunctor adapter(m_what, f);
    USBSDK::SUSBDeviceFinder::FindAllDevices(adapter);
    return adapter.found();
}

void SUSBDiscovery::forEachDevice(ISUSBForEachFunctor& f) const
{
    SForEachDeviceFunctor adapter(m_what, f);
    USBSDK::SUSBDeviceFinder::FindAllDevices(adapter);
}

}  // namespace HalvernFramework::DiscoverySDK
