/*
 * Implements releasePort's common path: close, then deletePort(this); the result is kept in a
 * local because the object is gone afterwards.
 */
#include "hfdll/Common/ISDevicePort.h"

#include "hfdll/Common/ISDeviceInfo.h"

namespace HalvernFramework::Common {

bool ISDevicePort::releaseThrough(const ISDeviceInfo& info)
{
    const bool closed = close();
    info.deletePort(this);
    return closed;
}

}  // namespace HalvernFramework::Common
