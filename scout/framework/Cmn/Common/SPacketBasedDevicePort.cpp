/*
 * Wraps an inner ISDevicePort set by setDevicePort and forwards each call to it, answering MISUSE
 * or false while none is set. Only read behaves differently: with a non-zero packet size, a read
 * shorter than one packet reads a whole packet into m_readBuffer, and that read and later ones
 * take bytes from it at m_readOffset until it is used up. Changing the port or the packet size,
 * closing and resetReadBuffer all drop the buffered bytes.
 */
#include "scout/framework/Cmn/Common/SPacketBasedDevicePort.h"

#include <algorithm>
#include <cstring>

namespace HalvernFramework::Common {

SDevicePortRes::E SPacketBasedDevicePort::open()
{
    return m_port ? m_port->open() : SDevicePortRes::MISUSE;
}

bool SPacketBasedDevicePort::isOpened() const
{
    return m_port && m_port->isOpened();
}

SDevicePortRes::E SPacketBasedDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    return m_port ? m_port->write(data, size, written, timeout) : SDevicePortRes::MISUSE;
}

SDevicePortRes::E SPacketBasedDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    if (!m_port)
        return SDevicePortRes::MISUSE;
    // With a packet size of 0 every read passes straight to the inner port.
    if (m_readPacketSize == 0)
        return m_port->read(data, size, read, timeout);
    if (m_readOffset >= m_readBuffer.size()) {
        // With the buffer used up, a read of at least one packet goes straight to the inner port,
        // rounded down to whole packets: with 64-byte packets, a size of 150 asks for 128. A size
        // of 0 asks for 0.
        if (size >= m_readPacketSize || size == 0)
            return m_port->read(data, size - size % m_readPacketSize, read, timeout);
        m_readBuffer.resize(m_readPacketSize);
        m_readOffset = 0;
        const SDevicePortRes::E result = m_port->read(m_readBuffer.data(), m_readPacketSize, read, timeout);
        if (result != SDevicePortRes::SUCCESS) {
            // A failed packet read reports 0 bytes and leaves no partial packet behind.
            read = 0;
            resetReadBufferInternal();
            return result;
        }
        // The buffer is trimmed to the bytes actually received, so a short packet is not padded.
        m_readBuffer.resize(std::min(read, m_readPacketSize));
    }
    // Buffered bytes come before any new inner read. With 64-byte packets a read of 10 returns 10
    // and leaves the offset at 10; a following read of 60 returns the remaining 54.
    const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(m_readBuffer.size()) - m_readOffset);
    if (n > 0)
        std::memcpy(data, m_readBuffer.data() + m_readOffset, n);
    read = n;
    m_readOffset += n;
    return SDevicePortRes::SUCCESS;
}

bool SPacketBasedDevicePort::resetReadBuffer()
{
    if (!m_port)
        return false;
    // The inner port's buffer is reset first, then the local one; the result is the inner port's.
    const bool result = m_port->resetReadBuffer();
    resetReadBufferInternal();
    return result;
}

SDevicePortRes::E SPacketBasedDevicePort::requestOnEndpointZero(unsigned char requestType, unsigned char request,
                                                                unsigned short value, unsigned short index, void* data,
                                                                unsigned short length, uint32_t& transferred,
                                                                uint32_t timeout)
{
    if (!m_port)
        return SDevicePortRes::MISUSE;
    return m_port->requestOnEndpointZero(requestType, request, value, index, data, length, transferred, timeout);
}

bool SPacketBasedDevicePort::close()
{
    if (!m_port)
        return false;
    // Buffered bytes are dropped before the inner port closes.
    resetReadBufferInternal();
    return m_port->close();
}

bool SPacketBasedDevicePort::getLocalIpAddress(unsigned char (&address)[16]) const
{
    return m_port && m_port->getLocalIpAddress(address);
}

bool SPacketBasedDevicePort::getLocalIpAddress(unsigned char (&address)[4]) const
{
    return m_port && m_port->getLocalIpAddress(address);
}

bool SPacketBasedDevicePort::getLocalIpAddress(HFString& address) const
{
    return m_port && m_port->getLocalIpAddress(address);
}

void SPacketBasedDevicePort::setDevicePort(ISDevicePort* port)
{
    // Bytes buffered from the old port must not be served as the new port's data.
    resetReadBufferInternal();
    m_port = port;
}

void SPacketBasedDevicePort::setReadPacketSize(uint32_t size)
{
    // A buffer filled under the old packet size is dropped before the size changes.
    resetReadBufferInternal();
    m_readPacketSize = size;
}

void SPacketBasedDevicePort::resetReadBufferInternal()
{
    m_readBuffer.clear();
    m_readOffset = 0;
}

}  // namespace HalvernFramework::Common
