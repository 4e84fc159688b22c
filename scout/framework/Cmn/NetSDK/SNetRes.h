#pragma once

namespace HalvernFramework::NetSDK {

struct SNetRes {
    enum E {
        SUCCESS = 0,
        UNKNOWN = 1,
        MISUSE = 2,
        NOT_SUPPORTED = 3,
        ADDRESS_ERROR = 4,
        NO_CONNECTION = 5,
        TIMEOUT = 6
    };
    // "UNDEFINED" for any other value.
    static const wchar_t* ToString(int value);
};

}  // namespace HalvernFramework::NetSDK
