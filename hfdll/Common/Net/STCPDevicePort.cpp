/*
 * Implements the TCP port over one stream socket. open runs the shared checks and resolution, then
 * connects to the resolved address at the description's port. Writes and reads go through the
 * shared templates, which return MISUSE while the socket is closed. The open state lives only in
 * the socket, so isOpened, close and the local-address queries all ask it.
 */
#include "hfdll/Common/Net/STCPDevicePort.h"

#include "hfdll/Common/Net/SNetPortCommon.h"

namespace HalvernFramework::Common::Net {

using HalvernFramework::Inner::Report;
using NetSDK::SNetRes;

namespace {
const wchar_t kTcpPortName[] = L"STCPDevicePort";
}

STCPDevicePort::STCPDevicePort(const STCPDeviceInfo& info) : m_info(info)
{
}

STCPDevicePort::~STCPDevicePort()
{
    // A port destroyed while open drops its connection here. A port that was never opened writes
    // the already-closed report instead.
    close();
}

bool STCPDevicePort::releasePort()
{
    return releaseThrough(m_info);
}

SDevicePortRes::E STCPDevicePort::open()
{
    NetSDK::SIPAddress address;
    SDevicePortRes::E result;
    if (!BeginNetPortOpen(kTcpPortName, isOpened(), m_info, NetSDK::SNet::PROTOCOL_TCP, address, result))
        return result;
    // The connect time-out comes from the description. The result goes through TranslateError, so
    // NO_CONNECTION here becomes ACCESS_ERROR, not CORRUPTED.
    const SNetRes::E connected =
        m_socket.connect(NetSDK::SEndpoint(address, m_info.getPort()), m_info.getConnectTimeout());
    Report(kNetPortModule,
           connected == SNetRes::SUCCESS ? L"SUCCESS: STCPDevicePort::open" : L"ERROR: STCPDevicePort::open (connect)");
    return SNetDevicePortUtils::TranslateError(connected);
}

bool STCPDevicePort::isOpened() const
{
    return m_socket.isOpened();
}

SDevicePortRes::E STCPDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    // dumpEnd is empty, so nothing is appended after the dump in the write report.
    return NetPortWrite(kTcpPortName, L"", m_socket, isOpened(), data, size, written, timeout);
}

SDevicePortRes::E STCPDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    return NetPortRead(kTcpPortName, L"", m_socket, isOpened(), data, size, read, timeout);
}

// The port holds no read buffer of its own, so there is nothing to reset and the call reports
// success.
bool STCPDevicePort::resetReadBuffer()
{
    return true;
}

SDevicePortRes::E STCPDevicePort::requestOnEndpointZero(unsigned char, unsigned char, unsigned short, unsigned short,
                                                        void*, unsigned short, uint32_t&, uint32_t)
{
    return NetPortRequestOnEndpointZero(kTcpPortName);
}

bool STCPDevicePort::close()
{
    if (isOpened())
        m_socket.close();
    else
        ReportNetPortAlreadyClosed(kTcpPortName);
    // Returns true whether or not a socket was actually closed.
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
