// A simulated USB tree installed as the process's tree, printers of the
// printer model on it, a registry database of the test's own and the
// framework's log records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"
#include "sim/model/PrinterUsbFace.h"
#include "support/framework_log_capture.h"
#include "support/framework_snmp_agents.h"  // Wide
#include "tessel/usbbus.h"

namespace framework_test {

std::wstring Text(const HalvernFramework::HFString& text);

class UsbBusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Plugged {
        std::shared_ptr<tessel::sim::PrinterUsbFace> face;
        tessel::platform::usb::NodeId node = 0;
    };
    // A printer of the model with this identity, plugged into hub at port.
    Plugged AddPrinter(tessel::platform::usb::NodeId hub, unsigned char port,
                       const tessel::sim::PrinterModel::Identity& identity,
                       tessel::sim::PrinterUsbFace::Options options = {});
    Plugged AddPrinter(tessel::platform::usb::NodeId hub, unsigned char port, const std::string& serial);
    // Every printer the enumeration lists.
    std::vector<HalvernFramework::USBSDK::SUSBDeviceInfo> Enumerate();

    std::shared_ptr<tessel::platform::usb::Bus> bus = std::make_shared<tessel::platform::usb::Bus>();
    std::unique_ptr<LogCapture> log;

private:
    size_t m_handles = 0;
    std::string m_registry;
};

}  // namespace framework_test
