#pragma once

#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/SDynamicBuffer.h"

namespace HalvernFramework::Common {

// Reads from an inner port in packets of a fixed size and hands them out in
// whatever pieces the caller asks for; everything else passes through. The
// inner port is not owned. Subclasses supply releasePort.
class HFDLL_API SPacketBasedDevicePort : public ISDevicePort {
public:
    SPacketBasedDevicePort();
    ~SPacketBasedDevicePort() override;

    void setDevicePort(ISDevicePort* port);
    // 0 turns the read-ahead off.
    void setReadPacketSize(uint32_t size);

    SDevicePortRes::E open() override;
    bool isOpened() const override;
    SDevicePortRes::E write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout) override;
    // Serves from the packet read ahead while it lasts, never mixing its bytes
    // with a new inner read. With nothing buffered, a request of a packet or
    // more reads whole packets straight into the caller's memory, and a
    // smaller one reads one packet ahead.
    SDevicePortRes::E read(void* data, uint32_t size, uint32_t& read, uint32_t timeout) override;
    bool resetReadBuffer() override;
    SDevicePortRes::E requestOnEndpointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                            unsigned short index, void* data, unsigned short length,
                                            uint32_t& transferred, uint32_t timeout) override;
    bool close() override;
    bool getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const override;
    bool getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const override;
    bool getLocalIpAddress(Inner::THFString<wchar_t>& address) const override;

protected:
    ISDevicePort* devicePort() const { return m_port; }

private:
    uint32_t getReadBuffSize() const;
    void resetReadBufferInternal();

    ISDevicePort* m_port;
    SDynamicBuffer<unsigned char> m_readBuffer;
    uint32_t m_readPosition;
    uint32_t m_readPacketSize;
};

}  // namespace HalvernFramework::Common
