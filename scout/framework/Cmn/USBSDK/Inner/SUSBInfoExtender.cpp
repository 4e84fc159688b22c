/*
 * Fills in a device record's external device ID. It opens the printer through the common device
 * facade, using a description built from the record, and sends one vendor device-to-host request
 * on endpoint zero. It then converts the narrow reply into the record's wide field. A failed open
 * or a failed request is logged and leaves the record as it was.
 */
#include "scout/framework/Cmn/USBSDK/Inner/SUSBInfoExtender.h"

#include <cstring>

#include "scout/framework/Cmn/Common/SDevice.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStringConverters.h"
#include "scout/framework/Cmn/Common/USB/SUSBDeviceInfo.h"

namespace HalvernFramework::USBSDK::Inner {

namespace {

constexpr unsigned char kVendorInterfaceIn = 0xC1;
constexpr unsigned char kExternalDeviceIdRequest = 0xE0;
constexpr unsigned short kExternalDeviceIdValue = 0x0100;
constexpr unsigned short kExternalDeviceIdLength = 255;
constexpr uint32_t kExternalDeviceIdTimeout = 250;

}  // namespace

void ExtendDevice(SUSBDeviceInfo& device)
{
    Common::SDevice facade;
    // The description's port type (OnlyPipes) leaves endpoint zero closed, so
    // the request is refused at once without reaching the printer.
    const Common::USB::SUSBDeviceInfo description(device);
    Common::SDeviceRes::E result = facade.open(description);
    if (result != Common::SDeviceRes::SUCCESS) {
        HF_LOG(L"USB_SDK", Logger::LEVEL_ERROR, L"Cannot open device: %ts", Common::SDeviceRes::ToString(result));
        return;
    }
    // One byte more than the request may fill, and zeroed, so the reply always ends in a
    // terminator; strnlen also caps the length at 255.
    char reply[kExternalDeviceIdLength + 1] = {};
    uint32_t transferred = 0;
    result = facade.requestOnEndPointZero(kVendorInterfaceIn, kExternalDeviceIdRequest, kExternalDeviceIdValue, 0,
                                          reply, kExternalDeviceIdLength, transferred, kExternalDeviceIdTimeout, true);
    if (result != Common::SDeviceRes::SUCCESS) {
        HF_LOG(L"USB_SDK", Logger::LEVEL_WARN, L"Cannot get external device ID: %ts",
               Common::SDeviceRes::ToString(result));
        return;
    }
    // Reached only after a successful request, so an earlier ID is dropped only when a new reply
    // is in hand.
    device.externalDeviceId.clear();
    NarrowToWide(reply, strnlen(reply, kExternalDeviceIdLength), device.externalDeviceId);
}

}  // namespace HalvernFramework::USBSDK::Inner
