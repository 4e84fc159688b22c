// The USB tree through the SetupAPI- and configuration-manager-shaped calls.
#include <gtest/gtest.h>

#include <vector>

#include "tessel/handle.h"
#include "tessel/usbbus.h"
#include "tessel/usbsimdevice.h"
#include "win/cfgmgr.h"
#include "win/handle.h"
#include "win/setupapi.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"

using namespace tessel::platform::usb;

namespace {

// Builds a simulated device with vendor id 0x3A5C, the given product id and serial. By default it
// keeps SimDevice's own interfaces, and the tests list such devices under
// GUID_DEVINTERFACE_USBPRINT. With printer false its interfaces are replaced by one class 0xFF
// interface, so the device is plugged into the tree but never listed as a printer.
std::shared_ptr<SimDevice> Device(WORD pid, const std::wstring& serial, bool printer = true)
{
    auto device = std::make_shared<SimDevice>();
    device->SetIds(0x3A5C, pid);
    device->SetStrings(L"Halvern", L"Printer", serial);
    if (!printer) {
        SimDevice::Interface other;
        other.interfaceClass = 0xFF;
        device->SetInterfaces({other});
    }
    return device;
}

// One enumerated interface: the device path from the interface detail, the instance id string, and
// the devnode, which the tests compare with the bus's NodeId values.
struct Listed {
    std::wstring path;
    std::wstring instanceId;
    DEVINST inst;
};

// Walks every present interface of a class by index until enumeration fails. For each one it asks
// the detail call for its size with a null buffer, then fetches the detail into a block of that
// size. The set is destroyed before returning, so no handle outlives the call.
std::vector<Listed> ListInterfaces(const GUID& guid)
{
    std::vector<Listed> out;
    HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA data{};
    // cbSize must be set before enumerating; CallsCheckTheirArguments shows that a zero size fails
    // with ERROR_INVALID_USER_BUFFER.
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &guid, i, &data); ++i) {
        DWORD size = 0;
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> block(size);
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block.data());
        // cbSize is the fixed struct size, not the block size, because the path runs on past the
        // struct inside the block. That is why the probed size, not sizeof, bounds the buffer.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, &device));
        WCHAR id[512];
        EXPECT_TRUE(SetupDiGetDeviceInstanceIdW(set, &device, id, 512, nullptr));
        // Entries keep enumeration order, so callers can index the result and compare it with the
        // tree's order.
        out.push_back({detail->DevicePath, id, device.DevInst});
    }
    // The loop ends only through a failed enumeration; this checks that the failure means end of
    // list rather than an error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return out;
}

// Each test gets a fresh, empty bus installed before it and removed after it, so the SetupAPI and
// CM calls see only the nodes that test plugs.
class UsbTreeTest : public ::testing::Test {
protected:
    void SetUp() override { InstallBus(bus); }
    void TearDown() override { InstallBus(nullptr); }
    std::shared_ptr<Bus> bus = std::make_shared<Bus>();
};

TEST_F(UsbTreeTest, EmptyTreeListsNothing)
{
    // With no nodes, both classes enumerate to an empty list, and the first enumeration already
    // fails with ERROR_NO_MORE_ITEMS.
    EXPECT_TRUE(ListInterfaces(GUID_DEVINTERFACE_USB_HUB).empty());
    EXPECT_TRUE(ListInterfaces(GUID_DEVINTERFACE_USBPRINT).empty());
}

TEST_F(UsbTreeTest, HubsAndPrintersInTreeOrder)
{
    // Root hubs with 4 and 2 ports, then an external hub on port 3 of the first. Creation order is
    // root1, root2, external, which lets the hub listing below show tree order instead.
    NodeId root1 = bus->AddRootHub(4);
    NodeId root2 = bus->AddRootHub(2);
    NodeId external = bus->AddHub(root1, 3, 4);
    // Plug and AddHub return 0 on failure, so 0 never names a node.
    ASSERT_NE(external, 0u);
    NodeId first = bus->Plug(root1, 2, Device(1, L"SER1"));
    NodeId behindHub = bus->Plug(external, 1, Device(2, L"SER2"));
    // Plugged on root1 port 4 with only a vendor-class interface: it is in the tree but absent
    // from the printer list below.
    NodeId other = bus->Plug(root1, 4, Device(3, L"SER3", false));
    // An empty serial makes the instance id fall back to a hub-and-port form, checked at
    // printers[2].
    NodeId onRoot2 = bus->Plug(root2, 1, Device(4, L""));
    ASSERT_NE(first, 0u);
    ASSERT_NE(other, 0u);
    // Both refusals return 0 and leave the tree unchanged, so the counts below stay at 3.
    EXPECT_EQ(bus->Plug(root1, 2, Device(5, L"X")), 0u) << "port taken";
    EXPECT_EQ(bus->Plug(root1, 5, Device(5, L"X")), 0u) << "no such port";

    // Hubs list depth first: root1, then the external hub under it, then root2. That is tree
    // order, not creation order.
    std::vector<Listed> hubs = ListInterfaces(GUID_DEVINTERFACE_USB_HUB);
    ASSERT_EQ(hubs.size(), 3u);
    EXPECT_EQ(hubs[0].inst, root1);
    EXPECT_EQ(hubs[1].inst, external);
    EXPECT_EQ(hubs[2].inst, root2);
    EXPECT_EQ(hubs[1].path, bus->InterfacePath(external));

    // Printers follow the same walk: SER1 on root1 port 2, SER2 behind the external hub on root1
    // port 3, then the device on root2. The vendor-class device on root1 port 4 is skipped.
    std::vector<Listed> printers = ListInterfaces(GUID_DEVINTERFACE_USBPRINT);
    ASSERT_EQ(printers.size(), 3u);
    EXPECT_EQ(printers[0].instanceId, L"USB\\VID_3A5C&PID_0001\\SER1");
    EXPECT_EQ(printers[0].path, L"\\\\?\\usb#vid_3a5c&pid_0001#ser1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
    EXPECT_EQ(printers[1].inst, behindHub);
    EXPECT_EQ(printers[2].inst, onRoot2);
    // Without a serial number the id comes from the hub and port.
    EXPECT_EQ(printers[2].instanceId.rfind(L"USB\\VID_3A5C&PID_0004\\5&", 0), 0u);

    // The driver key property matches the one the hub reports for the port.
    HDEVINFO all = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    bool found = false;
    // Enumerates devices of every class and picks the first printer's devnode; found makes sure
    // the loop matched something.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(all, i, &device); ++i) {
        if (device.DevInst != first)
            continue;
        WCHAR key[256];
        DWORD type = 0;
        DWORD need = 0;
        // The size probe counts the terminating null: a key of n characters needs (n + 1) * 2
        // bytes.
        EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(all, &device, SPDRP_DRIVER, &type, nullptr, 0, &need));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(need, (bus->DriverKey(first).size() + 1) * sizeof(WCHAR));
        ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(all, &device, SPDRP_DRIVER, &type, reinterpret_cast<PBYTE>(key),
                                                      sizeof key, nullptr));
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(std::wstring(key), bus->DriverKey(first));
        EXPECT_EQ(bus->DriverKey(first).rfind(L"{36fc9e60-c465-11cf-8056-444553540000}\\", 0), 0u);
        found = true;
    }
    EXPECT_TRUE(found);
    SetupDiDestroyDeviceInfoList(all);
}

TEST_F(UsbTreeTest, CompositePrinterInterfaceIsAChildOfTheDevice)
{
    NodeId root = bus->AddRootHub(2);
    auto device = Device(9, L"COMP1");
    SimDevice::Interface vendor;
    vendor.interfaceClass = 0xFF;
    // A vendor interface plus a printer interface numbered 1 make a composite device, and the
    // printer interface gets its own child devnode.
    device->SetInterfaces({vendor, SimDevice::PrinterInterface(1)});
    NodeId composite = bus->Plug(root, 1, device);

    std::vector<Listed> printers = ListInterfaces(GUID_DEVINTERFACE_USBPRINT);
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_NE(printers[0].inst, composite);
    // The child's id carries the interface number as &MI_01, and its path carries it in lower case
    // as &mi_01.
    EXPECT_NE(printers[0].instanceId.find(L"&MI_01\\"), std::wstring::npos);
    EXPECT_NE(printers[0].path.find(L"&mi_01#"), std::wstring::npos);

    DEVINST parent = 0;
    // CM_Get_Parent walks from the interface's devnode to the composite device, and below from the
    // device to the root hub.
    ASSERT_EQ(CM_Get_Parent(&parent, printers[0].inst, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(parent, composite);
    WCHAR id[MAX_DEVICE_ID_LEN];
    ASSERT_EQ(CM_Get_Device_IDW(parent, id, MAX_DEVICE_ID_LEN, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(std::wstring(id), L"USB\\VID_3A5C&PID_0009\\COMP1");
    WCHAR small[4];
    // A 4-character buffer cannot hold the id and its null, so the call fails with
    // CR_BUFFER_SMALL.
    EXPECT_EQ(CM_Get_Device_IDW(parent, small, 4, 0), static_cast<CONFIGRET>(CR_BUFFER_SMALL));
    DEVINST hub = 0;
    ASSERT_EQ(CM_Get_Parent(&hub, parent, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(hub, root);
}

TEST_F(UsbTreeTest, UnplugRemovesTheSubtreeAndReplugKeepsTheNames)
{
    NodeId root = bus->AddRootHub(2);
    NodeId external = bus->AddHub(root, 1, 2);
    NodeId printer = bus->Plug(external, 2, Device(1, L"SER1"));
    // Path and key are kept so they can be compared after the device is plugged in again.
    std::wstring path = bus->InterfacePath(printer);
    std::wstring key = bus->DriverKey(printer);

    // A list taken before the unplug keeps its snapshot.
    HDEVINFO before =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // Unplugging the external hub removes the printer under it too; a second unplug of the same
    // node fails because the node is gone.
    ASSERT_TRUE(bus->Unplug(external));
    EXPECT_FALSE(bus->Unplug(external));
    EXPECT_TRUE(ListInterfaces(GUID_DEVINTERFACE_USBPRINT).empty());
    EXPECT_EQ(ListInterfaces(GUID_DEVINTERFACE_USB_HUB).size(), 1u);
    DEVINST parent = 0;
    // The printer's old node id is dead as well.
    EXPECT_EQ(CM_Get_Parent(&parent, printer, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // The set made before the unplug still enumerates its first device, because it keeps the
    // snapshot taken when it was created.
    EXPECT_TRUE(SetupDiEnumDeviceInfo(before, 0, &device));
    SetupDiDestroyDeviceInfoList(before);

    // The device comes back on another port of the root and gets a new node id. The same ids and
    // serial still give back the same interface path and driver key.
    NodeId again = bus->Plug(root, 2, Device(1, L"SER1"));
    EXPECT_NE(again, printer);
    EXPECT_EQ(bus->InterfacePath(again), path);
    EXPECT_EQ(bus->DriverKey(again), key);
}

TEST_F(UsbTreeTest, CallsCheckTheirArguments)
{
    // The open-handle count before and after shows that failing calls and destroyed sets leave no
    // handles behind.
    size_t handles = tessel::platform::OpenHandleCount();
    // With no class GUID and no DIGCF_ALLCLASSES there is nothing to list, and the call fails with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    bus->Plug(bus->AddRootHub(1), 1, Device(1, L"A"));
    HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVICE_INTERFACE_DATA data{};
    // data.cbSize is still 0 here.
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 0, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    data.cbSize = sizeof data;
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, 0, &data));
    std::vector<BYTE> block(1024);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block.data());
    // A detail cbSize other than the struct size fails even though the 1024-byte buffer is large
    // enough.
    detail->cbSize = 6;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, 1024, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    // With the right cbSize, a 12-byte buffer is too short for the path.
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, 12, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetupDiDestroyDeviceInfoList(set);

    DEVINST parent;
    // A null output pointer and devnode 0 are refused with different codes.
    EXPECT_EQ(CM_Get_Parent(nullptr, 1, 0), static_cast<CONFIGRET>(CR_INVALID_POINTER));
    EXPECT_EQ(CM_Get_Parent(&parent, 0, 0), static_cast<CONFIGRET>(CR_INVALID_DEVNODE));
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
}

}  // namespace
