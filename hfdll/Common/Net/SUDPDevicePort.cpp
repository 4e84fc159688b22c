#include "hfdll/Common/Net/SUDPDevicePort.h"

#include "hfdll/Common/Net/SNetDevicePortUtils.h"
#include "hfdll/Common/Net/SNetPortAddress.h"
#include "hfdll/Common/SReport.h"
#include "hfdll/NetSDK/SResolver.h"

namespace HalvernFramework::Common::Net {

using HalvernFramework::Inner::Report;
using HalvernFramework::Inner::SDumpText;
using NetSDK::SDatagramSocket;
using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using NetSDK::SNetRes;

namespace {
const wchar_t kModule[] = L"HF_CMN_NET";
}

SUDPDevicePort::SUDPDevicePort(const SUDPDeviceInfo& info)
    : m_info(info)
{
}

SUDPDevicePort::~SUDPDevicePort()
{
    close();
}

bool SUDPDevicePort::releasePort()
{
    const bool closed = close();
    m_info.deletePort(this);
    return closed;
}

SDevicePortRes::E SUDPDevicePort::open()
{
    if (isOpened()) {
        Report(kModule, L"SUCCESS: SUDPDevicePort::open (already open)");
        return SDevicePortRes::SUCCESS;
    }
    if (m_info.getIpAddress().isEmpty()) {
        Report(kModule, L"ERROR: SUDPDevicePort::open (ip address wrong)");
        return SDevicePortRes::MISUSE;
    }
    NetSDK::SHostEntry host;
    const SNetRes::E resolved =
        NetSDK::SResolver(NetSDK::SNet::PROTOCOL_UDP).resolveHostSingle(m_info.getIpAddress(), host);
    if (resolved != SNetRes::SUCCESS)
        return SNetDevicePortUtils::TranslateError(resolved);
    const SIPAddress address = host.endpoint().address();

    SDatagramSocket socket;
    SNetRes::E result = SNetRes::SUCCESS;
    const wchar_t* failure = nullptr;
    if (address == SIPAddress::Broadcast()) {
        result = socket.open(address.family());
        if (result != SNetRes::SUCCESS) {
            failure = L"ERROR: SUDPDevicePort::open (create socket)";
        } else {
            result = socket.setBroadcast(true);
            if (result != SNetRes::SUCCESS)
                failure = L"ERROR: SUDPDevicePort::open (setBroadcast)";
        }
    }
    if (!failure) {
        result = socket.bind(SEndpoint(m_info.getLocalPort(), address.family()), false);
        if (result != SNetRes::SUCCESS)
            failure = L"ERROR: SUDPDevicePort::open (bind)";
    }
    if (!failure) {
        result = socket.connect(SEndpoint(address, m_info.getPort()));
        if (result != SNetRes::SUCCESS)
            failure = L"ERROR: SUDPDevicePort::open (connect)";
    }
    if (failure) {
        Report(kModule, failure);
        socket.close();
        return SNetDevicePortUtils::TranslateError(result);
    }
    m_socket = socket;
    Report(kModule, L"SUCCESS: SUDPDevicePort::open");
    return SDevicePortRes::SUCCESS;
}

bool SUDPDevicePort::isOpened() const
{
    return m_socket.isOpened();
}

SDevicePortRes::E SUDPDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    Report(kModule, L"SUDPDevicePort::write buffer: %ts...", SDumpText(data, size).text);
    if (!isOpened()) {
        Report(kModule, L"ERROR: SUDPDevicePort::write (port isn't opened)");
        return SDevicePortRes::MISUSE;
    }
    const SNetRes::E result = m_socket.send(data, size, timeout, written);
    Report(kModule, result == SNetRes::SUCCESS ? L"SUCCESS: SUDPDevicePort::write" : L"ERROR: SUDPDevicePort::write");
    return SNetDevicePortUtils::TranslateIOError(result);
}

SDevicePortRes::E SUDPDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    if (!isOpened()) {
        Report(kModule, L"ERROR: SUDPDevicePort::read (port isn't opened)");
        return SDevicePortRes::MISUSE;
    }
    const SNetRes::E result = m_socket.receive(data, size, timeout, read);
    if (result != SNetRes::SUCCESS) {
        Report(kModule, L"ERROR: SUDPDevicePort::read");
        return SNetDevicePortUtils::TranslateIOError(result);
    }
    // The bytes that arrived; the rest of the buffer holds nothing of the device's.
    Report(kModule, L"SUDPDevicePort::read buffer: %ts...", SDumpText(data, read).text);
    Report(kModule, L"SUCCESS: SUDPDevicePort::read");
    return SDevicePortRes::SUCCESS;
}

bool SUDPDevicePort::resetReadBuffer()
{
    return true;
}

SDevicePortRes::E SUDPDevicePort::requestOnEndpointZero(unsigned char, unsigned char, unsigned short, unsigned short,
                                                        void*, unsigned short, uint32_t&, uint32_t)
{
    Report(kModule, L"NOT SUPPORTED: SUDPDevicePort::requestOnEndpointZero");
    return SDevicePortRes::NOT_SUPPORTED;
}

bool SUDPDevicePort::close()
{
    if (isOpened())
        m_socket.close();
    else
        Report(kModule, L"SUCCESS: SUDPDevicePort::close (already close)");
    return true;
}

bool SUDPDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const
{
    return SocketLocalAddress(m_socket, address);
}

bool SUDPDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const
{
    return SocketLocalAddress(m_socket, address);
}

bool SUDPDevicePort::getLocalIpAddress(HalvernFramework::Inner::THFString<wchar_t>& address) const
{
    return SocketLocalAddress(m_socket, address);
}

}  // namespace HalvernFramework::Common::Net
