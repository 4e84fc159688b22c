// IEEE 1284 device IDs ("MFG:Halvern;MDL:TQ-5100;MODE:PRN,SCN;"): their
// fields, the device-kind tests of the searches and the vendor names.
#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::DiscoverySDK {

// The value of the entry whose key (ignoring case) starts an entry (leading
// blanks allowed) and is followed at once by ':', trimmed of blanks and
// double quotes; empty when there is none. "MODE" never matches "MODEL:".
HFString GetDeviceIdField(const HFString& deviceId, const wchar_t* key);
HFString GetDeviceIdModel(const HFString& deviceId);
HFString GetDeviceIdManufacturer(const HFString& deviceId);
// Whether the comma-separated list holds the token (ignoring case; the
// pieces are not trimmed).
bool ListContainsToken(const HFString& list, const wchar_t* token);
bool DeviceIdModeHas(const HFString& deviceId, const wchar_t* token);
// MODE lists FAX, FAX2 or FAX3.
bool DeviceIdModeHasFax(const HFString& deviceId);
// MODE lists SCN, or the model (without the maker's name in front) is one
// of the maker's scanning models for the connection.
bool IsScannerModel(const HFString& deviceId, bool network);
// Whether a null-terminated list of names holds the model, ignoring case.
bool IsInModelList(const wchar_t* const* list, const HFString& model);
// Whether the device is of a kind the what-to-discover mask asks for.
bool IsDeviceIdConform(const HFString& deviceId, uint32_t what, bool network);
// The model and the normalised vendor of a device ID; false when it names
// neither.
bool GetModelAndVendorNames(const HFString& deviceId, HFString& model, HFString& vendor);
// Short vendor names for the known makers, and a vendor guessed from the
// model where the device ID names none.
void NormalizeVendorName(const HFString& model, HFString& vendor);

}  // namespace HalvernFramework::DiscoverySDK
