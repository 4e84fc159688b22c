/*
 * Gives USB tests a simulated bus and a check that they leak no handles. SetUp counts the open
 * handles and installs the bus, and TearDown removes the bus and expects the same count.
 * AddPrinter plugs a simulated printer with a given serial number into a hub port.
 */
#include "support/UsbFixture.h"

#include "win/handle.h"

namespace usbtest {

std::wstring Text(const String& s)
{
    return std::wstring(&s[0]);
}

void UsbFixture::SetUp()
{
    handles = tessel::platform::OpenHandleCount();
    tessel::platform::usb::InstallBus(bus);
}

void UsbFixture::TearDown()
{
    tessel::platform::usb::InstallBus(nullptr);
    // Every list, hub, device file and event the layer opened is closed again.
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
}

UsbFixture::Plugged UsbFixture::AddPrinter(tessel::platform::usb::NodeId hub, BYTE port, const std::string& serial,
                                           tessel::sim::PrinterUsbFace::Options options)
{
    tessel::sim::PrinterModel::Identity identity;
    identity.serialNumber = serial;
    auto face = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>(identity),
                                                              options);
    tessel::platform::usb::NodeId node = bus->Plug(hub, port, face);
    // A zero node means the printer could not be plugged.
    EXPECT_NE(node, 0u);
    return {face, node};
}

}  // namespace usbtest
