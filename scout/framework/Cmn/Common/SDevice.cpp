/*
 * Forwards the device's public calls to an inner worker made with non-throwing new; when that
 * allocation fails, open and requests answer UNKNOWN instead.
 */
#include "scout/framework/Cmn/Common/SDevice.h"

#include <new>

#include "scout/framework/Cmn/Common/Inner/SDeviceImpl.h"

namespace HalvernFramework::Common {

SDevice::SDevice() : m_impl(new (std::nothrow) Inner::SDeviceImpl())
{
}

SDevice::~SDevice()
{
    // Deleting the worker closes and releases any port it holds; a null worker is deleted without
    // effect.
    delete m_impl;
}

SDeviceRes::E SDevice::open(const ISDeviceInfo& description)
{
    return m_impl ? m_impl->open(description) : SDeviceRes::UNKNOWN;
}

SDeviceRes::E SDevice::requestOnEndPointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                             unsigned short index, void* data, unsigned short length,
                                             uint32_t& transferred, uint32_t timeout, bool withRetries)
{
    if (!m_impl) {
        // Zeroed here as well, so callers see 0 bytes on this path too.
        transferred = 0;
        return SDeviceRes::UNKNOWN;
    }
    return m_impl->requestOnEndPointZero(requestType, request, value, index, data, length, transferred, timeout,
                                         withRetries);
}

}  // namespace HalvernFramework::Common
