#include "support/framework_usb_fixture.h"

#include <filesystem>

#include "scout/framework/Cmn/USBSDK/SUSBDeviceFinder.h"
#include "tessel/handle.h"
#include "tessel/registry.h"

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
    log = std::make_unique<LogCapture>();
    m_registry = log->folder() + "/registry.db";
    tessel::platform::SetRegistryDatabase(m_registry.c_str());
    m_handles = tessel::platform::OpenHandleCount();
    tessel::platform::usb::InstallBus(bus);
}

void UsbBusTest::TearDown()
{
    tessel::platform::usb::InstallBus(nullptr);
    // Every list, hub, device file, key and event opened is closed again.
    EXPECT_EQ(tessel::platform::OpenHandleCount(), m_handles);
    tessel::platform::SetRegistryDatabase(nullptr);
    log.reset();
}

UsbBusTest::Plugged UsbBusTest::AddPrinter(tessel::platform::usb::NodeId hub, unsigned char port,
                                           const tessel::sim::PrinterModel::Identity& identity,
                                           tessel::sim::PrinterUsbFace::Options options)
{
    Plugged plugged;
    plugged.face = std::make_shared<tessel::sim::PrinterUsbFace>(
        std::make_shared<tessel::sim::PrinterModel>(identity), options);
    plugged.node = bus->Plug(hub, port, plugged.face);
    EXPECT_NE(plugged.node, 0u);
    return plugged;
}

UsbBusTest::Plugged UsbBusTest::AddPrinter(tessel::platform::usb::NodeId hub, unsigned char port,
                                           const std::string& serial)
{
    tessel::sim::PrinterModel::Identity identity;
    identity.serialNumber = serial;
    return AddPrinter(hub, port, identity);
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
    EXPECT_EQ(SUSBDeviceFinder::FindAllDevices(collect), SUSBRes::SUCCESS);
    return collect.found;
}

}  // namespace framework_test
