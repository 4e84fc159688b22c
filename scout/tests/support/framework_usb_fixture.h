// The harness's simulated USB printers for the framework's USB code, with
// the framework's log records captured.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"
#include "sim/harness/UsbPrinters.h"
#include "support/framework_log_capture.h"
#include "support/framework_snmp_agents.h"  // Wide

namespace framework_test {

std::wstring Text(const HalvernFramework::HFString& text);

class UsbBusTest : public tessel::harness::UsbPrinters {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every printer the enumeration lists.
    std::vector<HalvernFramework::USBSDK::SUSBDeviceInfo> Enumerate();

    std::unique_ptr<LogCapture> log;
};

}  // namespace framework_test
