// Where the USB layer's log texts and its few text conversions go.
#pragma once

#include <string>

#include "hfdll/THFString.h"
#include "win/types.h"

namespace HalvernFramework::USBSDK::Inner {

// One formatted report to the logger of module "HF_USB_SDK".
void ReportText(const wchar_t* format, ...);

// The system's text for a Windows error number (for "%ts" after the code).
HalvernFramework::Inner::THFString<wchar_t> ErrorText(DWORD code);

// Narrow text in the ANSI code page to the framework's wide text.
HalvernFramework::Inner::THFString<wchar_t> AnsiToWide(const std::string& text);

}  // namespace HalvernFramework::USBSDK::Inner

#define USB_REPORT(...) ::HalvernFramework::USBSDK::Inner::ReportText(__VA_ARGS__)
