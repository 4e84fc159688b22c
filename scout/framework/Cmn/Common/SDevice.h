#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/ISDeviceInfo.h"
#include "scout/framework/Cmn/Common/SDeviceRes.h"
#include "scout/framework/Cmn/Common/SNoncopyable.h"

namespace HalvernFramework::Common {

namespace Inner {
class SDeviceImpl;
}

// Talks to one printer through the port its description makes, retrying
// requests that time out within the description's whole time-out.
class SDevice : private SNoncopyable {
public:
    SDevice();
    // Closes and releases the port.
    ~SDevice();

    SDeviceRes::E open(const ISDeviceInfo& description);
    // timeout is per attempt; with retries, a timed-out request is tried
    // again up to the description's retry count.
    SDeviceRes::E requestOnEndPointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                        unsigned short index, void* data, unsigned short length, uint32_t& transferred,
                                        uint32_t timeout, bool withRetries);

private:
    Inner::SDeviceImpl* m_impl;
};

}  // namespace HalvernFramework::Common
