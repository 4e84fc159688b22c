#pragma once

#include <cstdint>

namespace HalvernFramework {

// Milliseconds since creation on the system's 32-bit tick counter; one wrap
// of the counter is handled (the difference is taken modulo 2^32).
class SStopwatch {
public:
    SStopwatch();
    uint32_t elapsed() const;

private:
    uint32_t m_start;
};

// The framework's sleep.
void SleepMs(uint32_t milliseconds);

}  // namespace HalvernFramework
