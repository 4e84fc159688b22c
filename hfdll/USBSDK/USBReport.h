// The USB layer's reports go to the logger of module "HF_USB_SDK".
#pragma once

#include <string>

#include "hfdll/HFStringConversion.h"
#include "hfdll/Logger/SLogger.h"
#include "hfdll/SSysError.h"
#include "hfdll/THFString.h"

#define USB_REPORT(...) ::HalvernFramework::Logger::SLogger::getInstance(L"HF_USB_SDK").formattedReport(__VA_ARGS__)

namespace HalvernFramework::USBSDK::Inner {

// The system's text for a Windows error number, for the "%ts" after the code.
inline HalvernFramework::Inner::THFString<wchar_t> ErrorText(uint32_t code)
{
    return SSysError::ToString(code);
}

// Narrow text in the ANSI code page to the framework's wide text.
inline HalvernFramework::Inner::THFString<wchar_t> AnsiToWide(const std::string& text)
{
    HalvernFramework::Inner::THFString<wchar_t> wide;
    HFStringConversion::Ansi2WString(wide, text.c_str());
    return wide;
}

}  // namespace HalvernFramework::USBSDK::Inner
