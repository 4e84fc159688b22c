// Finding printers hub by hub and port by port.
#include <gtest/gtest.h>

#include "hfdll/USBSDK/SUSBDeviceFinder.h"
#include "hfdll/USBSDK/SUSBHostController.h"
#include "hfdll/USBSDK/SUSBOverlapped.h"
#include "support/UsbFixture.h"
#include "win/error.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"

using namespace HalvernFramework::USBSDK;
using tessel::platform::usb::NodeId;
using tessel::sim::PrinterUsbFace;
using usbtest::String;
using usbtest::Text;

namespace {

// Takes the simulated bus, AddPrinter and Logged from UsbFixture.
class FinderTest : public usbtest::UsbFixture {};

// Serial numbers in the order the finder delivered the devices, so a single comparison checks both
// membership and order.
std::vector<std::wstring> Serials(const std::vector<SUSBDeviceInfo>& devices)
{
    std::vector<std::wstring> out;
    for (const auto& d : devices)
        out.push_back(Text(d.deviceDescriptor().serialNumber()));
    return out;
}

TEST_F(FinderTest, NoHubGivesSuccessAndNothing)
{
    // Pre-filled with three entries, so the check shows that the finder clears the vector even
    // when it finds no hub.
    std::vector<SUSBDeviceInfo> devices(3);
    EXPECT_EQ(SUSBDeviceFinder::FindAllDevices(devices), SUSBRes::SUCCESS);
    EXPECT_TRUE(devices.empty());
}

TEST_F(FinderTest, ReportsEachPrinterOnceInHubAndPortOrder)
{
    NodeId root = bus->AddRootHub(4);
    // An external hub with 4 ports, on root port 2.
    NodeId external = bus->AddHub(root, 2, 4);
    AddPrinter(root, 3, "ROOT3");
    auto behindHub = AddPrinter(external, 1, "EXT1");
    PrinterUsbFace::Options noPrinting;
    noPrinting.printingInterface = false;
    // Without a printing interface this device is not reported.
    AddPrinter(root, 1, "OTHER", noPrinting);
    PrinterUsbFace::Options composite;
    composite.composite = true;
    auto compositePrinter = AddPrinter(root, 4, "COMPOSITE", composite);

    std::vector<SUSBDeviceInfo> devices;
    ASSERT_EQ(SUSBDeviceFinder::FindAllDevices(devices), SUSBRes::SUCCESS);
    // The root hub's ports come first in port order (port 1 is not a printer, port 2 holds the
    // hub), then the external hub's ports, giving ROOT3, COMPOSITE, EXT1.
    EXPECT_EQ(Serials(devices), (std::vector<std::wstring>{L"ROOT3", L"COMPOSITE", L"EXT1"}));
    ASSERT_EQ(devices.size(), 3u);

    const SUSBDeviceInfo& ext = devices[2];
    EXPECT_TRUE(ext.valid());
    EXPECT_TRUE(ext.operable());
    // These descriptor values come from the simulated model's default identity; only the serial
    // number was set.
    EXPECT_EQ(ext.deviceDescriptor().vendorId(), 0x3A5C);
    EXPECT_EQ(ext.deviceDescriptor().productId(), 0x0042);
    EXPECT_EQ(Text(ext.deviceDescriptor().modelName()), L"Halvern LX-4200");
    EXPECT_EQ(Text(ext.deviceDescriptor().vendorName()), L"Halvern");
    EXPECT_EQ(ext.deviceDescriptor().numConfigurations(), 1);
    EXPECT_EQ(Text(ext.nativeDevicePath()), bus->InterfacePath(behindHub.node));
    std::string id = behindHub.face->Model()->DeviceId();
    EXPECT_EQ(Text(ext.deviceId()), std::wstring(id.begin(), id.end()));
    // The composite printer is reported under its interface path, like a plain one.
    EXPECT_EQ(Text(devices[1].nativeDevicePath()), bus->InterfacePath(compositePrinter.node));

    // A copy shares the state; reset empties it for every copy.
    SUSBDeviceInfo copy = ext;
    // Resetting the copy empties the original too, which shows that copies share one state.
    copy.reset();
    EXPECT_FALSE(ext.valid());
    EXPECT_FALSE(ext.operable());
    EXPECT_TRUE(ext.deviceId().isEmpty());
    EXPECT_EQ(ext.deviceDescriptor().vendorId(), 0);
}

TEST_F(FinderTest, PortsThatCannotBeNamedAreSkipped)
{
    NodeId root = bus->AddRootHub(3);
    auto first = AddPrinter(root, 1, "FIRST");
    AddPrinter(root, 2, "SECOND");
    AddPrinter(root, 3, "THIRD");
    // Port 1's serial number request fails: the printer is still reported, without it.
    first.face->FailNext(tessel::platform::usb::SimDevice::Pipe::Control, ERROR_GEN_FAILURE, 1);
    std::vector<SUSBDeviceInfo> devices;
    ASSERT_EQ(SUSBDeviceFinder::FindAllDevices(devices), SUSBRes::SUCCESS);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_TRUE(devices[0].deviceDescriptor().serialNumber().isEmpty()) << "its serial request failed";
    EXPECT_EQ(Text(devices[0].deviceDescriptor().modelName()), L"Halvern LX-4200");

    // When the root hub cannot name the driver behind any port, no port is reported, yet the
    // search still returns SUCCESS.
    bus->FailIoControl(root, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, ERROR_GEN_FAILURE);
    ASSERT_EQ(SUSBDeviceFinder::FindAllDevices(devices), SUSBRes::SUCCESS);
    EXPECT_TRUE(devices.empty());
}

TEST_F(FinderTest, PrinterHeldElsewhereIsReportedWithoutId)
{
    NodeId root = bus->AddRootHub(1);
    auto held = AddPrinter(root, 1, "HELD");
    // Another holder keeps the device, so opening its file for the ID fails with a sharing
    // violation (0x20), but the printer stays listed and operable.
    bus->Hold(held.node);
    std::vector<SUSBDeviceInfo> devices;
    ASSERT_EQ(SUSBDeviceFinder::FindAllDevices(devices), SUSBRes::SUCCESS);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].deviceId().isEmpty());
    EXPECT_TRUE(devices[0].operable());
    EXPECT_TRUE(Logged(L"[ERROR] USB GetDeviceId: can't create device file '" + bus->InterfacePath(held.node) +
                       L"', error 0x20 : "));
}

TEST_F(FinderTest, AHubThatFailsEndsTheSearch)
{
    NodeId first = bus->AddRootHub(1);
    NodeId second = bus->AddRootHub(1);
    AddPrinter(first, 1, "A");
    AddPrinter(second, 1, "B");
    // The second root hub fails its node query, so the search stops there with UNKNOWN after the
    // first hub's printer has been handed over.
    bus->FailIoControl(second, IOCTL_USB_GET_NODE_INFORMATION, ERROR_GEN_FAILURE);

    struct Collect : SUSBDeviceFinder::SFunctor {
        std::vector<std::wstring> seen;
        bool operator()(const SUSBDeviceInfo& info) override
        {
            seen.push_back(Text(info.deviceDescriptor().serialNumber()));
            return true;
        }
    } all;
    EXPECT_EQ(SUSBDeviceFinder::FindAllDevices(all), SUSBRes::UNKNOWN);
    EXPECT_EQ(all.seen, std::vector<std::wstring>{L"A"}) << "the earlier hub's printers were handed over";
    EXPECT_TRUE(Logged(L"[ERROR] SUSBHostController::getUSBDevices: error obtaining node info for file '" +
                       bus->InterfacePath(second) + L"', error 0x1F : "));

    // A functor that stops at the first printer stops before the failing hub is opened.
    struct First : SUSBDeviceFinder::SFunctor {
        int calls = 0;
        bool operator()(const SUSBDeviceInfo&) override
        {
            ++calls;
            return false;
        }
    } first1;
    // Opening the second hub would fail, but returning false from the functor ends the search
    // before that hub is opened, so the result is SUCCESS after one call.
    bus->FailOpen(second, ERROR_ACCESS_DENIED);
    EXPECT_EQ(SUSBDeviceFinder::FindAllDevices(first1), SUSBRes::SUCCESS);
    EXPECT_EQ(first1.calls, 1);
}

TEST_F(FinderTest, AndFilterMatchesEveryCriterionExactly)
{
    NodeId root = bus->AddRootHub(3);
    AddPrinter(root, 1, "ABC");
    AddPrinter(root, 2, "abc");
    auto third = AddPrinter(root, 3, "XYZ");
    // Left empty in every case, so that criterion never narrows the result.
    String none;
    struct Case {
        uint16_t vid;
        uint16_t pid;
        const wchar_t* serial;
        const wchar_t* model;
        std::wstring path;
        // Zero ids and empty strings match anything; serial and model are compared
        // case-sensitively ("abc" finds only abc, and the lower-case model finds nothing); a path
        // picks one printer.
        std::vector<std::wstring> expected;
    } cases[] = {
        {0, 0, L"", L"", L"", {L"ABC", L"abc", L"XYZ"}},
        {0, 0, L"abc", L"", L"", {L"abc"}},
        {0, 0, L"ABC", L"", L"", {L"ABC"}},
        {0x3A5C, 0x0042, L"", L"Halvern LX-4200", L"", {L"ABC", L"abc", L"XYZ"}},
        {0, 0, L"", L"halvern lx-4200", L"", {}},
        {0x1234, 0, L"", L"", L"", {}},
        {0, 0x0043, L"", L"", L"", {}},
        {0, 0, L"", L"", bus->InterfacePath(third.node), {L"XYZ"}},
    };
    for (const Case& c : cases) {
        std::vector<SUSBDeviceInfo> devices;
        ASSERT_EQ(SUSBDeviceFinder::FindDevicesWithANDFilter(c.vid, c.pid, String(c.serial), String(c.model), none,
                                                             String(c.path.c_str()), devices),
                  SUSBRes::SUCCESS);
        EXPECT_EQ(Serials(devices), c.expected) << "serial " << c.serial << " vid " << c.vid;
    }
}

TEST_F(FinderTest, DeviceIdsOfAnyLengthReadAsText)
{
    NodeId root = bus->AddRootHub(1);
    auto printer = AddPrinter(root, 1, "IDS");
    // Each ID length is read once with the parallel-port queries answering and once with them
    // refused.
    for (bool parallelQueries : {true, false}) {
        // Without the parallel-port queries the ID comes with its length prefix.
        DWORD refused = parallelQueries ? 0 : ERROR_INVALID_FUNCTION;
        // A code of 0 lets the queries answer; ERROR_INVALID_FUNCTION refuses them, so the ID is
        // read by the other route.
        bus->FailIoControl(printer.node, IOCTL_PAR_QUERY_DEVICE_ID_SIZE, refused);
        bus->FailIoControl(printer.node, IOCTL_PAR_QUERY_DEVICE_ID, refused);
        // Lengths on both sides of the 255 and 511 limits, plus one far beyond them.
        for (size_t size : {100u, 253u, 254u, 255u, 256u, 510u, 512u, 5000u}) {
            std::string id = "MFG:Halvern;MDL:";
            // Padding makes the ID exactly size bytes long: for 100 that is the 16-byte prefix, 83
            // 'x' characters and the closing ';'.
            id += std::string(size - id.size() - 1, 'x') + ";";
            printer.face->Model()->SetDeviceId(id);
            String read;
            ASSERT_TRUE(Inner::GetDeviceId(bus->InterfacePath(printer.node).c_str(), read));
            EXPECT_EQ(Text(read), std::wstring(id.begin(), id.end())) << size << (parallelQueries ? " par" : " raw");
        }
    }
    // A printer that answers no ID request is reported with an empty one.
    for (DWORD code : {DWORD(IOCTL_PAR_QUERY_DEVICE_ID), DWORD(IOCTL_USBPRINT_GET_1284_ID), DWORD(0x232420)})
        bus->FailIoControl(printer.node, code, ERROR_GEN_FAILURE);
    // Pre-filled, to show that a printer which answers no ID request still returns true and leaves
    // the string empty rather than keeping the old text.
    String read(L"old");
    EXPECT_TRUE(Inner::GetDeviceId(bus->InterfacePath(printer.node).c_str(), read));
    EXPECT_TRUE(read.isEmpty());
}

TEST(SUSBResTest, NamesAndErrorMapping)
{
    EXPECT_EQ(Text(SUSBRes::ToString(SUSBRes::SUCCESS)), L"SUCCESS");
    EXPECT_EQ(Text(SUSBRes::ToString(SUSBRes::IO_OVERFLOW)), L"IO_OVERFLOW");
    // A value outside the enumeration is named UNDEFINED.
    EXPECT_EQ(Text(SUSBRes::ToString(static_cast<SUSBRes::E>(11))), L"UNDEFINED");
    struct {
        DWORD error;
        SUSBRes::E result;
    } table[] = {{2, SUSBRes::NOT_FOUND},   {3, SUSBRes::NOT_FOUND}, {5, SUSBRes::NOT_FOUND}, {123, SUSBRes::NOT_FOUND},
                 {161, SUSBRes::NOT_FOUND}, {23, SUSBRes::PIPE},     {31, SUSBRes::IO_ERROR}, {995, SUSBRes::IO_ERROR},
                 {170, SUSBRes::BUSY},      {231, SUSBRes::BUSY},    {32, SUSBRes::UNKNOWN},  {121, SUSBRes::UNKNOWN},
                 {1167, SUSBRes::NOT_FOUND}};
    // Each system error in the table maps to the listed result, and several errors share one
    // result.
    for (const auto& row : table)
        EXPECT_EQ(Inner::SysError2USBRes(row.error), row.result) << row.error;
}

}  // namespace
