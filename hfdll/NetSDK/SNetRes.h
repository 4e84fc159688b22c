#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::NetSDK {

// The result of every network operation.
class HFDLL_API SNetRes {
public:
    enum E : int {
        SUCCESS = 0,
        UNKNOWN = 1,
        MISUSE = 2,
        NOT_SUPPORTED = 3,
        ADDRESS_ERROR = 4,
        NO_CONNECTION = 5,
        TIMEOUT = 6,
    };

    // The enumerator's name; "UNDEFINED" for any other value.
    static const wchar_t* ToString(E value);
};

}  // namespace HalvernFramework::NetSDK
