/*
 * Gives the TCP description its port factory. createPort builds an STCPDevicePort that keeps its
 * own copy of this description, and deletePort hands the port to DestroyPort.
 */
#include "hfdll/Common/Net/STCPDeviceInfo.h"

#include <new>

#include "hfdll/Common/Net/STCPDevicePort.h"

namespace HalvernFramework::Common::Net {

STCPDeviceInfo::STCPDeviceInfo()
{
}

STCPDeviceInfo::STCPDeviceInfo(const wchar_t* ip) : SNetDeviceInfo(ip)
{
}

STCPDeviceInfo::STCPDeviceInfo(const wchar_t* ip, unsigned short port) : SNetDeviceInfo(ip, port)
{
}

STCPDeviceInfo::STCPDeviceInfo(const wchar_t* ip, const wchar_t* dns, unsigned short port)
    : SNetDeviceInfo(ip, dns, port)
{
}

// Takes every base field from any network description, so a discovered SNetDeviceInfo can become a
// TCP one.
STCPDeviceInfo::STCPDeviceInfo(const SNetDeviceInfo& other) : SNetDeviceInfo(other)
{
}

STCPDeviceInfo::STCPDeviceInfo(const STCPDeviceInfo& other) = default;
STCPDeviceInfo& STCPDeviceInfo::operator=(const STCPDeviceInfo& other) = default;
STCPDeviceInfo::~STCPDeviceInfo()
{
}

ISDevicePort* STCPDeviceInfo::createPort() const
{
    // The non-throwing new yields nullptr when memory runs out, so the caller gets the same
    // nullptr as from the base class.
    return new (std::nothrow) STCPDevicePort(*this);
}

void STCPDeviceInfo::deletePort(ISDevicePort* port) const
{
    DestroyPort(port);
}

}  // namespace HalvernFramework::Common::Net
