/*
 * Maps socket-layer results to port results, with one mapping for open-time calls and one for
 * transfers.
 */
#include "hfdll/Common/Net/SNetDevicePortUtils.h"

namespace HalvernFramework::Common::Net {

using NetSDK::SNetRes;

SDevicePortRes::E SNetDevicePortUtils::TranslateError(SNetRes::E result)
{
    switch (result) {
    case SNetRes::SUCCESS:
        return SDevicePortRes::SUCCESS;
    case SNetRes::MISUSE:
        return SDevicePortRes::MISUSE;
    case SNetRes::NOT_SUPPORTED:
        return SDevicePortRes::NOT_SUPPORTED;
    // At open time, both a bad address and a missing connection become ACCESS_ERROR.
    case SNetRes::ADDRESS_ERROR:
    case SNetRes::NO_CONNECTION:
        return SDevicePortRes::ACCESS_ERROR;
    case SNetRes::TIMEOUT:
        return SDevicePortRes::TIMEOUT;
    // Any result not listed above becomes UNKNOWN.
    default:
        return SDevicePortRes::UNKNOWN;
    }
}

SDevicePortRes::E SNetDevicePortUtils::TranslateIOError(SNetRes::E result)
{
    // Only NO_CONNECTION is treated differently: during send or receive it becomes CORRUPTED
    // instead of ACCESS_ERROR. For example, TIMEOUT still becomes TIMEOUT.
    if (result == SNetRes::NO_CONNECTION)
        return SDevicePortRes::CORRUPTED;
    return TranslateError(result);
}

}  // namespace HalvernFramework::Common::Net
