#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Common {

class HFDLL_API SDizModeDetector {
public:
    // True exactly for the 8 bytes "DIZ-MODE".
    static bool IsDizModeSign(const void* data, unsigned int size);
};

}  // namespace HalvernFramework::Common
