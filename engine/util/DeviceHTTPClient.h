// The engine's device HTTP client (DeviceHTTPClientT.h): 4000 ms send and receive
// time-outs on every request.
#pragma once

#include "engine/util/DeviceHTTPClientT.h"

struct EngineHttpTimeouts {
    static constexpr bool kCallerGivesTime = false;
    static constexpr DWORD kRequestTimeoutMs = 4000;
};

namespace ZIZ::DeviceIO {

extern template class HTTPClientT<EngineHttpTimeouts>;
using HTTPClient = HTTPClientT<EngineHttpTimeouts>;

}  // namespace ZIZ::DeviceIO
