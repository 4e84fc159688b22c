/*
 * Holds at most one port, with the timings taken from the description that opened it, and runs
 * end-point-zero requests through that port with retries. open makes and opens a port, and close
 * tears it down and puts the timings back to their defaults. A request that sees a corrupted
 * transfer closes the port with the broken mark, so every later request fails with IO_ERROR until
 * a plain close clears the mark; a new open does not clear it.
 */
#include "scout/framework/Cmn/Common/Inner/SDeviceImpl.h"

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStopwatch.h"

namespace HalvernFramework::Common::Inner {

namespace {

// Folds port results into device results: IO_ERROR and CORRUPTED both become IO_ERROR, and
// anything not listed, UNKNOWN included, becomes UNKNOWN.
SDeviceRes::E DeviceResult(SDevicePortRes::E result)
{
    switch (result) {
    case SDevicePortRes::SUCCESS:
        return SDeviceRes::SUCCESS;
    case SDevicePortRes::MISUSE:
        return SDeviceRes::MISUSE;
    case SDevicePortRes::NOT_SUPPORTED:
        return SDeviceRes::NOT_SUPPORTED;
    case SDevicePortRes::ACCESS_ERROR:
        return SDeviceRes::ACCESS_ERROR;
    case SDevicePortRes::TIMEOUT:
        return SDeviceRes::TIMEOUT;
    case SDevicePortRes::IO_ERROR:
    case SDevicePortRes::CORRUPTED:
        return SDeviceRes::IO_ERROR;
    default:
        return SDeviceRes::UNKNOWN;
    }
}

}  // namespace

SDeviceImpl::SDeviceImpl() : m_port(nullptr), m_broken(false)
{
    // The timings hold these defaults whenever no port is held.
    resetTimings();
}

SDeviceImpl::~SDeviceImpl()
{
    close();
}

// These are the same values a freshly made ISDeviceInfo has, less the connect time-out, which this
// class does not keep.
void SDeviceImpl::resetTimings()
{
    m_writeCommandTimeout = 5000;
    m_readCommandTimeout = 5000;
    m_betweenWriteAndReadTimeout = 0;
    m_wholeTimeout = 60000;
    m_errorRetryTimeout = 1000;
    m_errorRetryCount = 2;
    m_dataPortionSize = 0x10000;
}

SDeviceRes::E SDeviceImpl::open(const ISDeviceInfo& description)
{
    // An already open port is kept, and the new description's timings are not taken.
    if (m_port && m_port->isOpened())
        return SDeviceRes::SUCCESS;
    // A port that is no longer open is let go before a new one is made.
    if (m_port)
        close();
    // If createPort gives null, the timings stay at the defaults that the constructor or the last
    // close left.
    m_port = description.createPort();
    if (!m_port)
        return SDeviceRes::UNKNOWN;
    m_writeCommandTimeout = description.getWriteCommandTimeout();
    m_readCommandTimeout = description.getReadCommandTimeout();
    m_betweenWriteAndReadTimeout = description.getBetweenWriteAndReadTimeout();
    m_wholeTimeout = description.getWholeTimeout();
    m_errorRetryTimeout = description.getErrorRetryTimeout();
    m_errorRetryCount = description.getErrorRetryCount();
    m_dataPortionSize = description.getDataPortionSize();
    // A failed port open releases the port again and resets the timings, so a port is held after
    // open only when its open succeeded.
    const SDevicePortRes::E result = m_port->open();
    if (result != SDevicePortRes::SUCCESS)
        close();
    return DeviceResult(result);
}

bool SDeviceImpl::close(bool markBroken)
{
    if (!m_port) {
        // Without a port, the broken mark survives only a close that marks again; a plain close
        // clears it.
        m_broken = m_broken && markBroken;
        return true;
    }
    if (markBroken)
        m_broken = true;
    // close and releasePort are both called even when close fails, and the result is true only
    // when both succeed.
    const bool closed = m_port->close();
    const bool released = m_port->releasePort();
    m_port = nullptr;
    resetTimings();
    if (!markBroken)
        m_broken = false;
    return released && closed;
}

SDeviceRes::E SDeviceImpl::requestOnEndPointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                                 unsigned short index, void* data, unsigned short length,
                                                 uint32_t& transferred, uint32_t timeout, bool withRetries)
{
    // Zeroed first, so every failure path reports 0 bytes.
    transferred = 0;
    // The broken mark is checked before the port, so a marked device answers IO_ERROR even with no
    // port held.
    if (m_broken)
        return SDeviceRes::IO_ERROR;
    if (!m_port || !m_port->isOpened())
        return SDeviceRes::MISUSE;
    const SStopwatch stopwatch;
    // Without retries, one timeout ends the loop; with them, the defaults (a count of 2) allow
    // three attempts at most, all within the whole time-out.
    uint32_t retriesLeft = withRetries ? m_errorRetryCount : 0;
    SDevicePortRes::E result = SDevicePortRes::SUCCESS;
    // Stays true only when the loop ends because the whole time-out ran out, including a whole
    // time-out of 0, where no attempt is made at all.
    bool outOfTime = true;
    while (stopwatch.elapsed() < m_wholeTimeout) {
        // result starts as SUCCESS, so the first attempt runs at once and the pause comes only
        // before a retry, 1000 ms by default.
        if (result != SDevicePortRes::SUCCESS)
            SleepMs(m_errorRetryTimeout);
        uint32_t count = 0;
        result = m_port->requestOnEndpointZero(requestType, request, value, index, data, length, count, timeout);
        if (result == SDevicePortRes::SUCCESS) {
            // The local count is used so that transferred changes only on success.
            transferred = count;
            outOfTime = false;
            break;
        }
        if (result == SDevicePortRes::TIMEOUT) {
            HF_LOG(L"HF_CMN_DEVICE", Logger::LEVEL_TRACE, L"DEVICE EP0 request: error: %ts",
                   SDevicePortRes::ToString(result));
            if (retriesLeft > 0) {
                --retriesLeft;
                continue;
            }
            outOfTime = false;
            break;
        }
        HF_LOG(L"HF_CMN_DEVICE", Logger::LEVEL_TRACE, L"DEVICE EP0 request: unrecoverable error: %ts",
               SDevicePortRes::ToString(result));
        // Only a corrupted transfer closes the port and marks it broken; other errors end the loop
        // and keep the port.
        if (result == SDevicePortRes::CORRUPTED)
            close(true);
        outOfTime = false;
        break;
    }
    if (outOfTime)
        result = SDevicePortRes::TIMEOUT;
    return DeviceResult(result);
}

}  // namespace HalvernFramework::Common::Inner
