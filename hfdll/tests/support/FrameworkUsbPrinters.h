// The harness's simulated USB printers for the framework's USB code: the
// first logger opens the process's log file, which stays open, so it is
// opened before the test's handles are counted.
#pragma once

#include "hfdll/Logger/SLogger.h"
#include "sim/harness/UsbPrinters.h"

class FrameworkUsbPrinters : public tessel::harness::UsbPrinters {
protected:
    void SetUp() override
    {
        HalvernFramework::Logger::SLogger::getInstance(L"HF_CMN_USB");
        tessel::harness::UsbPrinters::SetUp();
    }
};
