/*
 * Builds a USB description from an enumerated record by copying its identity strings and keeping
 * the record itself, and creates and deletes the packet-based ports it describes. Each identity
 * setter first resets the kept record, so that a later port open searches by the new identity
 * instead of opening the old device.
 */
#include "scout/framework/Cmn/Common/USB/SUSBDeviceInfo.h"

#include <new>

#include "scout/framework/Cmn/Common/USB/SPacketBasedUSBDevicePort.h"

namespace HalvernFramework::Common::USB {

SUSBDeviceInfo::SUSBDeviceInfo(const USBSDK::SUSBDeviceInfo& device)
    : ISIdDeviceInfo(device.deviceDescriptor().vendorId(), device.deviceDescriptor().productId(),
                     device.deviceDescriptor().modelName().c_str()),
      m_registryPath(device.nativeDevicePath()), m_serialNumber(device.deviceDescriptor().serialNumber()),
      m_vendorName(device.deviceDescriptor().vendorName()), m_portType(OnlyPipes), m_ioType(1),
      m_deviceId(device.deviceId()), m_usbDeviceInfo(device)
{
}

ISDevicePort* SUSBDeviceInfo::createPort() const
{
    // Returns null when allocation fails; the new port keeps its own copy of this description.
    return new (std::nothrow) SPacketBasedUSBDevicePort(*this, m_portType, m_usbDeviceInfo);
}

void SUSBDeviceInfo::deletePort(ISDevicePort* port) const
{
    // The counterpart of createPort; a port's releasePort calls this on itself.
    delete port;
}

void SUSBDeviceInfo::setModelName(const wchar_t* name)
{
    m_usbDeviceInfo.reset();
    ISIdDeviceInfo::setModelName(name);
}

void SUSBDeviceInfo::setModelName(const HFString& name)
{
    m_usbDeviceInfo.reset();
    ISIdDeviceInfo::setModelName(name);
}

void SUSBDeviceInfo::setVendorId(uint16_t id)
{
    m_usbDeviceInfo.reset();
    ISIdDeviceInfo::setVendorId(id);
}

void SUSBDeviceInfo::setProductId(uint16_t id)
{
    m_usbDeviceInfo.reset();
    ISIdDeviceInfo::setProductId(id);
}

}  // namespace HalvernFramework::Common::USB
