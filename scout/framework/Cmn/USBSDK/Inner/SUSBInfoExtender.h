#pragma once

#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"

namespace HalvernFramework::USBSDK::Inner {

// Asks the printer for the ID it reports through its vendor request 0xE0 and
// keeps it as the record's external device ID; a failure is logged and
// changes nothing.
void ExtendDevice(SUSBDeviceInfo& device);

}  // namespace HalvernFramework::USBSDK::Inner
