// TesselApp's printer web client: the engine's implementation
// (engine/util/DeviceHTTPClientT.h) with TesselApp's time-outs. SetTimeouts takes
// a value and makes 1000 ms or less 5000 ms; every request asks for 500 ms,
// so it waits 5000 ms.
#pragma once

#include "engine/util/DeviceHTTPClientT.h"

struct AppHttpTimeouts {
    static constexpr bool kCallerGivesTime = true;
    static constexpr DWORD kSmallestTimeoutMs = 1000;
    static constexpr DWORD kRequestTimeoutMs = 5000;
    static constexpr DWORD kAskedPerRequestMs = 500;
};

namespace ZIZ::DeviceIO {

extern template class HTTPClientT<AppHttpTimeouts>;
using HTTPClient = HTTPClientT<AppHttpTimeouts>;

}  // namespace ZIZ::DeviceIO
