#pragma once

#include <vector>

#include "scout/framework/Cmn/Common/ISDevicePort.h"

namespace HalvernFramework::Common {

// A read buffer in front of another port: reads shorter than one packet are
// served from a whole packet read from the inner port, so the device is
// always asked for whole packets. Everything else passes through.
class SPacketBasedDevicePort : public ISDevicePort {
public:
    SPacketBasedDevicePort() : m_port(nullptr), m_readOffset(0), m_readPacketSize(0) {}

    SDevicePortRes::E open() override;
    bool isOpened() const override;
    SDevicePortRes::E write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout) override;
    SDevicePortRes::E read(void* data, uint32_t size, uint32_t& read, uint32_t timeout) override;
    bool resetReadBuffer() override;
    SDevicePortRes::E requestOnEndpointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                            unsigned short index, void* data, unsigned short length,
                                            uint32_t& transferred, uint32_t timeout) override;
    bool close() override;
    bool getLocalIpAddress(unsigned char (&address)[16]) const override;
    bool getLocalIpAddress(unsigned char (&address)[4]) const override;
    bool getLocalIpAddress(HFString& address) const override;

    // The inner port is not owned; 0 bytes per packet reads unbuffered.
    void setDevicePort(ISDevicePort* port);
    void setReadPacketSize(uint32_t size);

private:
    void resetReadBufferInternal();

    ISDevicePort* m_port;
    std::vector<unsigned char> m_readBuffer;
    uint32_t m_readOffset;
    uint32_t m_readPacketSize;
};

}  // namespace HalvernFramework::Common
