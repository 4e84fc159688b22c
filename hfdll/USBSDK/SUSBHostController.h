// The USB tree walk behind SUSBDeviceFinder: the hub interfaces, each hub's
// ports, and for each connected device its strings, driver key, instance id,
// printing interface and IEEE-1284 device ID.
#pragma once

#include <vector>

#include "hfdll/THFString.h"
#include "hfdll/USBSDK/SUSBDeviceInfo.h"
#include "win/types.h"

namespace HalvernFramework::USBSDK::Inner {

class SUSBHostController {
public:
    typedef HalvernFramework::Inner::THFString<wchar_t> String;

    // The device paths of every present hub interface, in the system's order.
    static bool GetUSBHostControllers(std::vector<String>& hubPaths);

    explicit SUSBHostController(const String& hubPath);
    // The printers on this hub's ports, in port order.
    bool getUSBDevices(std::vector<SUSBDeviceInfo>& devices);

private:
    String m_hubPath;
};

// The IEEE-1284 device ID of the printer at path; false when the device file
// cannot be opened. A printer that answers no ID request gives an empty ID.
bool GetDeviceId(const wchar_t* path, HalvernFramework::Inner::THFString<wchar_t>& deviceId);

}  // namespace HalvernFramework::USBSDK::Inner
