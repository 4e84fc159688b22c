// The harness's simulated USB printers for the engine's device access, which
// logs through device framework v1: the framework's loggers keep their log
// file open from their first use on, so they are used before the test's
// handles are counted.
#pragma once

#include "hfdll/Logger/SLogger.h"
#include "sim/harness/UsbPrinters.h"

class FrameworkUsbPrinters : public tessel::harness::UsbPrinters {
protected:
    void SetUp() override
    {
        HalvernFramework::Logger::SLogger::getInstance(L"HF_USB_SDK");
        HalvernFramework::Logger::SLogger::getInstance(L"HF_DISCOVERY_SDK");
        tessel::harness::UsbPrinters::SetUp();
    }
};
