// The registry key of a device interface, where drivers keep per-interface
// settings: "Device Parameters" below
// HKLM\SYSTEM\CurrentControlSet\Control\DeviceClasses\<class>\##?#<path>\#.
//
// The USB printing class driver keeps a printer port's name there: "Base
// Name" (REG_SZ, "USB"), "Port Number" (REG_DWORD, the lowest number that no
// other USB printer interface holds; kept when the printer goes away, so a
// printer finds its port again) and "Port Description" (REG_SZ: the device
// ID's DES field, else its MFG and MDL fields). No driver runs here when a
// printer arrives, so these values are made when the key is first opened.
#pragma once

#include "win/registry.h"
#include "win/setupapi.h"

#define DIREG_DEV 0x00000001
#define DIREG_DRV 0x00000002

// The key opened with `access`, or INVALID_HANDLE_VALUE with the last error
// (ERROR_FILE_NOT_FOUND for an interface that has no key).
PLATFORM_API HKEY SetupDiOpenDeviceInterfaceRegKey(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                                   DWORD reserved, REGSAM access);
