/*
 * Holds what a network search learned about one printer: its addresses, port number, identity
 * texts, interface number, MAC address and the maker's own text. It is a plain copyable value with
 * paired getters and setters, and no setter checks its value. createPort returns null, so a device
 * that is not already open answers UNKNOWN when opened with this description. The InfoMask bits
 * name the groups of members a search is asked to fill.
 */
#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/ISDeviceInfo.h"
#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::Common::Net {

// A printer found on the network, as the discovery fills it; it makes no port.
class SNetDeviceInfo : public ISDeviceInfo {
public:
    // Which groups of members a search fetches.
    enum InfoMask : uint32_t {
        INFO_DEVICE_ID = 0x001,  // device ID, model name, vendor name
        // Each value is a single bit, so several groups can be ORed into one mask; the bit 0x004
        // has no name here.
        INFO_DESCRIPTION = 0x002,
        INFO_SERIAL_NUMBER = 0x008,
        INFO_SYS_NAME = 0x010,
        INFO_SYS_LOCATION = 0x020,
        INFO_IF_NUMBER = 0x040,
        INFO_MAC_ADDRESS = 0x080,
        INFO_MAKER_TEXT = 0x100
    };

    // The port and the interface number start at 0, and the timings keep the base class defaults.
    SNetDeviceInfo() : m_port(0), m_ifNumber(0) {}
    SNetDeviceInfo(const SNetDeviceInfo& other) = default;
    SNetDeviceInfo& operator=(const SNetDeviceInfo& other) = default;
    ~SNetDeviceInfo() override = default;

    // No port can be made from a network description, so deletePort has nothing to end and ignores
    // its argument.
    ISDevicePort* createPort() const override { return nullptr; }
    void deletePort(ISDevicePort*) const override {}

    // The three addresses are held as text, and the setters take any string without parsing it.
    const HFString& getIpAddress() const { return m_ipAddress; }
    void setIpAddress(const HFString& value) { m_ipAddress = value; }
    const HFString& getLinkLocalIpAddress() const { return m_linkLocalIpAddress; }
    void setLinkLocalIpAddress(const HFString& value) { m_linkLocalIpAddress = value; }
    const HFString& getLocalIpAddress() const { return m_localIpAddress; }
    void setLocalIpAddress(const HFString& value) { m_localIpAddress = value; }
    const HFString& getDns() const { return m_dns; }
    void setDns(const HFString& value) { m_dns = value; }
    // A 16-bit port number, 0 until it is set.
    uint16_t getPort() const { return m_port; }
    void setPort(uint16_t value) { m_port = value; }
    const HFString& getModelName() const { return m_modelName; }
    void setModelName(const HFString& value) { m_modelName = value; }
    const HFString& getVendorName() const { return m_vendorName; }
    void setVendorName(const HFString& value) { m_vendorName = value; }
    const HFString& getSerialNumber() const { return m_serialNumber; }
    void setSerialNumber(const HFString& value) { m_serialNumber = value; }
    const HFString& getDescription() const { return m_description; }
    void setDescription(const HFString& value) { m_description = value; }
    const HFString& getDeviceId() const { return m_deviceId; }
    void setDeviceId(const HFString& value) { m_deviceId = value; }
    const HFString& getSysLocation() const { return m_sysLocation; }
    void setSysLocation(const HFString& value) { m_sysLocation = value; }
    const HFString& getSysName() const { return m_sysName; }
    void setSysName(const HFString& value) { m_sysName = value; }
    // Signed, unlike the port number, and 0 until it is set.
    int32_t getIfNumber() const { return m_ifNumber; }
    void setIfNumber(int32_t value) { m_ifNumber = value; }
    const HFString& getMacAddress() const { return m_macAddress; }
    void setMacAddress(const HFString& value) { m_macAddress = value; }
    // The text the maker's own object holds.
    const HFString& getMakerText() const { return m_makerText; }
    void setMakerText(const HFString& value) { m_makerText = value; }

private:
    HFString m_ipAddress;
    HFString m_linkLocalIpAddress;
    HFString m_localIpAddress;
    HFString m_dns;
    uint16_t m_port;
    HFString m_modelName;
    HFString m_vendorName;
    HFString m_serialNumber;
    HFString m_description;
    HFString m_deviceId;
    HFString m_sysLocation;
    HFString m_sysName;
    int32_t m_ifNumber;
    HFString m_macAddress;
    HFString m_makerText;
};

}  // namespace HalvernFramework::Common::Net
