// Searching USB printers by identity, and reporting those of the wanted
// device kinds, on the simulated bus.
#include <gtest/gtest.h>

#include "scout/framework/Cmn/DiscoverySDK/SUSBDiscovery.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceFinder.h"
#include "support/framework_usb_fixture.h"
#include "tessel/clock.h"

using namespace HalvernFramework;
using namespace HalvernFramework::USBSDK;
using framework_test::Text;
using tessel::sim::PrinterModel;

namespace {

// Each test starts with a root hub on the simulated bus. AddPrinter plugs printers into its
// numbered ports, and the finder and the discovery report them in port order.
class UsbFinder : public framework_test::UsbBusTest {
protected:
    void SetUp() override
    {
        UsbBusTest::SetUp();
        root = bus->AddRootHub(4);
    }

    std::vector<std::wstring> Serials(const std::vector<SUSBDeviceInfo>& devices)
    {
        std::vector<std::wstring> out;
        for (const SUSBDeviceInfo& device : devices)
            out.push_back(Text(device.deviceDescriptor().serialNumber()));
        return out;
    }

    // Runs the AND filter and returns the serials found. Zero IDs, empty strings and an empty path
    // leave that key unchecked, as the call with all of them open returns every printer.
    std::vector<std::wstring> Find(uint16_t vid, uint16_t pid, const wchar_t* serial, const wchar_t* model,
                                   const wchar_t* vendor, const HFString& path)
    {
        std::vector<SUSBDeviceInfo> found;
        EXPECT_EQ(SUSBDeviceFinder::FindDevicesWithANDFilter(vid, pid, HFString(serial), HFString(model),
                                                             HFString(vendor), path, found),
                  SUSBRes::SUCCESS);
        return Serials(found);
    }

    tessel::platform::usb::NodeId root = 0;
};

TEST_F(UsbFinder, EveryKeyMustMatchExactly)
{
    // The virtual clock shows that the searches below take no time at all: its tick is the same
    // before and after.
    tessel::platform::VirtualClock clock;
    clock.Install();
    // This printer keeps the default identity apart from its serial. Its product ID differs from
    // XYZ2's 0x0043, which the product filter below relies on.
    AddPrinter(root, 1, "ABC1");
    PrinterModel::Identity other;
    other.serialNumber = "XYZ2";
    other.model = "Halvern TQ-5100";
    other.usbProductId = 0x0043;
    const Plugged second = AddPrinter(root, 2, other);
    const HFString none;
    const ULONGLONG start = clock.Tick();

    EXPECT_EQ(Find(0, 0, L"", L"", L"", none), (std::vector<std::wstring>{L"ABC1", L"XYZ2"}));
    // Each match is asked for its external ID through a port that leaves
    // endpoint zero closed: refused at once, without retries or traffic.
    const auto refused = log->matching("Cannot get external device ID: NOT_SUPPORTED");
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].level, "WARN");
    EXPECT_EQ(refused[0].category, "USB_SDK");
    EXPECT_EQ(clock.Tick(), start);

    // Vendor 0x3A5C is shared by both printers, since only XYZ2's product ID was changed, so the
    // product ID alone picks XYZ2.
    EXPECT_EQ(Find(0x3A5C, 0x0043, L"", L"", L"", none), (std::vector<std::wstring>{L"XYZ2"}));
    EXPECT_EQ(Find(0, 0, L"ABC1", L"", L"", none), (std::vector<std::wstring>{L"ABC1"}));
    EXPECT_TRUE(Find(0, 0, L"abc1", L"", L"", none).empty()) << "case counts";
    EXPECT_EQ(Find(0, 0, L"", L"Halvern TQ-5100", L"", none), (std::vector<std::wstring>{L"XYZ2"}));
    // The vendor name is Halvern. Like the serial, its lower-case form matches nothing.
    EXPECT_TRUE(Find(0, 0, L"", L"", L"halvern", none).empty());
    // A path that names no interface excludes every printer.
    EXPECT_EQ(Find(0, 0, L"", L"", L"", framework_test::Wide("x")).size(), 0u);
    const std::wstring path = bus->InterfacePath(second.node);
    EXPECT_EQ(Find(0, 0, L"", L"", L"", HFString(path.c_str())), (std::vector<std::wstring>{L"XYZ2"}));
    // A vendor ID that no printer has empties the result, even with every other key open.
    EXPECT_TRUE(Find(0x1234, 0, L"", L"", L"", none).empty());
    clock.Uninstall();
}

TEST_F(UsbFinder, PrintersWithoutSerialNumbersAllMatchTheirModel)
{
    // Both unnamed printers share the default model Halvern LX-4200, as does OTHER. A model search
    // therefore returns all three in port order, two of them with empty serials.
    PrinterModel::Identity unnamed;
    unnamed.serialNumber = "";
    AddPrinter(root, 1, unnamed);
    AddPrinter(root, 3, unnamed);
    AddPrinter(root, 4, "OTHER");
    EXPECT_EQ(Find(0, 0, L"", L"Halvern LX-4200", L"", HFString()), (std::vector<std::wstring>{L"", L"", L"OTHER"}));
    EXPECT_EQ(Find(0, 0, L"", L"Halvern LX-4200", L"Halvern", HFString()).size(), 3u);
}

class Collect : public DiscoverySDK::ISUSBForEachFunctor {
public:
    // Records serial numbers in the order the discovery reports them.
    bool operator()(const Common::USB::SUSBDeviceInfo& device) override
    {
        serials.push_back(Text(device.getSerialNumber()));
        return false;  // asks to stop, which the discovery does not do
    }
    std::vector<std::wstring> serials;
};

// The four devices differ only in the MODE list and model of their device IDs. The mask chooses
// which kinds are reported.
TEST_F(UsbFinder, DiscoveryReportsTheWantedKinds)
{
    PrinterModel::Identity printerOnly;
    printerOnly.serialNumber = "PRN";
    printerOnly.deviceId = "MFG:Halvern;MDL:LX-4200;MODE:PRN;";
    PrinterModel::Identity scanning;
    scanning.serialNumber = "SCN";
    scanning.deviceId = "MFG:Halvern;MDL:LX-4300;MODE:PRN,SCN;";
    PrinterModel::Identity usbScanner;
    usbScanner.serialNumber = "LIST";
    usbScanner.deviceId = "MFG:Halvern;MDL:Halvern TQ-1100;";
    PrinterModel::Identity fax;
    fax.serialNumber = "FAX";
    fax.deviceId = "MFG:Halvern;MDL:LX-4400;MODE:PRN,FAX2;";
    AddPrinter(root, 1, printerOnly);
    AddPrinter(root, 2, scanning);
    AddPrinter(root, 3, usbScanner);
    AddPrinter(root, 4, fax);

    // Each case pairs a mask with the serials the discovery should report for it, in port order.
    struct {
        uint32_t mask;
        std::vector<std::wstring> reported;
    } cases[] = {
        {0x1F, {L"PRN", L"SCN", L"LIST", L"FAX"}},
        {0x01, {L"PRN", L"SCN", L"LIST", L"FAX"}},
        {0x02, {L"SCN", L"LIST"}},  // MODE lists SCN, or a USB scanner model
        {0x08, {L"FAX"}},
        {0x04, {}},
        {0x00, {}},
    };
    // A fresh discovery and collector are made per mask, so one case's serials never carry into
    // the next.
    for (const auto& c : cases) {
        Collect collect;
        EXPECT_EQ(DiscoverySDK::SUSBDiscovery(DiscoverySDK::SWhatDiscover(c.mask)).forEachDevice(collect),
                  SUSBRes::SUCCESS);
        EXPECT_EQ(collect.serials, c.reported) << c.mask;
    }
    // The default-constructed filter is 0x1F, the mask that reports every kind here.
    EXPECT_EQ(DiscoverySDK::SWhatDiscover().getWhatDiscover(), 0x1Fu);
}

}  // namespace
