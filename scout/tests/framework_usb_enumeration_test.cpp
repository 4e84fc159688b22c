// Finding USB printers hub by hub on the simulated bus: which devices are
// listed, their identity, registry values and device IDs, and hubs that fail.
#include <gtest/gtest.h>

#include "scout/framework/Cmn/USBSDK/SUSBDeviceFinder.h"
#include "support/framework_usb_fixture.h"
#include "win/devicekey.h"
#include "win/error.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"

using namespace HalvernFramework;
using namespace HalvernFramework::USBSDK;
using framework_test::Text;
using tessel::platform::usb::NodeId;
using tessel::sim::PrinterModel;
using tessel::sim::PrinterUsbFace;

namespace {

class UsbEnumeration : public framework_test::UsbBusTest {
protected:
    // Opens the printing interface's registry key for writing (it is made
    // on first use, as the printing class driver makes it).
    HKEY InterfaceKey()
    {
        // The set holds the present interfaces of the USB printing class. Index 0 is the only
        // printer in the test that uses this.
        HDEVINFO set =
            SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        EXPECT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 0, &data));
        // The key is opened while the set still exists. The caller checks for
        // INVALID_HANDLE_VALUE, which is what this call returns on failure.
        HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ | KEY_WRITE);
        SetupDiDestroyDeviceInfoList(set);
        return key;
    }

    std::wstring OnlyDeviceId()
    {
        const auto devices = Enumerate();
        EXPECT_EQ(devices.size(), 1u);
        // Returning "?" makes a missing device fail the comparison instead of indexing an empty
        // list.
        return devices.empty() ? L"?" : Text(devices[0].deviceId());
    }
};

TEST_F(UsbEnumeration, ListsEachPrinterOnceWithItsIdentity)
{
    const NodeId root = bus->AddRootHub(4);
    const NodeId external = bus->AddHub(root, 2, 4);
    PrinterUsbFace::Options storage;
    // This device lacks the printing interface. It is plugged but must not be listed.
    storage.printingInterface = false;
    PrinterModel::Identity stick;
    AddPrinter(root, 1, stick, storage);
    PrinterModel::Identity plain;
    plain.serialNumber = "";
    plain.usbProductId = 0x0077;
    const Plugged noSerial = AddPrinter(root, 3, plain);
    PrinterUsbFace::Options composite;
    composite.composite = true;
    PrinterModel::Identity multi;
    multi.serialNumber = "MULTI1";
    const Plugged compositePrinter = AddPrinter(root, 4, multi, composite);
    const Plugged behindHub = AddPrinter(external, 1, "EXT1");

    const auto devices = Enumerate();
    // Of four devices only the storage stick is left out. The three listed are port 3, port 4,
    // then port 1 of the external hub.
    ASSERT_EQ(devices.size(), 3u);
    // Hubs in the system's order, ports in order; the external hub's printer
    // comes through its own hub, once.
    EXPECT_EQ(Text(devices[0].deviceDescriptor().serialNumber()), L"");
    EXPECT_EQ(devices[0].deviceDescriptor().productId(), 0x0077);
    EXPECT_EQ(Text(devices[0].nativeDevicePath()), bus->InterfacePath(noSerial.node));
    EXPECT_EQ(Text(devices[1].nativeDevicePath()), bus->InterfacePath(compositePrinter.node));
    // A composite device still gets an interface path of its own. This check keeps the equality
    // above from passing on two empty strings.
    EXPECT_NE(bus->InterfacePath(compositePrinter.node), L"");

    const SUSBDeviceInfo& ext = devices[2];
    EXPECT_TRUE(ext.valid());
    EXPECT_TRUE(ext.operable());
    EXPECT_EQ(Text(ext.nativeDevicePath()), bus->InterfacePath(behindHub.node));
    // The default identity is vendor 0x3A5C, product 0x0042, model Halvern LX-4200 and vendor name
    // Halvern.
    EXPECT_EQ(ext.deviceDescriptor().vendorId(), 0x3A5C);
    EXPECT_EQ(ext.deviceDescriptor().productId(), 0x0042);
    EXPECT_EQ(Text(ext.deviceDescriptor().serialNumber()), L"EXT1");
    EXPECT_EQ(Text(ext.deviceDescriptor().modelName()), L"Halvern LX-4200");
    EXPECT_EQ(Text(ext.deviceDescriptor().vendorName()), L"Halvern");
    EXPECT_EQ(ext.deviceDescriptor().numConfigurations(), 1);
    // The device ID is read from the printer's model, and the external ID stays empty after
    // enumeration.
    EXPECT_EQ(ext.deviceId(), framework_test::Wide(behindHub.face->Model()->DeviceId()));
    EXPECT_TRUE(ext.externalDeviceId.empty());
}

TEST_F(UsbEnumeration, OlderConnectionRequestServesWhenTheNewOneFails)
{
    const NodeId root = bus->AddRootHub(1);
    AddPrinter(root, 1, "OLD1");
    // Failing the newer connection request leaves the older one, which still lists OLD1 and logs
    // the fallback once.
    bus->FailIoControl(root, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, ERROR_INVALID_FUNCTION);
    const auto devices = Enumerate();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Text(devices[0].deviceDescriptor().serialNumber()), L"OLD1");
    EXPECT_EQ(log->matching("[INFO] USB GetPortConnectionInfo: failed to get node connection information, try to "
                            "use supporting for Win2000")
                  .size(),
              1u);

    // With both requests failing nothing is listed. The prefix matches the 1 message from the
    // first run plus 2 more from this one, 3 in all.
    bus->FailIoControl(root, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, ERROR_INVALID_FUNCTION);
    EXPECT_TRUE(Enumerate().empty());
    EXPECT_EQ(log->matching("[INFO] USB GetPortConnectionInfo: failed to get node connection information").size(), 3u);
}

TEST_F(UsbEnumeration, RegistryValuesOfThePrintingInterface)
{
    AddPrinter(bus->AddRootHub(1), 1, "REG1");
    // A fresh printing interface gives two entries: Port Number as UINT32 1 and Base Name as the
    // string USB. In each, the field that does not apply is left empty or zero.
    auto misc = Enumerate().at(0).getMiscInfo();
    ASSERT_EQ(misc.size(), 2u);
    EXPECT_EQ(misc[HFString(L"Port Number")].type, SMiscInfoValue::UINT32);
    EXPECT_EQ(misc[HFString(L"Port Number")].number, 1u);
    EXPECT_TRUE(misc[HFString(L"Port Number")].text.empty());
    EXPECT_EQ(misc[HFString(L"Base Name")].type, SMiscInfoValue::STRING);
    EXPECT_EQ(Text(misc[HFString(L"Base Name")].text), L"USB");
    EXPECT_EQ(misc[HFString(L"Base Name")].number, 0u);

    // Other stored forms of "Base Name": each read by its type, or left out.
    HKEY key = InterfaceKey();
    ASSERT_NE(key, static_cast<HKEY>(INVALID_HANDLE_VALUE));
    // The bytes of 0x01020304 are stored as they lie in memory. Read back as big-endian, the value
    // comes out byte-reversed, 0x04030201.
    const uint32_t bigEndian = 0x01020304;
    const uint64_t wide = 0x1122334455667788ull;
    const unsigned char raw[2] = {1, 2};
    struct {
        DWORD type;
        const void* data;
        DWORD size;
        SMiscInfoValue::Type expectedType;
        uint64_t expected;
    } forms[] = {
        {REG_DWORD_BIG_ENDIAN, &bigEndian, 4, SMiscInfoValue::UINT32, 0x04030201},
        {REG_QWORD, &wide, 8, SMiscInfoValue::UINT64, wide},
        {REG_EXPAND_SZ, L"", sizeof(WCHAR), SMiscInfoValue::STRING, 0},
        {REG_BINARY, raw, 2, SMiscInfoValue::UINT32, 0},
    };
    // Each form overwrites the same value and enumerates again, so every read sees only the form
    // just set.
    for (const auto& form : forms) {
        ASSERT_EQ(RegSetValueExW(key, L"Base Name", 0, form.type, static_cast<const BYTE*>(form.data), form.size),
                  ERROR_SUCCESS);
        misc = Enumerate().at(0).getMiscInfo();
        // A REG_BINARY value is expected to drop the Base Name entry altogether. Its expected type
        // and number in the table are never checked.
        if (form.type == REG_BINARY) {
            EXPECT_EQ(misc.count(HFString(L"Base Name")), 0u);
            continue;
        }
        EXPECT_EQ(misc[HFString(L"Base Name")].type, form.expectedType) << form.type;
        EXPECT_EQ(misc[HFString(L"Base Name")].number, form.expected) << form.type;
        // The numeric forms and the expanded string all leave text empty. The empty expanded
        // string gives number 0.
        EXPECT_TRUE(misc[HFString(L"Base Name")].text.empty()) << form.type;
    }

    // A missing value adds nothing and logs its error.
    ASSERT_EQ(RegDeleteValueW(key, L"Base Name"), ERROR_SUCCESS);
    RegCloseKey(key);
    // Deleting the value leaves only Port Number. The failed read logs error 2, the system's
    // file-not-found code.
    misc = Enumerate().at(0).getMiscInfo();
    EXPECT_EQ(misc.size(), 1u);
    EXPECT_EQ(log->matching("[ERROR] USB AddMiscInfoEntry(Base Name): RegQueryValueEx error 2").size(), 1u);
}

TEST_F(UsbEnumeration, DeviceIdRequestsInTurn)
{
    const NodeId root = bus->AddRootHub(1);
    const Plugged printer = AddPrinter(root, 1, "ID1");
    // The ID is built to exactly 300 bytes: the prefix, x's filling it up to 299, then a closing
    // semicolon.
    std::string longId = "MFG:Halvern;MDL:TQ-5100;CMD:PJL;DES:";
    longId += std::string(300 - longId.size() - 1, 'x') + ";";
    ASSERT_EQ(longId.size(), 300u);
    const std::wstring wideLong(longId.begin(), longId.end());
    printer.face->Model()->SetDeviceId(longId);

    // The size request answers: 300 bytes read whole.
    EXPECT_EQ(OnlyDeviceId(), wideLong);
    // Without it only 255 bytes are asked for: the parallel-port form does
    // not fit, the class's answer is cut and loses its length bytes.
    bus->FailIoControl(printer.node, IOCTL_PAR_QUERY_DEVICE_ID_SIZE, ERROR_INVALID_FUNCTION);
    // 255 bytes are asked for, and dropping the class answer's 2 length bytes leaves the first 253
    // characters.
    EXPECT_EQ(OnlyDeviceId(), wideLong.substr(0, 253));
    // Error 0 lifts the failure, as the full-length read after it shows.
    bus->FailIoControl(printer.node, IOCTL_PAR_QUERY_DEVICE_ID_SIZE, 0);

    // The class's answer, without its two length bytes, when the
    // parallel-port form fails; the driver's own form after it.
    bus->FailIoControl(printer.node, IOCTL_PAR_QUERY_DEVICE_ID, ERROR_INVALID_FUNCTION);
    // With the size request working again, the class's answer alone still brings all 300 bytes.
    EXPECT_EQ(OnlyDeviceId(), wideLong);
    const std::string shortId = "MFG:Halvern;MDL:TQ-5100;";
    printer.face->Model()->SetDeviceId(shortId);
    bus->FailIoControl(printer.node, IOCTL_PAR_QUERY_DEVICE_ID_SIZE, ERROR_INVALID_FUNCTION);
    // The short ID fits within 255 bytes, so failing the size request loses nothing.
    EXPECT_EQ(OnlyDeviceId(), L"MFG:Halvern;MDL:TQ-5100;");
    // With the driver's own request failing too, the same ID still arrives by the form that is
    // left.
    bus->FailIoControl(printer.node, IOCTL_USBPRINT_GET_1284_ID, ERROR_INVALID_FUNCTION);
    EXPECT_EQ(OnlyDeviceId(), L"MFG:Halvern;MDL:TQ-5100;");

    // An ID of 254 bytes: its length 256 has a zero low byte.
    printer.face->Model()->SetDeviceId(std::string(254, 'y'));
    bus->FailIoControl(printer.node, IOCTL_PAR_QUERY_DEVICE_ID_SIZE, 0);
    EXPECT_EQ(OnlyDeviceId(), std::wstring(254, L'y'));

    // Every request failing: listed with an empty ID.
    bus->FailIoControl(printer.node, 0x00232420, ERROR_INVALID_FUNCTION);
    EXPECT_EQ(OnlyDeviceId(), L"");
}

TEST_F(UsbEnumeration, AHubThatCannotBeReadCostsOnlyItsOwnPrinters)
{
    const NodeId first = bus->AddRootHub(1);
    const NodeId second = bus->AddRootHub(1);
    const NodeId third = bus->AddRootHub(1);
    AddPrinter(first, 1, "FIRST");
    AddPrinter(second, 1, "SECOND");
    AddPrinter(third, 1, "THIRD");
    // Only the second hub fails to open. Its printer drops out while the first and third remain,
    // in hub order.
    bus->FailOpen(second, ERROR_ACCESS_DENIED);

    std::vector<std::wstring> serials;
    for (const SUSBDeviceInfo& device : Enumerate())
        serials.push_back(Text(device.deviceDescriptor().serialNumber()));
    EXPECT_EQ(serials, (std::vector<std::wstring>{L"FIRST", L"THIRD"}));
    const std::wstring hubPath = bus->InterfacePath(second);
    // The logged error names the hub's path and error 0x5, followed by the system's text for it.
    EXPECT_EQ(log->matching("[ERROR] SUSBHostController::getUSBDevices: can't create hub file '" +
                            std::string(hubPath.begin(), hubPath.end()) + "', error 0x5 : Access is denied")
                  .size(),
              1u);

    // Only when no hub can be read is the enumeration a failure.
    bus->FailIoControl(first, IOCTL_USB_GET_NODE_INFORMATION, ERROR_GEN_FAILURE);
    bus->FailOpen(third, ERROR_ACCESS_DENIED);
    std::vector<SUSBDeviceInfo> found;
    EXPECT_EQ(SUSBDeviceFinder::FindDevicesWithANDFilter(0, 0, HFString(), HFString(), HFString(), HFString(), found),
              SUSBRes::UNKNOWN);
    EXPECT_TRUE(found.empty());
}

TEST_F(UsbEnumeration, ResetThroughOneCopyIsSeenByAll)
{
    AddPrinter(bus->AddRootHub(1), 1, "RESET1");
    // found is const, yet it shows the reset made through copy, so copies share what reset clears.
    // externalDeviceId belongs to each copy, so found's stays empty.
    const SUSBDeviceInfo found = Enumerate().at(0);
    SUSBDeviceInfo copy = found;
    copy.externalDeviceId = L"kept apart";
    copy.reset();
    for (const SUSBDeviceInfo* info : {&found, static_cast<const SUSBDeviceInfo*>(&copy)}) {
        EXPECT_FALSE(info->valid());
        EXPECT_FALSE(info->operable());
        EXPECT_TRUE(info->nativeDevicePath().empty());
        EXPECT_TRUE(info->deviceId().empty());
        EXPECT_EQ(info->deviceDescriptor().vendorId(), 0);
        EXPECT_TRUE(info->deviceDescriptor().serialNumber().empty());
        // After a reset the two misc entries remain, while a default-constructed info has none.
        EXPECT_EQ(info->getMiscInfo().size(), 2u);
    }
    EXPECT_TRUE(found.externalDeviceId.empty());

    const SUSBDeviceInfo fresh;
    EXPECT_FALSE(fresh.valid());
    EXPECT_FALSE(fresh.operable());
    EXPECT_TRUE(fresh.getMiscInfo().empty());
}

}  // namespace
