/*
 * Builds and edits the network description of a printer. The description is a set of wide strings
 * for addresses, identity and location, plus a remote port and an interface number. Every
 * constructor sets the port and the interface number to 0 and leaves any string it is not given
 * empty. Each text field except the system location has two setters, one for a raw wide string and
 * one for a String, and both replace the whole field. The base class hands out no port; the TCP
 * and UDP descriptions override the two port hooks.
 */
#include "hfdll/Common/Net/SNetDeviceInfo.h"

namespace HalvernFramework::Common::Net {

// Port and interface number start at 0 and every string is default-constructed, so the address
// text is empty until a setter fills it.
SNetDeviceInfo::SNetDeviceInfo() : m_port(0), m_ifNumber(0)
{
}

SNetDeviceInfo::SNetDeviceInfo(const wchar_t* ip) : m_ipAddress(ip), m_port(0), m_ifNumber(0)
{
}

SNetDeviceInfo::SNetDeviceInfo(const wchar_t* ip, unsigned short port) : m_ipAddress(ip), m_port(port), m_ifNumber(0)
{
}

// The DNS name is stored beside the address text, but the ports' open resolves only the address
// text.
SNetDeviceInfo::SNetDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port)
    : m_ipAddress(ip), m_dns(dns), m_port(port), m_ifNumber(0)
{
}

// This is the form discovery fills: addresses and identity strings are set, the DNS name and MAC
// address stay empty, and the port and interface number stay at 0.
SNetDeviceInfo::SNetDeviceInfo(const wchar_t* ip, const wchar_t* linkLocalIp, const wchar_t* localIp,
                               const wchar_t* model, const wchar_t* vendor, const wchar_t* serialNumber,
                               const wchar_t* description, const wchar_t* deviceId, const wchar_t* sysLocation,
                               const wchar_t* sysName)
    : m_ipAddress(ip), m_linkLocalIpAddress(linkLocalIp), m_localIpAddress(localIp), m_port(0), m_modelName(model),
      m_vendorName(vendor), m_serialNumber(serialNumber), m_description(description), m_deviceId(deviceId),
      m_sysLocation(sysLocation), m_sysName(sysName), m_ifNumber(0)
{
}

// The defaulted copy and assignment go member by member over all fourteen fields.
SNetDeviceInfo::SNetDeviceInfo(const SNetDeviceInfo& other) = default;
SNetDeviceInfo& SNetDeviceInfo::operator=(const SNetDeviceInfo& other) = default;
SNetDeviceInfo::~SNetDeviceInfo()
{
}

// Callers must expect nullptr here, the same value the subclasses return when their allocation
// fails.
ISDevicePort* SNetDeviceInfo::createPort() const
{
    return nullptr;
}

// createPort created nothing, so there is nothing to free.
void SNetDeviceInfo::deletePort(ISDevicePort*) const
{
}

// The system location has only this String overload, unlike the other text fields.
void SNetDeviceInfo::setSysLocation(const String& text)
{
    m_sysLocation = text;
}

// The raw-pointer setters use assign and the String setters use assignment, and both replace the
// field. This address text is the one BeginNetPortOpen tests for emptiness and then resolves.
void SNetDeviceInfo::setIpAddress(const wchar_t* text)
{
    m_ipAddress.assign(text);
}

void SNetDeviceInfo::setIpAddress(const String& text)
{
    m_ipAddress = text;
}

void SNetDeviceInfo::setLinkLocalIpAddress(const wchar_t* text)
{
    m_linkLocalIpAddress.assign(text);
}

void SNetDeviceInfo::setLinkLocalIpAddress(const String& text)
{
    m_linkLocalIpAddress = text;
}

void SNetDeviceInfo::setLocalIpAddress(const wchar_t* text)
{
    m_localIpAddress.assign(text);
}

void SNetDeviceInfo::setLocalIpAddress(const String& text)
{
    m_localIpAddress = text;
}

void SNetDeviceInfo::setDns(const wchar_t* text)
{
    m_dns.assign(text);
}

void SNetDeviceInfo::setDns(const String& text)
{
    m_dns = text;
}

void SNetDeviceInfo::setModelName(const wchar_t* text)
{
    m_modelName.assign(text);
}

void SNetDeviceInfo::setModelName(const String& text)
{
    m_modelName = text;
}

void SNetDeviceInfo::setVendorName(const wchar_t* text)
{
    m_vendorName.assign(text);
}

void SNetDeviceInfo::setVendorName(const String& text)
{
    m_vendorName = text;
}

void SNetDeviceInfo::setSerialNumber(const wchar_t* text)
{
    m_serialNumber.assign(text);
}

void SNetDeviceInfo::setSerialNumber(const String& text)
{
    m_serialNumber = text;
}

void SNetDeviceInfo::setDescription(const wchar_t* text)
{
    m_description.assign(text);
}

void SNetDeviceInfo::setDescription(const String& text)
{
    m_description = text;
}

void SNetDeviceInfo::setDeviceId(const wchar_t* text)
{
    m_deviceId.assign(text);
}

void SNetDeviceInfo::setDeviceId(const String& text)
{
    m_deviceId = text;
}

void SNetDeviceInfo::setSysName(const wchar_t* text)
{
    m_sysName.assign(text);
}

void SNetDeviceInfo::setSysName(const String& text)
{
    m_sysName = text;
}

void SNetDeviceInfo::setMacAddress(const wchar_t* text)
{
    m_macAddress.assign(text);
}

void SNetDeviceInfo::setMacAddress(const String& text)
{
    m_macAddress = text;
}

}  // namespace HalvernFramework::Common::Net
