/*
 * Adds an optional read-ahead over an inner port: a read smaller than a packet fetches one whole
 * packet into a private buffer, and later reads are served from that buffer until it runs out.
 * Writes, control requests, open state and address queries go straight to the inner port, and each
 * returns MISUSE or false when no inner port is set. The buffer and its position are cleared
 * whenever the port, the packet size, the read buffer or the connection changes. This way bytes
 * read under one setup are never handed out under another.
 */
#include "hfdll/Common/SPacketBasedDevicePort.h"

#include <cstring>

namespace HalvernFramework::Common {

SPacketBasedDevicePort::SPacketBasedDevicePort() : m_port(nullptr), m_readPosition(0), m_readPacketSize(0)
{
}

SPacketBasedDevicePort::~SPacketBasedDevicePort()
{
}

void SPacketBasedDevicePort::setDevicePort(ISDevicePort* port)
{
    // Cleared first so bytes fetched from the previous port are not served as if they came from
    // the new one.
    resetReadBufferInternal();
    m_port = port;
}

void SPacketBasedDevicePort::setReadPacketSize(uint32_t size)
{
    resetReadBufferInternal();
    m_readPacketSize = size;
}

uint32_t SPacketBasedDevicePort::getReadBuffSize() const
{
    return m_readBuffer.size();
}

void SPacketBasedDevicePort::resetReadBufferInternal()
{
    m_readBuffer.clear();
    m_readPosition = 0;
}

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
    if (!m_port)
        return SDevicePortRes::MISUSE;
    return m_port->write(data, size, written, timeout);
}

SDevicePortRes::E SPacketBasedDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    if (!m_port)
        return SDevicePortRes::MISUSE;
    if (m_readPacketSize == 0)
        return m_port->read(data, size, read, timeout);
    // With the buffer drained, the request is rounded down to whole packets and read directly:
    // with 1024-byte packets, a request for 2500 asks the port for 2048, and a request for 0
    // passes straight through.
    if (m_readPosition >= getReadBuffSize()) {
        const uint32_t packets = size / m_readPacketSize;
        if (packets > 0 || size == 0)
            return m_port->read(data, packets * m_readPacketSize, read, timeout);
        // A request smaller than one packet, say 100 bytes, fetches a full 1024 into the buffer;
        // 100 go out now and 924 stay for later calls.
        m_readBuffer.resize(m_readPacketSize);
        m_readPosition = 0;
        uint32_t got = 0;
        const SDevicePortRes::E result = m_port->read(m_readBuffer.data(), m_readPacketSize, got, timeout);
        // On failure nothing stays buffered, so a retry starts with a fresh port read.
        if (result != SDevicePortRes::SUCCESS) {
            read = 0;
            resetReadBufferInternal();
            return result;
        }
        // A port that claims more than it was given is not trusted past the packet.
        m_readBuffer.resize(got < m_readPacketSize ? got : m_readPacketSize);
    }
    const uint32_t left = getReadBuffSize() - m_readPosition;
    const uint32_t n = size < left ? size : left;
    read = n;
    if (n)
        std::memcpy(data, m_readBuffer.data() + m_readPosition, n);
    m_readPosition += n;
    return SDevicePortRes::SUCCESS;
}

bool SPacketBasedDevicePort::resetReadBuffer()
{
    const bool result = m_port ? m_port->resetReadBuffer() : false;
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
    resetReadBufferInternal();
    return m_port->close();
}

bool SPacketBasedDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const
{
    return m_port && m_port->getLocalIpAddress(address);
}

bool SPacketBasedDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const
{
    return m_port && m_port->getLocalIpAddress(address);
}

bool SPacketBasedDevicePort::getLocalIpAddress(Inner::THFString<wchar_t>& address) const
{
    return m_port && m_port->getLocalIpAddress(address);
}

}  // namespace HalvernFramework::Common
