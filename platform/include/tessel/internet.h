// Test control of the internet layer (win/wininet.h): how much a write takes.
#pragma once

#include "win/types.h"

namespace tessel::platform {

// While it exists, InternetWriteFile takes at most `limit` bytes a call, as a
// connection that accepts a body in parts would; with 0, every call reports
// success with nothing written, as one that has stalled. For tests.
class PLATFORM_API InternetWriteLimit {
public:
    explicit InternetWriteLimit(DWORD limit);
    ~InternetWriteLimit();
    InternetWriteLimit(const InternetWriteLimit&) = delete;
    InternetWriteLimit& operator=(const InternetWriteLimit&) = delete;
};

}  // namespace tessel::platform
