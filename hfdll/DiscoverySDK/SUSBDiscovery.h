// USB printers as framework device descriptions, filtered by the kinds of
// device wanted. Every operation enumerates the bus again.
#pragma once

#include <vector>

#include "hfdll/DiscoverySDK/DiscoveryFunctors.h"
#include "hfdll/DiscoverySDK/SWhatDiscover.h"
#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::DiscoverySDK {

class HFDLL_API SUSBDiscovery {
public:
    SUSBDiscovery() : m_what() {}
    explicit SUSBDiscovery(unsigned long what) : m_what(what) {}
    explicit SUSBDiscovery(const SWhatDiscover& what) : m_what(what) {}

    // Every conforming printer, in enumeration order.
    void getDevices(std::vector<Common::USB::SUSBDeviceInfo>& out) const;
    // The first conforming printer that info's ids, names, serial number and
    // registry path (those set) name: info takes it and is bound to it.
    // False leaves info as it was.
    bool findDevice(Common::USB::SUSBDeviceInfo& info) const;
    // The first conforming printer for which f answers true.
    bool findDevice(ISUSBSearchFunctor& f) const;
    void forEachDevice(ISUSBForEachFunctor& f) const;

private:
    SWhatDiscover m_what;
};

}  // namespace HalvernFramework::DiscoverySDK
