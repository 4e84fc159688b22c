// USB discovery and a port against printer-sim's printers, reached over its
// USB socket as the machine's USB tree.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scout/framework/Cmn/Common/ISDevicePort.h"
#include "scout/framework/Cmn/DiscoverySDK/SUSBDiscovery.h"
#include "sim/harness/PrinterSim.h"
#include "support/framework_log_capture.h"

using namespace HalvernFramework;

namespace {

class UsbCollect : public DiscoverySDK::ISUSBForEachFunctor {
public:
    bool operator()(const Common::USB::SUSBDeviceInfo& device) override
    {
        found.push_back(device);
        return true;
    }
    std::vector<Common::USB::SUSBDeviceInfo> found;
};

TEST(UsbDiscoveryOverPrinterSim, ReportsBothPrintersAndWritesToOne)
{
    framework_test::LogCapture log;
    const std::string socket = log.folder() + "/usb.sock";
    tessel::harness::ChildProcess sim;
    ASSERT_TRUE(tessel::harness::StartPrinterSim(
        sim, {"--usb-socket", socket, "--printers", "2", "--serial", "E2E", "--model", "Halvern TQ-5100"}));
    // Read when the process first looks at its USB tree.
    setenv("TESSEL_USB_SIM", socket.c_str(), 1);

    UsbCollect collect;
    ASSERT_EQ(DiscoverySDK::SUSBDiscovery(DiscoverySDK::SWhatDiscover()).forEachDevice(collect),
              USBSDK::SUSBRes::SUCCESS);
    ASSERT_EQ(collect.found.size(), 2u);
    EXPECT_EQ(std::wstring(collect.found[0].getSerialNumber().c_str()), L"E2E");
    EXPECT_EQ(std::wstring(collect.found[1].getSerialNumber().c_str()), L"E2E-2");
    EXPECT_EQ(std::wstring(collect.found[1].getModelName().c_str()), L"Halvern TQ-5100");
    EXPECT_NE(std::wstring(collect.found[1].getDeviceId().c_str()).find(L"SN:E2E-2;"), std::wstring::npos);

    // The second printer by its identity: a search over the socket, then bulk I/O.
    Common::USB::SUSBDeviceInfo description = collect.found[1];
    description.setModelName(description.getModelName());
    Common::ISDevicePort* port = description.createPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->open(), Common::SDevicePortRes::SUCCESS);
    uint32_t written = 0;
    EXPECT_EQ(port->write("\x1B%-12345X", 9, written, 2000), Common::SDevicePortRes::SUCCESS);
    EXPECT_EQ(written, 9u);
    EXPECT_TRUE(port->releasePort());
    EXPECT_EQ(log.matching("Cannot get external device ID: NOT_SUPPORTED").size(), 1u);
    EXPECT_EQ(log.matching("SUCCESS: SUSBDevicePort::write").size(), 1u);
    sim.Stop();
}

}  // namespace
