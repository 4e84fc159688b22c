// IEEE-1284 device-ID texts ("MFG:Halvern;MDL:TQ-2020;MODE:PRN,SCN;").
#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::DiscoverySDK {

// The trimmed value of key. The key matches only where a field starts (at the
// beginning or after a ';', spaces allowed) and is followed by ':', so "MODE"
// never matches inside "MODEL". No such field: an empty text.
HFDLL_API Inner::THFString<wchar_t> GetDeviceIdKeyValue(const Inner::THFString<wchar_t>& deviceId, const wchar_t* key);

// Whether the device ID names a device of the kinds in mask (SWhatDiscover):
// any device when printers are wanted, else by the MODE field's SCN, FAX, FAX2.
HFDLL_API bool IsDeviceIdConform(const Inner::THFString<wchar_t>& deviceId, unsigned long mask);

// Removes leading and trailing spaces, tabs and double quotes in place.
HFDLL_API void TrimValue(Inner::THFString<wchar_t>& text);

}  // namespace HalvernFramework::DiscoverySDK
