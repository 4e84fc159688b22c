#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Common {

class ISDevicePort;

// What every device description carries: how to create its port and the
// timing of the transfers (milliseconds, counts and bytes). The facade copies
// all values but the connect time-out when it opens a description.
class HFDLL_API ISDeviceInfo {
public:
    ISDeviceInfo();
    ISDeviceInfo(uint32_t connectTimeout, uint32_t writeCommandTimeout, uint32_t readCommandTimeout,
                 uint32_t betweenWriteAndReadTimeout, uint32_t wholeTimeout, uint32_t errorRetryTimeout,
                 uint32_t errorRetryCount, uint32_t dataPortionSize);
    ISDeviceInfo(const ISDeviceInfo& other);
    ISDeviceInfo& operator=(const ISDeviceInfo& other);
    virtual ~ISDeviceInfo();

    // A new port on the heap, made from a copy of this description; null when
    // the description creates none. The caller ends it with deletePort or the
    // port's own releasePort.
    virtual ISDevicePort* createPort() const = 0;
    virtual void deletePort(ISDevicePort* port) const = 0;

    uint32_t getConnectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(uint32_t value) { m_connectTimeout = value; }
    // 0: computed per portion.
    uint32_t getWriteCommandTimeout() const { return m_writeCommandTimeout; }
    void setWriteCommandTimeout(uint32_t value) { m_writeCommandTimeout = value; }
    uint32_t getReadCommandTimeout() const { return m_readCommandTimeout; }
    void setReadCommandTimeout(uint32_t value) { m_readCommandTimeout = value; }
    uint32_t getBetweenWriteAndReadTimeout() const { return m_betweenWriteAndReadTimeout; }
    void setBetweenWriteAndReadTimeout(uint32_t value) { m_betweenWriteAndReadTimeout = value; }
    uint32_t getBetweenWriteAndReadPause() const { return getBetweenWriteAndReadTimeout(); }
    void setBetweenWriteAndReadPause(uint32_t value) { setBetweenWriteAndReadTimeout(value); }
    uint32_t getWholeTimeout() const { return m_wholeTimeout; }
    void setWholeTimeout(uint32_t value) { m_wholeTimeout = value; }
    uint32_t getErrorRetryTimeout() const { return m_errorRetryTimeout; }
    void setErrorRetryTimeout(uint32_t value) { m_errorRetryTimeout = value; }
    uint32_t getErrorRetryPause() const { return getErrorRetryTimeout(); }
    void setErrorRetryPause(uint32_t value) { setErrorRetryTimeout(value); }
    uint32_t getErrorRetryCount() const { return m_errorRetryCount; }
    void setErrorRetryCount(uint32_t value) { m_errorRetryCount = value; }
    uint32_t getDataPortionSize() const { return m_dataPortionSize; }
    void setDataPortionSize(uint32_t value) { m_dataPortionSize = value; }

protected:
    // The one deletePort of every port-creating description.
    static void DestroyPort(ISDevicePort* port);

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
