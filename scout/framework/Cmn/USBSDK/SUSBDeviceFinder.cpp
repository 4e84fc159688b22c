/*
 * Enumerates printers by asking each host controller for its devices and handing each one to a
 * functor until the functor returns false. The AND filter wraps a collecting functor: records that
 * miss a given key are skipped and the rest are appended to the caller's vector. Only after the
 * whole walk is each match given its external device ID.
 */
#include "scout/framework/Cmn/USBSDK/SUSBDeviceFinder.h"

#include "scout/framework/Cmn/USBSDK/Inner/SUSBInfoExtender.h"
#include "scout/framework/Win/USBSDK/Inner/SUSBHostController.h"

namespace HalvernFramework::USBSDK {

namespace {

// Collects every record it is shown and never stops the walk.
class SAllFunctor : public SUSBDeviceFinder::SFunctor {
public:
    explicit SAllFunctor(std::vector<SUSBDeviceInfo>& out) : m_out(&out) {}
    bool operator()(const SUSBDeviceInfo& device) override
    {
        m_out->push_back(device);
        return true;
    }

private:
    std::vector<SUSBDeviceInfo>* m_out;
};

// A record that misses a key is passed over; the walk always goes on.
template <class F> class SANDFilterFunctor : public SUSBDeviceFinder::SFunctor {
public:
    SANDFilterFunctor(uint16_t vendorId, uint16_t productId, const HFString& serialNumber, const HFString& modelName,
                      const HFString& vendorName, const HFString& nativeDevicePath, F* inner)
        : m_vendorId(vendorId), m_productId(productId), m_serialNumber(serialNumber), m_modelName(modelName),
          m_vendorName(vendorName), m_nativeDevicePath(nativeDevicePath), m_inner(inner)
    {
    }

    bool operator()(const SUSBDeviceInfo& device) override
    {
        const SUSBDeviceDescriptor& d = device.deviceDescriptor();
        // Zero IDs and empty strings act as wildcards; for example, a nonzero vendor key with
        // product 0 keeps every product of that vendor.
        if ((m_vendorId != 0 && m_vendorId != d.vendorId()) || (m_productId != 0 && m_productId != d.productId()) ||
            Differs(m_serialNumber, d.serialNumber()) || Differs(m_modelName, d.modelName()) ||
            Differs(m_vendorName, d.vendorName()) || Differs(m_nativeDevicePath, device.nativeDevicePath()))
            return true;
        return (*m_inner)(device);
    }

private:
    static bool Differs(const HFString& key, const HFString& value) { return !key.empty() && !(key == value); }

    uint16_t m_vendorId;
    uint16_t m_productId;
    HFString m_serialNumber;
    HFString m_modelName;
    HFString m_vendorName;
    HFString m_nativeDevicePath;
    F* m_inner;
};

}  // namespace

SUSBRes::E SUSBDeviceFinder::FindAllDevices(SFunctor& functor)
{
    std::vector<Inner::SUSBHostController> hubs;
    if (Inner::SUSBHostController::GetUSBHostControllers(hubs) != 0)
        return SUSBRes::UNKNOWN;
    // One hub that cannot be read (logged by the walk) costs only its own
    // printers.
    bool anyRead = hubs.empty();
    // anyRead starts true when there are no hubs, so an empty hub list is a success with no
    // devices; with three hubs that all fail to read, it stays false and the walk reports UNKNOWN.
    for (const Inner::SUSBHostController& hub : hubs) {
        std::vector<SUSBDeviceInfo> devices;
        if (hub.getUSBDevices(devices) != 0)
            continue;
        anyRead = true;
        for (const SUSBDeviceInfo& device : devices) {
            // Each device is passed as a fresh record sharing the enumerated data, so its
            // externalDeviceId starts empty; a false return ends the walk early but still counts
            // as success.
            if (!functor(SUSBDeviceInfo(device.impl())))
                return SUSBRes::SUCCESS;
        }
    }
    return anyRead ? SUSBRes::SUCCESS : SUSBRes::UNKNOWN;
}

SUSBRes::E SUSBDeviceFinder::FindDevicesWithANDFilter(uint16_t vendorId, uint16_t productId,
                                                      const HFString& serialNumber, const HFString& modelName,
                                                      const HFString& vendorName, const HFString& nativeDevicePath,
                                                      std::vector<SUSBDeviceInfo>& out)
{
    out.clear();
    SAllFunctor all(out);
    SANDFilterFunctor<SAllFunctor> filter(vendorId, productId, serialNumber, modelName, vendorName, nativeDevicePath,
                                          &all);
    // FindAllDevices fails only before any device reaches the filter, so on failure out stays
    // empty.
    const SUSBRes::E result = FindAllDevices(filter);
    if (result != SUSBRes::SUCCESS)
        return result;
    // Extension runs after the walk and its failures are only logged, so they never change the
    // result.
    for (SUSBDeviceInfo& device : out)
        Inner::ExtendDevice(device);
    return SUSBRes::SUCCESS;
}

}  // namespace HalvernFramework::USBSDK
