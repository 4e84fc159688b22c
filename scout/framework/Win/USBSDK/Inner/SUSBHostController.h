#pragma once

#include <vector>

#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"
#include "win/registry.h"
#include "win/setupapi.h"
#include "win/usbioctl.h"

namespace HalvernFramework::USBSDK::Inner {

// One USB hub (root hubs included), walked port by port for printers.
// Results are 0 on success and 1 on failure; each failure is logged.
class SUSBHostController {
public:
    explicit SUSBHostController(const HFString& devicePath) : m_devicePath(devicePath) {}

    // Every present hub interface, in the system's order.
    static int GetUSBHostControllers(std::vector<SUSBHostController>& out);
    // The printers on this hub's ports, in port order; hubs on its ports are
    // walked through their own interface, not from here.
    int getUSBDevices(std::vector<SUSBDeviceInfo>& out) const;

    const HFString& devicePath() const { return m_devicePath; }

private:
    HFString m_devicePath;
};

// The walk's steps, one hub request or device-setup look-up each.
int GetPortConnectionInfo(HANDLE hub, ULONG port, USB_NODE_CONNECTION_INFORMATION_EX& out);
// The first language of the device's string table; 0 when it names none.
int GetLanguageId(ULONG port, USHORT& language, HANDLE hub);
int GetStringDescriptor(HANDLE hub, ULONG port, UCHAR index, USHORT language, HFString& out);
int GetPortDriverKeyName(HANDLE hub, HFString& out, ULONG port);
int GetDeviceInstanceId(const HFString& driverKeyName, HFString& out);
// The printing interface of the device with this instance id: its own, or
// that of one of its functions (a composite device).
int GetChildDevicePath(const HFString& instanceId, HFString& path, SMiscInfoMap& map);
// "Port Number" and "Base Name" of the printing interface's registry key.
void FillMiscInfoMap(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& interfaceData, SMiscInfoMap& map);
void AddMiscInfoEntry(HKEY key, const wchar_t* name, SMiscInfoMap& map);
// The IEEE 1284 device ID; 0 also when the printer answered none.
int GetDeviceId(const HFString& path, HFString& out);

}  // namespace HalvernFramework::USBSDK::Inner
