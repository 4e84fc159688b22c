// A data block read from a printer through the framework's device facade.
#pragma once

#include <cstdint>

#include <string>

#include "hfdll/Common/ISDeviceInfo.h"
#include "hfdll/Common/SDevice.h"
#include "win/cstring.h"

// The largest block a printer may announce.
constexpr uint32_t kMaxDeviceDataBytes = 16u * 1024 * 1024;

// Asks for the block's length, then for the block (narrow text), which goes
// to *text. False, the text empty, when an exchange fails or the printer
// announces more than kMaxDeviceDataBytes.
bool ReadDeviceDataOverUSB(const HalvernFramework::Common::ISDeviceInfo& info, CString* text);

// The largest document a printer may announce in the 1B 91 exchange; a
// longer one is refused before anything is allocated.
constexpr uint32_t kMaxUsbDocumentBytes = 1u << 20;

// The 1B 91 exchange on an open device: the 16-byte length request, whose
// 16-byte answer holds the length in bytes 12 to 15 (big-endian), then the
// data request and that many bytes into *document. False when an exchange
// fails or the printer announces more than kMaxUsbDocumentBytes.
bool ReadUsbDocument(HalvernFramework::Common::SDevice& device, std::string* document);
