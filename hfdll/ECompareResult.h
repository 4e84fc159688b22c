#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework {

// Result of every text comparison of the framework, always one of -1, 0, 1.
class HFDLL_API ECompareResult {
public:
    enum E {
        LESS = -1,  // the first text orders before the second
        EQUAL = 0,
        GREATER = 1,  // the first text orders after the second
    };

    // Any negative value gives LESS, zero EQUAL, any positive value GREATER.
    static E ConvertFromInt(int value);
};

}  // namespace HalvernFramework
