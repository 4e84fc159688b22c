#pragma once

#include "scout/framework/Cmn/NetSDK/SEndpoint.h"

namespace HalvernFramework::NetSDK {

// One resolved address (port 0: no service is resolved).
struct SHostEntry {
    SEndpoint endpoint;
    SNet::Protocol protocol = SNet::PROTOCOL_ANY;
};

}  // namespace HalvernFramework::NetSDK
