// Results of the USB access layer.
#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::USBSDK {

class HFDLL_API SUSBRes {
public:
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
        IO_OVERFLOW = 10,
    };

    // The enumerator's name; "UNDEFINED" for any other value.
    static HalvernFramework::Inner::THFString<wchar_t> ToString(E value);
};

}  // namespace HalvernFramework::USBSDK
