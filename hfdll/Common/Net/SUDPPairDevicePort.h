/*
 * Declares the two-socket UDP printer port that SDevice drives through ISDevicePort. It keeps its
 * own copy of the pair settings and one datagram socket for each direction. Both sockets are
 * filled by open and emptied by close.
 */
#pragma once

#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/Net/SUDPPairDeviceInfo.h"
#include "hfdll/NetSDK/SDatagramSocket.h"

namespace HalvernFramework::Common::Net {

// Two UDP sockets: writes go out from the local outgoing port to the
// printer's remote outgoing port, reads come in on the local port from the
// printer's port.
class HFDLL_API SUDPPairDevicePort : public ISDevicePort {
public:
    explicit SUDPPairDevicePort(const SUDPPairDeviceInfo& info);
    ~SUDPPairDevicePort() override;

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
    // Kept private so nothing outside the class can copy a port and its two socket members.
    SUDPPairDevicePort(const SUDPPairDevicePort&);
    SUDPPairDevicePort& operator=(const SUDPPairDevicePort&);

    // A copy made at construction, so the caller's settings object need not outlive the port.
    SUDPPairDeviceInfo m_info;
    // Bound to the local port and connected to the printer's port; read uses only this socket.
    NetSDK::SDatagramSocket m_incoming;
    // Bound to the local outgoing port; write and the local address queries use it.
    NetSDK::SDatagramSocket m_outgoing;
};

}  // namespace HalvernFramework::Common::Net
