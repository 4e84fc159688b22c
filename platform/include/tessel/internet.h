// Test controls of the internet layer (win/wininet.h): how much a write takes,
// and how the writes came.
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

// While it exists, counts the InternetWriteFile calls given bytes (in the
// whole process) and keeps the largest number of bytes one call was given.
// One at a time. For tests.
class PLATFORM_API InternetWriteCounter {
public:
    InternetWriteCounter();
    ~InternetWriteCounter();
    InternetWriteCounter(const InternetWriteCounter&) = delete;
    InternetWriteCounter& operator=(const InternetWriteCounter&) = delete;
    DWORD Calls() const;
    DWORD Largest() const;
};

}  // namespace tessel::platform
