#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Common {

// The result of a port operation.
class HFDLL_API SDevicePortRes {
public:
    enum E : int {
        SUCCESS = 0,
        UNKNOWN = 1,
        MISUSE = 2,
        NOT_SUPPORTED = 3,
        ACCESS_ERROR = 4,
        TIMEOUT = 5,
        IO_ERROR = 6,
        // The connection is unusable; the facade drops the port.
        CORRUPTED = 7,
    };

    // The enumerator's name; "UNDEFINED" for any other value.
    static const wchar_t* ToString(E value);
    // True for TIMEOUT only: the one result after which a transfer is retried.
    static bool IsRecoverable(E value);
};

}  // namespace HalvernFramework::Common
