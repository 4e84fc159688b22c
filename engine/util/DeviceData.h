// A data block read from a printer through the framework's device facade.
#pragma once

#include <cstdint>

#include "hfdll/Common/ISDeviceInfo.h"
#include "win/cstring.h"

// The largest block a printer may announce.
constexpr uint32_t kMaxDeviceDataBytes = 16u * 1024 * 1024;

// Asks for the block's length, then for the block (narrow text), which goes
// to *text. False, the text empty, when an exchange fails or the printer
// announces more than kMaxDeviceDataBytes.
bool ReadDeviceDataOverUSB(const HalvernFramework::Common::ISDeviceInfo& info, CString* text);
