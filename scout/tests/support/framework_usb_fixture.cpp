/*
 * Runs the framework's USB tests against the harness's simulated printers, with log capture around
 * them, and lists what the framework's finder enumerates.
 */
#include "support/framework_usb_fixture.h"

#include "scout/framework/Cmn/USBSDK/SUSBDeviceFinder.h"

namespace framework_test {

using HalvernFramework::USBSDK::SUSBDeviceFinder;
using HalvernFramework::USBSDK::SUSBDeviceInfo;
using HalvernFramework::USBSDK::SUSBRes;

std::wstring Text(const HalvernFramework::HFString& text)
{
    return std::wstring(text.c_str());
}

void UsbBusTest::SetUp()
{
    // The capture starts before the printers are set up, so records from bringing them up are
    // kept, and it ends only after they are torn down.
    log = std::make_unique<LogCapture>();
    tessel::harness::UsbPrinters::SetUp();
}

void UsbBusTest::TearDown()
{
    tessel::harness::UsbPrinters::TearDown();
    log.reset();
}

std::vector<SUSBDeviceInfo> UsbBusTest::Enumerate()
{
    struct Collect : SUSBDeviceFinder::SFunctor {
        std::vector<SUSBDeviceInfo> found;
        bool operator()(const SUSBDeviceInfo& device) override
        {
            found.push_back(device);
            return true;
        }
    } collect;
    // A result other than SUCCESS fails the test, but the devices collected so far are still
    // returned.
    EXPECT_EQ(SUSBDeviceFinder::FindAllDevices(collect), SUSBRes::SUCCESS);
    return collect.found;
}

}  // namespace framework_test
