/*
 * Declares SNetDeviceInfo, the value type under the TCP and UDP descriptions. Getters return const
 * references to the stored strings, and setters replace them. The two port hooks are protected
 * here and made public and concrete by the subclasses. Of these fields, the ports' open reads only
 * the address text and the remote port, and the UDP port also reads its local port.
 */
#pragma once

#include "hfdll/Common/ISDeviceInfo.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::Common::Net {

// The network identity of a printer, as discovery fills it. It creates no
// port; its subclasses do.
class HFDLL_API SNetDeviceInfo : public ISDeviceInfo {
public:
    // This is the wide-character string type of every text field. A reference returned by a getter
    // stays valid while the description lives and that field is not set again.
    typedef Inner::THFString<wchar_t> String;

    SNetDeviceInfo();
    explicit SNetDeviceInfo(const wchar_t* ip);
    SNetDeviceInfo(const wchar_t* ip, unsigned short port);
    SNetDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port);
    SNetDeviceInfo(const wchar_t* ip, const wchar_t* linkLocalIp, const wchar_t* localIp, const wchar_t* model,
                   const wchar_t* vendor, const wchar_t* serialNumber, const wchar_t* description,
                   const wchar_t* deviceId, const wchar_t* sysLocation, const wchar_t* sysName);
    SNetDeviceInfo(const SNetDeviceInfo& other);
    SNetDeviceInfo& operator=(const SNetDeviceInfo& other);
    ~SNetDeviceInfo() override;

    // Holds a literal address or a host name. open resolves it with the resolver for the port's
    // protocol, and an empty value makes open fail with MISUSE.
    const String& getIpAddress() const { return m_ipAddress; }
    void setIpAddress(const wchar_t* text);
    void setIpAddress(const String& text);
    const String& getLinkLocalIpAddress() const { return m_linkLocalIpAddress; }
    void setLinkLocalIpAddress(const wchar_t* text);
    void setLinkLocalIpAddress(const String& text);
    const String& getLocalIpAddress() const { return m_localIpAddress; }
    void setLocalIpAddress(const wchar_t* text);
    void setLocalIpAddress(const String& text);
    // open does not read this; it resolves only the address text.
    const String& getDns() const { return m_dns; }
    void setDns(const wchar_t* text);
    void setDns(const String& text);
    // This is the remote port that open connects to. It stays 0 unless a constructor or setPort
    // supplies one.
    unsigned short getPort() const { return m_port; }
    void setPort(unsigned short port) { m_port = port; }
    const String& getModelName() const { return m_modelName; }
    void setModelName(const wchar_t* text);
    void setModelName(const String& text);
    const String& getVendorName() const { return m_vendorName; }
    void setVendorName(const wchar_t* text);
    void setVendorName(const String& text);
    const String& getSerialNumber() const { return m_serialNumber; }
    void setSerialNumber(const wchar_t* text);
    void setSerialNumber(const String& text);
    const String& getDescription() const { return m_description; }
    void setDescription(const wchar_t* text);
    void setDescription(const String& text);
    // The IEEE 1284 device ID text.
    const String& getDeviceId() const { return m_deviceId; }
    void setDeviceId(const wchar_t* text);
    void setDeviceId(const String& text);
    const String& getSysLocation() const { return m_sysLocation; }
    void setSysLocation(const String& text);
    const String& getSysName() const { return m_sysName; }
    void setSysName(const wchar_t* text);
    void setSysName(const String& text);
    // Stays 0 until setIfNumber is called; the ports' open and transfers do not read it.
    int getIfNumber() const { return m_ifNumber; }
    void setIfNumber(int number) { m_ifNumber = number; }
    const String& getMacAddress() const { return m_macAddress; }
    void setMacAddress(const wchar_t* text);
    void setMacAddress(const String& text);

protected:
    // Because these are protected here, only the class hierarchy can call them; STCPDeviceInfo and
    // SUDPDeviceInfo redeclare them as public.
    ISDevicePort* createPort() const override;
    void deletePort(ISDevicePort* port) const override;

private:
    String m_ipAddress;
    String m_linkLocalIpAddress;
    String m_localIpAddress;
    String m_dns;
    unsigned short m_port;
    String m_modelName;
    String m_vendorName;
    String m_serialNumber;
    String m_description;
    String m_deviceId;
    String m_sysLocation;
    String m_sysName;
    int m_ifNumber;
    String m_macAddress;
};

}  // namespace HalvernFramework::Common::Net
