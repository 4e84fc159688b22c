// Value classes of USB descriptors. The device descriptor carries a printer's
// USB identity; the endpoint, interface and configuration forms exist for
// callers that ask, and are never filled by this layer.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::USBSDK {

// A printer's USB identity: vendor and product ids, serial number, model and vendor names, and a
// configuration count. A default-constructed one has zero ids and empty strings.
class HFDLL_API SUSBDeviceDescriptor {
public:
    // Wide framework strings, whose buffers come from the library's allocator.
    typedef HalvernFramework::Inner::THFString<wchar_t> String;

    SUSBDeviceDescriptor();
    SUSBDeviceDescriptor(uint16_t vendorId, uint16_t productId, const String& serialNumber, const String& modelName,
                         const String& vendorName, uint8_t numConfigurations);
    // Copying, assignment and destruction are defined out of line in this library.
    SUSBDeviceDescriptor(const SUSBDeviceDescriptor& other);
    SUSBDeviceDescriptor& operator=(const SUSBDeviceDescriptor& other);
    ~SUSBDeviceDescriptor();

    uint16_t vendorId() const { return m_vendorId; }
    uint16_t productId() const { return m_productId; }
    const String& serialNumber() const { return m_serialNumber; }
    const String& modelName() const { return m_modelName; }
    const String& vendorName() const { return m_vendorName; }
    uint8_t numConfigurations() const { return m_numConfigurations; }

private:
    uint16_t m_vendorId;
    uint16_t m_productId;
    String m_serialNumber;
    String m_modelName;
    String m_vendorName;
    // A count as given to the constructor; it is not checked against the configuration
    // descriptors.
    uint8_t m_numConfigurations;
};

// Holds only the endpoint address; the default address is 0.
class HFDLL_API SUSBEndpointDescriptor {
public:
    explicit SUSBEndpointDescriptor(uint8_t endpointAddress = 0);
    uint8_t endpointAddress() const { return m_endpointAddress; }

private:
    uint8_t m_endpointAddress;
};

// Any argument left out defaults to zero or an empty endpoint list.
class HFDLL_API SUSBInterfaceDescriptor {
public:
    SUSBInterfaceDescriptor(uint8_t interfaceNumber = 0, uint8_t altSetting = 0,
                            const std::vector<SUSBEndpointDescriptor>& endpointDescriptors = {});
    uint8_t interfaceNumber() const { return m_interfaceNumber; }
    uint8_t altSetting() const { return m_altSetting; }
    const std::vector<SUSBEndpointDescriptor>& endpointDescriptors() const { return m_endpointDescriptors; }

private:
    uint8_t m_interfaceNumber;
    uint8_t m_altSetting;
    std::vector<SUSBEndpointDescriptor> m_endpointDescriptors;
};

class HFDLL_API SUSBConfigurationDescriptor {
public:
    // Each byte key maps to a list of interface descriptors, kept in ascending key order by
    // std::map.
    typedef std::map<uint8_t, std::vector<SUSBInterfaceDescriptor>> InterfaceMap;

    // Defaults give configuration value 0 and no interfaces.
    SUSBConfigurationDescriptor(uint8_t configurationValue = 0, const InterfaceMap& interfaceMap = {});
    uint8_t configurationValue() const { return m_configurationValue; }
    const InterfaceMap& interfaceMap() const { return m_interfaceMap; }

private:
    uint8_t m_configurationValue;
    InterfaceMap m_interfaceMap;
};

}  // namespace HalvernFramework::USBSDK
