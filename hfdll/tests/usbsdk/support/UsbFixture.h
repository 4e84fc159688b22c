// The harness's simulated USB printers for the USB access layer's tests,
// with the layer's reports to the debugger output captured. The layer's
// logger keeps its log file open from its first use on, so it is opened
// before the test's handles are counted.
#pragma once

#include <string>

#include "hfdll/THFString.h"
#include "sim/harness/UsbPrinters.h"
#include "tessel/debug.h"
#include "win/debug.h"

namespace usbtest {

typedef HalvernFramework::Inner::THFString<wchar_t> String;

std::wstring Text(const String& s);

class UsbFixture : public tessel::harness::UsbPrinters {
protected:
    void SetUp() override;

    // Whether a report of the layer starts with text.
    bool Logged(const std::wstring& text) const;

    tessel::platform::DebugOutputCapture log;
};

}  // namespace usbtest
