#include "hfdll/Common/Net/SUDPPairDevicePort.h"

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

SUDPPairDevicePort::SUDPPairDevicePort(const SUDPPairDeviceInfo& info)
    : m_info(info)
{
}

SUDPPairDevicePort::~SUDPPairDevicePort()
{
    close();
}

bool SUDPPairDevicePort::releasePort()
{
    const bool closed = close();
    m_info.deletePort(this);
    return closed;
}

SDevicePortRes::E SUDPPairDevicePort::open()
{
    if (isOpened()) {
        Report(kModule, L"SUCCESS: SUDPPairDevicePort::open (already open)");
        return SDevicePortRes::SUCCESS;
    }
    if (m_info.getIpAddress().isEmpty()) {
        Report(kModule, L"ERROR: SUDPPairDevicePort::open (ip address wrong)");
        return SDevicePortRes::MISUSE;
    }
    NetSDK::SHostEntry host;
    const SNetRes::E resolved =
        NetSDK::SResolver(NetSDK::SNet::PROTOCOL_UDP).resolveHostSingle(m_info.getIpAddress(), host);
    if (resolved != SNetRes::SUCCESS)
        return SNetDevicePortUtils::TranslateError(resolved);
    const SIPAddress address = host.endpoint().address();
    const NetSDK::SNet::Family family = address.family();

    SDatagramSocket outgoing, incoming;
    SNetRes::E result = SNetRes::SUCCESS;
    const wchar_t* failure = nullptr;
    // Each step runs only while the ones before it succeeded.
    auto step = [&](SNetRes::E stepResult, const wchar_t* text) {
        result = stepResult;
        if (result != SNetRes::SUCCESS)
            failure = text;
    };
    if (address == SIPAddress::Broadcast()) {
        step(outgoing.open(family), L"ERROR: SUDPPairDevicePort::open (create outgoing socket)");
        if (!failure)
            step(outgoing.setBroadcast(true), L"ERROR: SUDPPairDevicePort::open (outgoing setBroadcast)");
        if (!failure)
            step(incoming.open(family), L"ERROR: SUDPPairDevicePort::open (create incoming socket)");
        if (!failure)
            step(incoming.setBroadcast(true), L"ERROR: SUDPPairDevicePort::open (incoming setBroadcast)");
    }
    if (!failure)
        step(outgoing.bind(SEndpoint(m_info.getLocalOutgoingPort(), family), false),
             L"ERROR: SUDPPairDevicePort::open (outgoing bind)");
    if (!failure)
        step(incoming.bind(SEndpoint(m_info.getLocalPort(), family), false),
             L"ERROR: SUDPPairDevicePort::open (incoming bind)");
    if (!failure)
        step(outgoing.connect(SEndpoint(address, m_info.getRemoteOutgoingPort())),
             L"ERROR: SUDPPairDevicePort::open (outgoing connect)");
    if (!failure)
        step(incoming.connect(SEndpoint(address, m_info.getPort())), L"ERROR: SUDPPairDevicePort::open (incoming connect)");
    if (failure) {
        Report(kModule, failure);
        outgoing.close();
        incoming.close();
        return SNetDevicePortUtils::TranslateError(result);
    }
    m_outgoing = outgoing;
    m_incoming = incoming;
    Report(kModule, L"SUCCESS: SUDPPairDevicePort::open");
    return SDevicePortRes::SUCCESS;
}

bool SUDPPairDevicePort::isOpened() const
{
    return m_outgoing.isOpened() && m_incoming.isOpened();
}

SDevicePortRes::E SUDPPairDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    Report(kModule, L"SUDPPairDevicePort::write buffer: %ts...", SDumpText(data, size).text);
    if (!isOpened()) {
        Report(kModule, L"ERROR: SUDPPairDevicePort::write (port isn't opened)");
        return SDevicePortRes::MISUSE;
    }
    const SNetRes::E result = m_outgoing.send(data, size, timeout, written);
    Report(kModule,
           result == SNetRes::SUCCESS ? L"SUCCESS: SUDPPairDevicePort::write" : L"ERROR: SUDPPairDevicePort::write");
    return SNetDevicePortUtils::TranslateIOError(result);
}

SDevicePortRes::E SUDPPairDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    if (!isOpened()) {
        Report(kModule, L"ERROR: SUDPPairDevicePort::read (port isn't opened)");
        return SDevicePortRes::MISUSE;
    }
    const SNetRes::E result = m_incoming.receive(data, size, timeout, read);
    if (result != SNetRes::SUCCESS) {
        Report(kModule, L"ERROR: SUDPPairDevicePort::read");
        return SNetDevicePortUtils::TranslateIOError(result);
    }
    // The bytes that arrived; the rest of the buffer holds nothing of the device's.
    Report(kModule, L"SUDPPairDevicePort::read buffer: %ts...", SDumpText(data, read).text);
    Report(kModule, L"SUCCESS: SUDPPairDevicePort::read");
    return SDevicePortRes::SUCCESS;
}

bool SUDPPairDevicePort::resetReadBuffer()
{
    return true;
}

SDevicePortRes::E SUDPPairDevicePort::requestOnEndpointZero(unsigned char, unsigned char, unsigned short,
                                                            unsigned short, void*, unsigned short, uint32_t&, uint32_t)
{
    Report(kModule, L"NOT SUPPORTED: SUDPPairDevicePort::requestOnEndpointZero");
    return SDevicePortRes::NOT_SUPPORTED;
}

bool SUDPPairDevicePort::close()
{
    if (isOpened()) {
        m_outgoing.close();
        m_incoming.close();
    } else {
        Report(kModule, L"SUCCESS: SUDPPairDevicePort::close (already close)");
    }
    return true;
}

bool SUDPPairDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const
{
    return SocketLocalAddress(m_outgoing, address);
}

bool SUDPPairDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const
{
    return SocketLocalAddress(m_outgoing, address);
}

bool SUDPPairDevicePort::getLocalIpAddress(HalvernFramework::Inner::THFString<wchar_t>& address) const
{
    return SocketLocalAddress(m_outgoing, address);
}

}  // namespace HalvernFramework::Common::Net
