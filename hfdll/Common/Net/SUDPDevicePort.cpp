/*
 * Implements the UDP port. open runs the shared checks and resolution, then builds a datagram
 * socket in a local variable. A broadcast address first gets an explicit open and the broadcast
 * option. Every address is then bound to the description's local port and connected to the remote
 * port. Only a socket that passed every step is stored in m_socket, so a failed open leaves the
 * port closed. Transfers go through the shared templates, with an ellipsis after each dump.
 */
#include "hfdll/Common/Net/SUDPDevicePort.h"

#include "hfdll/Common/Net/SNetPortCommon.h"

namespace HalvernFramework::Common::Net {

using HalvernFramework::Inner::Report;
using NetSDK::SDatagramSocket;
using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using NetSDK::SNetRes;

namespace {
const wchar_t kUdpPortName[] = L"SUDPDevicePort";
}

SUDPDevicePort::SUDPDevicePort(const SUDPDeviceInfo& info) : m_info(info)
{
}

SUDPDevicePort::~SUDPDevicePort()
{
    close();
}

bool SUDPDevicePort::releasePort()
{
    return releaseThrough(m_info);
}

SDevicePortRes::E SUDPDevicePort::open()
{
    SIPAddress address;
    SDevicePortRes::E opened;
    if (!BeginNetPortOpen(kUdpPortName, isOpened(), m_info, NetSDK::SNet::PROTOCOL_UDP, address, opened))
        return opened;

    // Built locally so that the member is replaced only after a complete setup.
    SDatagramSocket socket;
    SNetRes::E result = SNetRes::SUCCESS;
    // Holds the report text of the first failing step. Once it is set, the remaining steps are
    // skipped and result keeps that step's code.
    const wchar_t* failure = nullptr;
    // Only the broadcast address takes this branch. For any other address the socket reaches bind
    // without an explicit open in this method.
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
        // The local endpoint pairs the description's local port with the resolved address's
        // family. For example, an IPv6 printer gets an IPv6 bind.
        result = socket.bind(SEndpoint(m_info.getLocalPort(), address.family()), false);
        if (result != SNetRes::SUCCESS)
            failure = L"ERROR: SUDPDevicePort::open (bind)";
    }
    if (!failure) {
        // Fixes the printer's address and remote port on the socket; the transfer templates pass
        // no endpoint of their own.
        result = socket.connect(SEndpoint(address, m_info.getPort()));
        if (result != SNetRes::SUCCESS)
            failure = L"ERROR: SUDPDevicePort::open (connect)";
    }
    // On failure: one report, the local socket closed, and the step's result translated. For
    // example, a bind that fails with ADDRESS_ERROR returns ACCESS_ERROR.
    if (failure) {
        Report(kNetPortModule, failure);
        socket.close();
        return SNetDevicePortUtils::TranslateError(result);
    }
    m_socket = socket;
    Report(kNetPortModule, L"SUCCESS: SUDPDevicePort::open");
    return SDevicePortRes::SUCCESS;
}

bool SUDPDevicePort::isOpened() const
{
    return m_socket.isOpened();
}

SDevicePortRes::E SUDPDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    // Apart from the port name, the ellipsis after each dump is the only thing that differs from
    // the TCP port's transfers.
    return NetPortWrite(kUdpPortName, L"...", m_socket, isOpened(), data, size, written, timeout);
}

SDevicePortRes::E SUDPDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    return NetPortRead(kUdpPortName, L"...", m_socket, isOpened(), data, size, read, timeout);
}

bool SUDPDevicePort::resetReadBuffer()
{
    return true;
}

SDevicePortRes::E SUDPDevicePort::requestOnEndpointZero(unsigned char, unsigned char, unsigned short, unsigned short,
                                                        void*, unsigned short, uint32_t&, uint32_t)
{
    return NetPortRequestOnEndpointZero(kUdpPortName);
}

bool SUDPDevicePort::close()
{
    if (isOpened())
        m_socket.close();
    else
        ReportNetPortAlreadyClosed(kUdpPortName);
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
