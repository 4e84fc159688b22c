// The per-module logger is not part of the library yet: reports are dropped
// until it is.
#include "hfdll/USBSDK/USBReport.h"

#include "hfdll/HFStringConversion.h"

namespace HalvernFramework::USBSDK::Inner {

void ReportText(const wchar_t*, ...)
{
}

HalvernFramework::Inner::THFString<wchar_t> ErrorText(DWORD)
{
    return HalvernFramework::Inner::THFString<wchar_t>();
}

HalvernFramework::Inner::THFString<wchar_t> AnsiToWide(const std::string& text)
{
    HalvernFramework::Inner::THFString<wchar_t> wide;
    HFStringConversion::Ansi2WString(wide, text.c_str());
    return wide;
}

}  // namespace HalvernFramework::USBSDK::Inner
