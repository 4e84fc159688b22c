#pragma once

#include <cstdint>

namespace HalvernFramework::Common {

// A call-back that a long search polls; false asks it to stop.
class ISCallback {
public:
    struct Parameters {
        uint32_t reserved1;  // 0
        uint32_t elapsedMs;  // milliseconds since the search's waiting began
        uint32_t reserved2;  // 0
    };

    virtual ~ISCallback() = default;
    virtual bool execute(const Parameters& parameters) = 0;
};

}  // namespace HalvernFramework::Common
