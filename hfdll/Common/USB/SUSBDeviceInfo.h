#pragma once

#include "hfdll/Common/ISIdDeviceInfo.h"
#include "hfdll/USBSDK/SUSBDeviceInfo.h"

namespace HalvernFramework::Common::USB {

// A USB printer: the criteria to find it (ids, serial number, model and
// vendor names, registry path) and, when discovery filled it, the record of
// the device found, which its port then opens without searching. Copies share
// that record; changing any search criterion resets it (for every copy).
class HFDLL_API SUSBDeviceInfo : public ISIdDeviceInfo {
public:
    // Which channels the port opens.
    enum PortType : int { OnlyPipes = 0, OnlyEPZ = 1, PipesAndEPZ = 2 };
    // Kept and copied; nothing acts on it.
    enum IOType : int { SynchronousIO = 0, OverlappedIO = 1 };

    SUSBDeviceInfo();
    SUSBDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* serialNumber,
                   const wchar_t* vendorName, PortType portType, IOType ioType);
    SUSBDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* modelName,
                   const wchar_t* serialNumber, const wchar_t* vendorName, uint32_t locationId,
                   const wchar_t* registryPath, PortType portType, IOType ioType);
    SUSBDeviceInfo(unsigned short vendorId, unsigned short productId, const wchar_t* modelName,
                   const wchar_t* serialNumber, const wchar_t* vendorName, uint32_t locationId,
                   const wchar_t* registryPath, const wchar_t* deviceId, PortType portType, IOType ioType);
    // A device found by the USB layer, bound.
    explicit SUSBDeviceInfo(const USBSDK::SUSBDeviceInfo& found);
    SUSBDeviceInfo(const SUSBDeviceInfo& other);
    SUSBDeviceInfo& operator=(const SUSBDeviceInfo& other);
    ~SUSBDeviceInfo() override;

    ISDevicePort* createPort() const override;
    void deletePort(ISDevicePort* port) const override;

    void setModelName(const wchar_t* name) override;
    void setModelName(const Inner::THFString<wchar_t>& name) override;
    void setVendorId(unsigned short id) override;
    void setProductId(unsigned short id) override;

    const Inner::THFString<wchar_t>& getRegistryPath() const { return m_registryPath; }
    void setRegistryPath(const wchar_t* path);
    void setRegistryPath(const Inner::THFString<wchar_t>& path);
    const Inner::THFString<wchar_t>& getSerialNumber() const { return m_serialNumber; }
    void setSerialNumber(const wchar_t* serialNumber);
    void setSerialNumber(const Inner::THFString<wchar_t>& serialNumber);
    const Inner::THFString<wchar_t>& getVendorName() const { return m_vendorName; }
    void setVendorName(const wchar_t* vendorName);
    void setVendorName(const Inner::THFString<wchar_t>& vendorName);
    PortType getPortType() const { return m_portType; }
    void setPortType(PortType type) { m_portType = type; }
    IOType getIOType() const { return m_ioType; }
    void setIOType(IOType type) { m_ioType = type; }
    // The IEEE 1284 device ID text.
    const Inner::THFString<wchar_t>& getDeviceId() const { return m_deviceId; }
    void setDeviceId(const wchar_t* deviceId);
    void setDeviceId(const Inner::THFString<wchar_t>& deviceId);
    // Accepted and not kept: always 0.
    uint32_t getLocationId() const { return 0; }
    void setLocationId(uint32_t) {}

    const USBSDK::SUSBDeviceInfo& getUSBDeviceInfo() const { return m_usbDeviceInfo; }
    // Takes the found device's identity (port and IO type kept) and binds it.
    void setUSBDeviceInfo(const USBSDK::SUSBDeviceInfo& found);

private:
    // Resets the bound record (for every copy), then stores the value.
    void unbind();
    void setCriterion(Inner::THFString<wchar_t>& field, const Inner::THFString<wchar_t>& value);

    Inner::THFString<wchar_t> m_registryPath;
    Inner::THFString<wchar_t> m_serialNumber;
    Inner::THFString<wchar_t> m_vendorName;
    PortType m_portType;
    IOType m_ioType;
    Inner::THFString<wchar_t> m_deviceId;
    USBSDK::SUSBDeviceInfo m_usbDeviceInfo;
};

}  // namespace HalvernFramework::Common::USB
