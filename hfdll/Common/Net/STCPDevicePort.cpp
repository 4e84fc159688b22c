#include "hfdll/Common/Net/STCPDevicePort.h"

#include "hfdll/Common/Net/SNetDevicePortUtils.h"
#include "hfdll/Common/Net/SNetPortAddress.h"
#include "hfdll/Common/SReport.h"
#include "hfdll/NetSDK/SResolver.h"

namespace HalvernFramework::Common::Net {

using HalvernFramework::Inner::Report;
using HalvernFramework::Inner::SDumpText;
using NetSDK::SNetRes;

namespace {
const wchar_t kModule[] = L"HF_CMN_NET";
}

STCPDevicePort::STCPDevicePort(const STCPDeviceInfo& info)
    : m_info(info)
{
}

STCPDevicePort::~STCPDevicePort()
{
    close();
}

bool STCPDevicePort::releasePort()
{
    const bool closed = close();
    m_info.deletePort(this);
    return closed;
}

SDevicePortRes::E STCPDevicePort::open()
{
    if (isOpened()) {
        Report(kModule, L"SUCCESS: STCPDevicePort::open (already open)");
        return SDevicePortRes::SUCCESS;
    }
    if (m_info.getIpAddress().isEmpty()) {
        Report(kModule, L"ERROR: STCPDevicePort::open (ip address wrong)");
        return SDevicePortRes::MISUSE;
    }
    NetSDK::SHostEntry host;
    const SNetRes::E resolved = NetSDK::SResolver(NetSDK::SNet::PROTOCOL_TCP).resolveHostSingle(m_info.getIpAddress(), host);
    if (resolved != SNetRes::SUCCESS)
        return SNetDevicePortUtils::TranslateError(resolved);
    const NetSDK::SEndpoint endpoint(host.endpoint().address(), m_info.getPort());
    const SNetRes::E connected = m_socket.connect(endpoint, m_info.getConnectTimeout());
    Report(kModule, connected == SNetRes::SUCCESS ? L"SUCCESS: STCPDevicePort::open"
                                                  : L"ERROR: STCPDevicePort::open (connect)");
    return SNetDevicePortUtils::TranslateError(connected);
}

bool STCPDevicePort::isOpened() const
{
    return m_socket.isOpened();
}

SDevicePortRes::E STCPDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    Report(kModule, L"STCPDevicePort::write buffer: %ts", SDumpText(data, size).text);
    if (!isOpened()) {
        Report(kModule, L"ERROR: STCPDevicePort::write (port isn't opened)");
        return SDevicePortRes::MISUSE;
    }
    const SNetRes::E result = m_socket.send(data, size, timeout, written);
    Report(kModule, result == SNetRes::SUCCESS ? L"SUCCESS: STCPDevicePort::write" : L"ERROR: STCPDevicePort::write");
    return SNetDevicePortUtils::TranslateIOError(result);
}

SDevicePortRes::E STCPDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    if (!isOpened()) {
        Report(kModule, L"ERROR: STCPDevicePort::read (port isn't opened)");
        return SDevicePortRes::MISUSE;
    }
    const SNetRes::E result = m_socket.receive(data, size, timeout, read);
    if (result != SNetRes::SUCCESS) {
        Report(kModule, L"ERROR: STCPDevicePort::read");
        return SNetDevicePortUtils::TranslateIOError(result);
    }
    Report(kModule, L"STCPDevicePort::read buffer: %ts", SDumpText(data, read).text);
    Report(kModule, L"SUCCESS: STCPDevicePort::read");
    return SDevicePortRes::SUCCESS;
}

bool STCPDevicePort::resetReadBuffer()
{
    return true;
}

SDevicePortRes::E STCPDevicePort::requestOnEndpointZero(unsigned char, unsigned char, unsigned short, unsigned short,
                                                        void*, unsigned short, uint32_t&, uint32_t)
{
    Report(kModule, L"NOT SUPPORTED: STCPDevicePort::requestOnEndpointZero");
    return SDevicePortRes::NOT_SUPPORTED;
}

bool STCPDevicePort::close()
{
    if (isOpened())
        m_socket.close();
    else
        Report(kModule, L"SUCCESS: STCPDevicePort::close (already close)");
    return true;
}

bool STCPDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const
{
    return SocketLocalAddress(m_socket, address);
}

bool STCPDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const
{
    return SocketLocalAddress(m_socket, address);
}

bool STCPDevicePort::getLocalIpAddress(HalvernFramework::Inner::THFString<wchar_t>& address) const
{
    return SocketLocalAddress(m_socket, address);
}

}  // namespace HalvernFramework::Common::Net
