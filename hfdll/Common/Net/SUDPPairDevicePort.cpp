/*
 * Implements a printer port over two connected UDP sockets. open resolves the address through the
 * shared helpers. It binds and connects the outgoing and incoming sockets in a fixed order, and
 * stores them only when every step succeeded. After that, write uses the outgoing socket and read
 * uses the incoming one. isOpened is true only while both are open. The local addresses are taken
 * from the outgoing socket.
 */
#include "hfdll/Common/Net/SUDPPairDevicePort.h"

#include "hfdll/Common/Net/SNetPortCommon.h"

namespace HalvernFramework::Common::Net {

using HalvernFramework::Inner::Report;
using NetSDK::SDatagramSocket;
using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using NetSDK::SNetRes;

namespace {
// Passed to the shared net-port helpers to tag their reports.
const wchar_t kUdpPairPortName[] = L"SUDPPairDevicePort";
}

// Copies the settings. No socket exists until open succeeds.
SUDPPairDevicePort::SUDPPairDevicePort(const SUDPPairDeviceInfo& info) : m_info(info)
{
}

SUDPPairDevicePort::~SUDPPairDevicePort()
{
    // Closing an already closed port still reports that it was already closed.
    close();
}

bool SUDPPairDevicePort::releasePort()
{
    return releaseThrough(m_info);
}

SDevicePortRes::E SUDPPairDevicePort::open()
{
    SIPAddress address;
    SDevicePortRes::E opened;
    // A false return means open should stop here, and opened already holds the result to hand
    // back.
    if (!BeginNetPortOpen(kUdpPairPortName, isOpened(), m_info, NetSDK::SNet::PROTOCOL_UDP, address, opened))
        return opened;
    // Every socket is created and bound in the family of the resolved address.
    const NetSDK::SNet::Family family = address.family();

    SDatagramSocket outgoing, incoming;
    SNetRes::E result = SNetRes::SUCCESS;
    const wchar_t* failure = nullptr;
    // Each step runs only while the ones before it succeeded.
    auto step = [&](SNetRes::E stepResult, const wchar_t* text) {
        // Keeps the failing step's code so TranslateError can map it, while failure keeps that
        // step's message for the report.
        result = stepResult;
        if (result != SNetRes::SUCCESS)
            failure = text;
    };
    // A broadcast address needs both sockets opened first with the broadcast option on; bind and
    // connect follow for every address.
    if (address == SIPAddress::Broadcast()) {
        step(outgoing.open(family), L"ERROR: SUDPPairDevicePort::open (create outgoing socket)");
        if (!failure)
            step(outgoing.setBroadcast(true), L"ERROR: SUDPPairDevicePort::open (outgoing setBroadcast)");
        if (!failure)
            step(incoming.open(family), L"ERROR: SUDPPairDevicePort::open (create incoming socket)");
        if (!failure)
            step(incoming.setBroadcast(true), L"ERROR: SUDPPairDevicePort::open (incoming setBroadcast)");
    }
    // The outgoing socket binds to the local outgoing port and the incoming socket binds to the
    // local port.
    if (!failure)
        step(outgoing.bind(SEndpoint(m_info.getLocalOutgoingPort(), family), false),
             L"ERROR: SUDPPairDevicePort::open (outgoing bind)");
    if (!failure)
        step(incoming.bind(SEndpoint(m_info.getLocalPort(), family), false),
             L"ERROR: SUDPPairDevicePort::open (incoming bind)");
    // Connecting fixes each socket's peer: printer's remote outgoing port for writes, printer's
    // port for reads.
    if (!failure)
        step(outgoing.connect(SEndpoint(address, m_info.getRemoteOutgoingPort())),
             L"ERROR: SUDPPairDevicePort::open (outgoing connect)");
    if (!failure)
        step(incoming.connect(SEndpoint(address, m_info.getPort())),
             L"ERROR: SUDPPairDevicePort::open (incoming connect)");
    // The locals are closed on failure and the members are left as they were, so a failed open
    // never leaves a half-open pair behind.
    if (failure) {
        Report(kNetPortModule, failure);
        outgoing.close();
        incoming.close();
        return SNetDevicePortUtils::TranslateError(result);
    }
    // The members change only after every step succeeded.
    m_outgoing = outgoing;
    m_incoming = incoming;
    Report(kNetPortModule, L"SUCCESS: SUDPPairDevicePort::open");
    return SDevicePortRes::SUCCESS;
}

bool SUDPPairDevicePort::isOpened() const
{
    // A pair with one socket open counts as closed.
    return m_outgoing.isOpened() && m_incoming.isOpened();
}

SDevicePortRes::E SUDPPairDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    // isOpened is passed so the helper can refuse the write when either socket is closed.
    return NetPortWrite(kUdpPairPortName, L"...", m_outgoing, isOpened(), data, size, written, timeout);
}

SDevicePortRes::E SUDPPairDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    // Reads come only from the incoming socket.
    return NetPortRead(kUdpPairPortName, L"...", m_incoming, isOpened(), data, size, read, timeout);
}

bool SUDPPairDevicePort::resetReadBuffer()
{
    // Nothing is buffered here, so there is nothing to discard.
    return true;
}

SDevicePortRes::E SUDPPairDevicePort::requestOnEndpointZero(unsigned char, unsigned char, unsigned short,
                                                            unsigned short, void*, unsigned short, uint32_t&, uint32_t)
{
    // The arguments are ignored; the shared helper decides the result.
    return NetPortRequestOnEndpointZero(kUdpPairPortName);
}

bool SUDPPairDevicePort::close()
{
    // Returns true whether or not the sockets were open.
    if (isOpened()) {
        m_outgoing.close();
        m_incoming.close();
    } else {
        ReportNetPortAlreadyClosed(kUdpPairPortName);
    }
    return true;
}

bool SUDPPairDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const
{
    // All three overloads take the address from the outgoing socket.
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
