#include "support/UsbFixture.h"

#include "hfdll/Logger/SLogger.h"
#include "tessel/handle.h"
#include "win/handle.h"

namespace usbtest {

std::wstring Text(const String& s)
{
    return std::wstring(&s[0]);
}

void UsbFixture::SetUp()
{
    // The logger keeps its log file open from its first use on.
    HalvernFramework::Logger::SLogger::getInstance(L"HF_USB_SDK");
    handles = tessel::platform::OpenHandleCount();
    tessel::platform::usb::InstallBus(bus);
}

void UsbFixture::TearDown()
{
    tessel::platform::usb::InstallBus(nullptr);
    // Every list, hub, device file and event the layer opened is closed again.
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
}

bool UsbFixture::Logged(const std::wstring& text) const
{
    for (const std::wstring& message : log.Messages()) {
        if (message.compare(0, text.size(), text) == 0)
            return true;
    }
    return false;
}

UsbFixture::Plugged UsbFixture::AddPrinter(tessel::platform::usb::NodeId hub, BYTE port, const std::string& serial,
                                           tessel::sim::PrinterUsbFace::Options options)
{
    tessel::sim::PrinterModel::Identity identity;
    identity.serialNumber = serial;
    auto face = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>(identity),
                                                              options);
    tessel::platform::usb::NodeId node = bus->Plug(hub, port, face);
    EXPECT_NE(node, 0u);
    return {face, node};
}

}  // namespace usbtest
