/*
 * Result codes shared by the USB classes, with a wide-string name for logs.
 */
#pragma once

namespace HalvernFramework::USBSDK {

struct SUSBRes {
    // Consecutive from 0, since ToString uses them as table indexes.
    enum E {
        SUCCESS = 0,
        UNKNOWN = 1,
        MISUSE = 2,
        NOT_SUPPORTED = 3,
        ACCESS_ERROR = 4,
        TIMEOUT = 5,
        NOT_FOUND = 6,
        IO_ERROR = 7,
        BUSY = 8,
        PIPE = 9,
        IO_OVERFLOW = 10
    };
    // "UNDEFINED" for any other value.
    static const wchar_t* ToString(int value);
};

}  // namespace HalvernFramework::USBSDK
