/*
 * Lists the results of device calls; CANCEL has no port counterpart, so DeviceResult never
 * produces it.
 */
#pragma once

namespace HalvernFramework::Common {

struct SDeviceRes {
    enum E {
        SUCCESS = 0,
        UNKNOWN = 1,
        MISUSE = 2,
        NOT_SUPPORTED = 3,
        ACCESS_ERROR = 4,
        TIMEOUT = 5,
        IO_ERROR = 6,
        CANCEL = 7
    };
    // "UNDEFINED" for any other value.
    static const wchar_t* ToString(int value);
};

}  // namespace HalvernFramework::Common
