/*
 * Holds the search criteria of a USB printer and, optionally, a bound record from device
 * discovery, and creates the packet-reading port that opens it. Every setter of a search criterion
 * first resets the bound record, since a changed criterion may no longer match it. The device ID,
 * port type and IO type change without a reset. Setters copy the incoming text before resetting,
 * because that text may live inside the record being cleared. setUSBDeviceInfo copies the found
 * record's identity through those same setters and binds the record again at the end.
 */
#include "hfdll/Common/USB/SUSBDeviceInfo.h"

#include <new>

#include "hfdll/Common/USB/SPacketBasedUSBDevicePort.h"

namespace HalvernFramework::Common::USB {

typedef HalvernFramework::Inner::THFString<wchar_t> String;

// A default description uses pipes only with overlapped IO and has no bound record.
SUSBDeviceInfo::SUSBDeviceInfo() : m_portType(OnlyPipes), m_ioType(OverlappedIO)
{
}

SUSBDeviceInfo::SUSBDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* serialNumber,
                               const wchar_t* vendorName, PortType portType, IOType ioType)
    : ISIdDeviceInfo(vendorId, productId), m_serialNumber(serialNumber), m_vendorName(vendorName), m_portType(portType),
      m_ioType(ioType)
{
}

// The unnamed location argument is discarded; getLocationId always reports 0.
SUSBDeviceInfo::SUSBDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* modelName,
                               const wchar_t* serialNumber, const wchar_t* vendorName, uint32_t,
                               const wchar_t* registryPath, PortType portType, IOType ioType)
    : ISIdDeviceInfo(vendorId, productId, modelName), m_registryPath(registryPath), m_serialNumber(serialNumber),
      m_vendorName(vendorName), m_portType(portType), m_ioType(ioType)
{
}

SUSBDeviceInfo::SUSBDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* modelName,
                               const wchar_t* serialNumber, const wchar_t* vendorName, uint32_t,
                               const wchar_t* registryPath, const wchar_t* deviceId, PortType portType, IOType ioType)
    : ISIdDeviceInfo(vendorId, productId, modelName), m_registryPath(registryPath), m_serialNumber(serialNumber),
      m_vendorName(vendorName), m_portType(portType), m_ioType(ioType), m_deviceId(deviceId)
{
}

// Takes every criterion from the found record and binds it, so the port opens that device without
// searching.
SUSBDeviceInfo::SUSBDeviceInfo(const USBSDK::SUSBDeviceInfo& found)
    : ISIdDeviceInfo(found.deviceDescriptor().vendorId(), found.deviceDescriptor().productId()),
      m_registryPath(found.nativeDevicePath()), m_serialNumber(found.deviceDescriptor().serialNumber()),
      m_vendorName(found.deviceDescriptor().vendorName()), m_portType(OnlyPipes), m_ioType(OverlappedIO),
      m_deviceId(found.deviceId()), m_usbDeviceInfo(found)
{
    // Called on the base directly: the override here would reset the record just bound.
    ISIdDeviceInfo::setModelName(found.deviceDescriptor().modelName());
}

SUSBDeviceInfo::SUSBDeviceInfo(const SUSBDeviceInfo& other) = default;
SUSBDeviceInfo& SUSBDeviceInfo::operator=(const SUSBDeviceInfo& other) = default;
SUSBDeviceInfo::~SUSBDeviceInfo()
{
}

// Returns null when allocation fails; the port keeps a copy of this description and is given the
// bound record.
ISDevicePort* SUSBDeviceInfo::createPort() const
{
    return new (std::nothrow) SPacketBasedUSBDevicePort(*this, m_portType, m_usbDeviceInfo);
}

void SUSBDeviceInfo::deletePort(ISDevicePort* port) const
{
    DestroyPort(port);
}

void SUSBDeviceInfo::unbind()
{
    m_usbDeviceInfo.reset();
}

// Shared by the text setters, so each one copies, resets and stores in the same order.
void SUSBDeviceInfo::setCriterion(String& field, const String& value)
{
    // The value may be a text of the record that the reset clears.
    const String kept(value);
    unbind();
    field = kept;
}

void SUSBDeviceInfo::setModelName(const wchar_t* name)
{
    setModelName(String(name));
}

void SUSBDeviceInfo::setModelName(const String& name)
{
    const String kept(name);  // name may be a text of the record that the reset clears
    unbind();
    ISIdDeviceInfo::setModelName(kept);
}

void SUSBDeviceInfo::setVendorId(unsigned short id)
{
    unbind();
    ISIdDeviceInfo::setVendorId(id);
}

void SUSBDeviceInfo::setProductId(unsigned short id)
{
    unbind();
    ISIdDeviceInfo::setProductId(id);
}

void SUSBDeviceInfo::setRegistryPath(const wchar_t* path)
{
    setCriterion(m_registryPath, String(path));
}

void SUSBDeviceInfo::setRegistryPath(const String& path)
{
    setCriterion(m_registryPath, path);
}

void SUSBDeviceInfo::setSerialNumber(const wchar_t* serialNumber)
{
    setCriterion(m_serialNumber, String(serialNumber));
}

void SUSBDeviceInfo::setSerialNumber(const String& serialNumber)
{
    setCriterion(m_serialNumber, serialNumber);
}

void SUSBDeviceInfo::setVendorName(const wchar_t* vendorName)
{
    setCriterion(m_vendorName, String(vendorName));
}

void SUSBDeviceInfo::setVendorName(const String& vendorName)
{
    setCriterion(m_vendorName, vendorName);
}

// The device ID is not a search criterion here, so setting it leaves the record bound.
void SUSBDeviceInfo::setDeviceId(const wchar_t* deviceId)
{
    m_deviceId.assign(deviceId);
}

void SUSBDeviceInfo::setDeviceId(const String& deviceId)
{
    m_deviceId = deviceId;
}

void SUSBDeviceInfo::setUSBDeviceInfo(const USBSDK::SUSBDeviceInfo& found)
{
    // The values are taken before the setters reset the old record: found may
    // be that very record.
    const USBSDK::SUSBDeviceInfo keep(found);
    const USBSDK::SUSBDeviceDescriptor descriptor = found.deviceDescriptor();
    const String deviceId = found.deviceId();
    const String path = found.nativeDevicePath();
    // Without this, the unbind calls below would reset the shared record that keep also refers to;
    // detaching makes them reset an empty one.
    if (m_usbDeviceInfo.impl().get() == keep.impl().get())
        m_usbDeviceInfo = USBSDK::SUSBDeviceInfo();  // rebinding the same record must not empty it
    // Each setter resets the member record, which is why the binding is restored only after the
    // last one.
    setVendorId(descriptor.vendorId());
    setProductId(descriptor.productId());
    setModelName(descriptor.modelName());
    setSerialNumber(descriptor.serialNumber());
    setVendorName(descriptor.vendorName());
    setDeviceId(deviceId);
    setRegistryPath(path);
    m_usbDeviceInfo = keep;
}

}  // namespace HalvernFramework::Common::USB
