#pragma once

#include "hfdll/Common/SDevicePortRes.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SNetRes.h"

namespace HalvernFramework::Common::Net {

// Socket results as port results.
class HFDLL_API SNetDevicePortUtils {
public:
    // For connect, bind and open: no connection is an access error.
    static SDevicePortRes::E TranslateError(NetSDK::SNetRes::E result);
    // For send and receive: a lost connection makes the port unusable.
    static SDevicePortRes::E TranslateIOError(NetSDK::SNetRes::E result);
};

}  // namespace HalvernFramework::Common::Net
