#pragma once

#include <cstdint>

namespace HalvernFramework::Common {

class ISDevicePort;

// A description of one printer: the port it makes and the timing of the
// talks with it (milliseconds, a retry count and bytes per data portion).
class ISDeviceInfo {
public:
    ISDeviceInfo()
        : m_connectTimeout(60000), m_writeCommandTimeout(5000), m_readCommandTimeout(5000),
          m_betweenWriteAndReadTimeout(0), m_wholeTimeout(60000), m_errorRetryTimeout(1000), m_errorRetryCount(2),
          m_dataPortionSize(0x10000)
    {
    }
    ISDeviceInfo(const ISDeviceInfo& other) = default;
    ISDeviceInfo& operator=(const ISDeviceInfo& other) = default;
    virtual ~ISDeviceInfo() = default;

    // A new port made from a copy of this description; null when it makes
    // none. The port ends through deletePort or its own releasePort.
    virtual ISDevicePort* createPort() const = 0;
    virtual void deletePort(ISDevicePort* port) const = 0;

    uint32_t getConnectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(uint32_t value) { m_connectTimeout = value; }
    uint32_t getWriteCommandTimeout() const { return m_writeCommandTimeout; }
    void setWriteCommandTimeout(uint32_t value) { m_writeCommandTimeout = value; }
    uint32_t getReadCommandTimeout() const { return m_readCommandTimeout; }
    void setReadCommandTimeout(uint32_t value) { m_readCommandTimeout = value; }
    uint32_t getBetweenWriteAndReadTimeout() const { return m_betweenWriteAndReadTimeout; }
    void setBetweenWriteAndReadTimeout(uint32_t value) { m_betweenWriteAndReadTimeout = value; }
    uint32_t getWholeTimeout() const { return m_wholeTimeout; }
    void setWholeTimeout(uint32_t value) { m_wholeTimeout = value; }
    uint32_t getErrorRetryTimeout() const { return m_errorRetryTimeout; }
    void setErrorRetryTimeout(uint32_t value) { m_errorRetryTimeout = value; }
    uint32_t getErrorRetryCount() const { return m_errorRetryCount; }
    void setErrorRetryCount(uint32_t value) { m_errorRetryCount = value; }
    uint32_t getDataPortionSize() const { return m_dataPortionSize; }
    void setDataPortionSize(uint32_t value) { m_dataPortionSize = value; }

private:
    uint32_t m_connectTimeout;
    uint32_t m_writeCommandTimeout;
    uint32_t m_readCommandTimeout;
    uint32_t m_betweenWriteAndReadTimeout;
    uint32_t m_wholeTimeout;
    uint32_t m_errorRetryTimeout;
    uint32_t m_errorRetryCount;
    uint32_t m_dataPortionSize;
};

}  // namespace HalvernFramework::Common
