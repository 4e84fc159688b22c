/*
 * Holds the timing values every description carries, plus the one shared way to destroy a port.
 */
#include "hfdll/Common/ISDeviceInfo.h"

#include "hfdll/Common/ISDevicePort.h"

namespace HalvernFramework::Common {

// In order: connect 60000 ms, write 5000, read 5000, between write and read 0, whole 60000, retry
// pause 1000, 2 retries, and portions of 0x10000 (65536) bytes.
ISDeviceInfo::ISDeviceInfo() : ISDeviceInfo(60000, 5000, 5000, 0, 60000, 1000, 2, 0x10000)
{
}

ISDeviceInfo::ISDeviceInfo(uint32_t connectTimeout, uint32_t writeCommandTimeout, uint32_t readCommandTimeout,
                           uint32_t betweenWriteAndReadTimeout, uint32_t wholeTimeout, uint32_t errorRetryTimeout,
                           uint32_t errorRetryCount, uint32_t dataPortionSize)
    : m_connectTimeout(connectTimeout), m_writeCommandTimeout(writeCommandTimeout),
      m_readCommandTimeout(readCommandTimeout), m_betweenWriteAndReadTimeout(betweenWriteAndReadTimeout),
      m_wholeTimeout(wholeTimeout), m_errorRetryTimeout(errorRetryTimeout), m_errorRetryCount(errorRetryCount),
      m_dataPortionSize(dataPortionSize)
{
}

ISDeviceInfo::ISDeviceInfo(const ISDeviceInfo& other) = default;
ISDeviceInfo& ISDeviceInfo::operator=(const ISDeviceInfo& other) = default;
ISDeviceInfo::~ISDeviceInfo()
{
}

void ISDeviceInfo::DestroyPort(ISDevicePort* port)
{
    // Deletes through ISDevicePort's virtual destructor, so the derived port's destructor runs.
    // Deleting null does nothing.
    delete port;
}

}  // namespace HalvernFramework::Common
