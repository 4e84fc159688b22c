#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/ISIdDeviceInfo.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"

namespace HalvernFramework::Common::USB {

// A USB printer: its identity, which the port searches for, and the
// enumerated record behind it, which the port opens without a search while
// the record is valid. Copies share the record; changing the vendor id,
// product id or model name resets it for every copy.
class SUSBDeviceInfo : public ISIdDeviceInfo {
public:
    // Which endpoints a port of the description opens.
    enum PortType { OnlyPipes = 0, OnlyEPZ = 1, PipesAndEPZ = 2 };

    explicit SUSBDeviceInfo(const USBSDK::SUSBDeviceInfo& device);
    SUSBDeviceInfo(const SUSBDeviceInfo& other) = default;
    SUSBDeviceInfo& operator=(const SUSBDeviceInfo& other) = default;
    ~SUSBDeviceInfo() override = default;

    ISDevicePort* createPort() const override;
    void deletePort(ISDevicePort* port) const override;

    void setModelName(const wchar_t* name) override;
    void setModelName(const HFString& name) override;
    void setVendorId(uint16_t id) override;
    void setProductId(uint16_t id) override;

    // The device path of the printing interface: a search key of the port.
    const HFString& getRegistryPath() const { return m_registryPath; }
    const HFString& getSerialNumber() const { return m_serialNumber; }
    const HFString& getVendorName() const { return m_vendorName; }
    PortType getPortType() const { return m_portType; }
    void setPortType(PortType type) { m_portType = type; }
    uint32_t getIoType() const { return m_ioType; }
    // The IEEE 1284 device ID the enumeration read.
    const HFString& getDeviceId() const { return m_deviceId; }
    const USBSDK::SUSBDeviceInfo& getUSBDeviceInfo() const { return m_usbDeviceInfo; }

private:
    HFString m_registryPath;
    HFString m_serialNumber;
    HFString m_vendorName;
    PortType m_portType;
    uint32_t m_ioType;  // kept and copied; nothing reads it
    HFString m_deviceId;
    USBSDK::SUSBDeviceInfo m_usbDeviceInfo;
    HFString m_spare;  // kept and copied; always empty
};

}  // namespace HalvernFramework::Common::USB
