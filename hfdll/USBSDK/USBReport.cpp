// The per-module logger and the framework's conversions are not part of the
// library yet: reports are dropped and conversions use the layer's UTF-8
// helpers (the ANSI code page is UTF-8) until they are.
#include "hfdll/USBSDK/USBReport.h"

#include "win/wtext.h"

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
    std::wstring wide = tessel::platform::Utf8ToWide(text);
    return HalvernFramework::Inner::THFString<wchar_t>(wide.c_str());
}

}  // namespace HalvernFramework::USBSDK::Inner
