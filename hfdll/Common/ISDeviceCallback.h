#pragma once

#include <cstdint>

#include "hfdll/Common/SDevicePortRes.h"
#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Common {

// Progress of a device facade operation: the last port result, the bytes done
// and in total, the elapsed and the whole time-out in ms. False cancels.
class HFDLL_API ISDeviceCallback {
public:
    ISDeviceCallback() {}
    ISDeviceCallback(const ISDeviceCallback&) {}
    ISDeviceCallback& operator=(const ISDeviceCallback&) { return *this; }
    virtual ~ISDeviceCallback() {}

    virtual bool operator()(SDevicePortRes::E last, uint32_t done, uint32_t total, uint32_t elapsed,
                            uint32_t wholeTimeout) = 0;
};

// Lets every operation run to its end.
class HFDLL_API SEmptyDeviceCallback : public ISDeviceCallback {
public:
    bool operator()(SDevicePortRes::E, uint32_t, uint32_t, uint32_t, uint32_t) override { return true; }
};

}  // namespace HalvernFramework::Common
