/*
 * Out-of-line constructors of the descriptor value classes. Copy, assignment and destruction of
 * the device descriptor are defaulted here, so its three strings are copied and freed by code in
 * this library. The other descriptors copy the vector or map they are given.
 */
#include "hfdll/USBSDK/SUSBDescriptors.h"

namespace HalvernFramework::USBSDK {

// Zero ids and count; the three strings start as empty strings that own no buffer.
SUSBDeviceDescriptor::SUSBDeviceDescriptor() : m_vendorId(0), m_productId(0), m_numConfigurations(0)
{
}

// Each string is copied from its argument, so the descriptor never shares a buffer with the
// caller.
SUSBDeviceDescriptor::SUSBDeviceDescriptor(uint16_t vendorId, uint16_t productId, const String& serialNumber,
                                           const String& modelName, const String& vendorName, uint8_t numConfigurations)
    : m_vendorId(vendorId), m_productId(productId), m_serialNumber(serialNumber), m_modelName(modelName),
      m_vendorName(vendorName), m_numConfigurations(numConfigurations)
{
}

// A memberwise copy, in which each string gets its own buffer.
SUSBDeviceDescriptor::SUSBDeviceDescriptor(const SUSBDeviceDescriptor& other) = default;

// Memberwise too; each string member takes the other's text through its own assignment.
SUSBDeviceDescriptor& SUSBDeviceDescriptor::operator=(const SUSBDeviceDescriptor& other) = default;

SUSBDeviceDescriptor::~SUSBDeviceDescriptor() = default;

SUSBEndpointDescriptor::SUSBEndpointDescriptor(uint8_t endpointAddress) : m_endpointAddress(endpointAddress)
{
}

// The endpoint list is copied; later changes to the caller's vector do not reach this descriptor.
SUSBInterfaceDescriptor::SUSBInterfaceDescriptor(uint8_t interfaceNumber, uint8_t altSetting,
                                                 const std::vector<SUSBEndpointDescriptor>& endpointDescriptors)
    : m_interfaceNumber(interfaceNumber), m_altSetting(altSetting), m_endpointDescriptors(endpointDescriptors)
{
}

// The whole map is copied, interface lists included.
SUSBConfigurationDescriptor::SUSBConfigurationDescriptor(uint8_t configurationValue, const InterfaceMap& interfaceMap)
    : m_configurationValue(configurationValue), m_interfaceMap(interfaceMap)
{
}

}  // namespace HalvernFramework::USBSDK
