/*
 * Declares STCPDevicePort, a port that owns its own copy of a TCP description and one stream
 * socket. The port is open exactly while that socket is open.
 */
#pragma once

#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/Net/STCPDeviceInfo.h"
#include "hfdll/NetSDK/SStreamSocket.h"

namespace HalvernFramework::Common::Net {

// One TCP stream to the description's ip:port.
class HFDLL_API STCPDevicePort : public ISDevicePort {
public:
    explicit STCPDevicePort(const STCPDeviceInfo& info);
    ~STCPDevicePort() override;

    bool releasePort() override;
    // Resolves the address text (literal or name) and connects within the
    // description's connect time-out.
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
    // These are private, so outside code cannot copy or assign a port and so duplicate its socket.
    STCPDevicePort(const STCPDevicePort&);
    STCPDevicePort& operator=(const STCPDevicePort&);

    // Held by value, so the port keeps working after the description it was built from is gone.
    STCPDeviceInfo m_info;
    NetSDK::SStreamSocket m_socket;
};

}  // namespace HalvernFramework::Common::Net
