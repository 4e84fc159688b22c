/*
 * Sets up the simulated printers after first opening the USB layer's logger, and searches the
 * captured debugger output by prefix.
 */
#include "support/UsbFixture.h"

#include "hfdll/Logger/SLogger.h"

namespace usbtest {

std::wstring Text(const String& s)
{
    return std::wstring(&s[0]);
}

void UsbFixture::SetUp()
{
    HalvernFramework::Logger::SLogger::getInstance(L"HF_USB_SDK");
    tessel::harness::UsbPrinters::SetUp();
}

bool UsbFixture::Logged(const std::wstring& text) const
{
    for (const std::wstring& message : log.Messages()) {
        // A prefix match, so an empty text is true once any message has been captured.
        if (message.compare(0, text.size(), text) == 0)
            return true;
    }
    return false;
}

}  // namespace usbtest
