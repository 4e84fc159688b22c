/*
 * Declares SUDPDevicePort, a port that owns its own copy of a UDP description and one datagram
 * socket. The port counts as open exactly while that socket is open.
 */
#pragma once

#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/Net/SUDPDeviceInfo.h"
#include "hfdll/NetSDK/SDatagramSocket.h"

namespace HalvernFramework::Common::Net {

// One UDP socket bound to the local port and connected to the printer.
class HFDLL_API SUDPDevicePort : public ISDevicePort {
public:
    explicit SUDPDevicePort(const SUDPDeviceInfo& info);
    ~SUDPDevicePort() override;

    bool releasePort() override;
    SDevicePortRes::E open() override;
    bool isOpened() const override;
    SDevicePortRes::E write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout) override;
    SDevicePortRes::E read(void* data, uint32_t size, uint32_t& read, uint32_t timeout) override;
    bool resetReadBuffer() override;
    SDevicePortRes::E requestOnEndpointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                            unsigned short index, void* data, unsigned short length,
                                            uint32_t& transferred, uint32_t timeout) override;
    bool close() override;
    bool getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const override;
    bool getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const override;
    bool getLocalIpAddress(Inner::THFString<wchar_t>& address) const override;

private:
    // These are private, so outside code cannot copy a port and duplicate its socket.
    SUDPDevicePort(const SUDPDevicePort&);
    SUDPDevicePort& operator=(const SUDPDevicePort&);

    // open reads the address, remote port and local port from here. It is kept by value, so the
    // port does not depend on the caller's description.
    SUDPDeviceInfo m_info;
    NetSDK::SDatagramSocket m_socket;
};

}  // namespace HalvernFramework::Common::Net
