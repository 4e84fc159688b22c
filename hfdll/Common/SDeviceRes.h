#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Common {

// The result of a device facade operation.
class HFDLL_API SDeviceRes {
public:
    enum E : int {
        SUCCESS = 0,
        UNKNOWN = 1,
        MISUSE = 2,
        NOT_SUPPORTED = 3,
        ACCESS_ERROR = 4,
        TIMEOUT = 5,
        IO_ERROR = 6,
        // The progress call-back asked to stop.
        CANCEL = 7,
    };

    // The enumerator's name; "UNDEFINED" for any other value.
    static const wchar_t* ToString(E value);
};

}  // namespace HalvernFramework::Common
