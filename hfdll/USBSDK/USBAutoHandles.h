// Scoped owners of the SetupAPI lists and memory blocks of the USB enumeration.
#pragma once

#include "hfdll/Common/SAutoHandle.h"
#include "win/globalmem.h"
#include "win/setupapi.h"

namespace HalvernFramework::USBSDK::Inner {

struct SDevInfoListTraits {
    typedef HDEVINFO ValueType;
    static ValueType Empty() { return INVALID_HANDLE_VALUE; }
    static void Release(ValueType value) { SetupDiDestroyDeviceInfoList(value); }
};

struct SGlobalMemoryTraits {
    typedef HGLOBAL ValueType;
    static ValueType Empty() { return nullptr; }
    static void Release(ValueType value) { GlobalFree(value); }
};

typedef SAutoHandle<SDevInfoListTraits> SAutoDevInfoList;
typedef SAutoHandle<SGlobalMemoryTraits> SAutoGlobalMemory;

}  // namespace HalvernFramework::USBSDK::Inner
