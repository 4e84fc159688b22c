/*
 * Declares the device's inner worker. It holds at most one port at a time, takes its timings from
 * the description at open and restores the defaults at close, and its broken flag shuts out
 * requests after a corrupted transfer. It cannot be copied, and destroying it closes any port it
 * holds.
 */
#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/ISDeviceInfo.h"
#include "scout/framework/Cmn/Common/ISDevicePort.h"
#include "scout/framework/Cmn/Common/SDeviceRes.h"
#include "scout/framework/Cmn/Common/SNoncopyable.h"

namespace HalvernFramework::Common::Inner {

class SDeviceImpl : private SNoncopyable {
public:
    SDeviceImpl();
    ~SDeviceImpl();

    SDeviceRes::E open(const ISDeviceInfo& description);
    // Releases the port; markBroken keeps requests failing until a plain close.
    bool close(bool markBroken = false);
    SDeviceRes::E requestOnEndPointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                        unsigned short index, void* data, unsigned short length, uint32_t& transferred,
                                        uint32_t timeout, bool withRetries);

private:
    void resetTimings();

    // Null when no port is held; ended only through close.
    ISDevicePort* m_port;
    bool m_broken;
    uint32_t m_writeCommandTimeout;
    uint32_t m_readCommandTimeout;
    uint32_t m_betweenWriteAndReadTimeout;
    uint32_t m_wholeTimeout;
    uint32_t m_errorRetryTimeout;
    uint32_t m_errorRetryCount;
    uint32_t m_dataPortionSize;
};

}  // namespace HalvernFramework::Common::Inner
