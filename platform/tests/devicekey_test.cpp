// Device interface keys and the printing class driver's port names, on a
// simulated USB tree and a registry database of the test's own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tessel/handle.h"
#include "tessel/registry.h"
#include "tessel/usbbus.h"
#include "tessel/usbsimdevice.h"
#include "testing/temp_folder.h"
#include "win/devicekey.h"
#include "win/handle.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"
#include "win/wtext.h"

using namespace tessel::platform::usb;

namespace {

struct PortValues {
    DWORD number = 0;
    std::wstring base;
    std::wstring description;
};

class DeviceKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessel::platform::SetRegistryDatabase((folder.Native() + "/registry.db").c_str());
        hub = bus->AddRootHub(4);
        InstallBus(bus);
    }
    void TearDown() override
    {
        InstallBus(nullptr);
        tessel::platform::SetRegistryDatabase(nullptr);
    }

    NodeId Plug(BYTE port, const std::wstring& serial, bool printer = true)
    {
        auto device = std::make_shared<SimDevice>();
        device->SetIds(0x3A5C, 0x0042);
        device->SetStrings(L"Halvern", L"Printer", serial);
        if (!printer) {
            SimDevice::Interface other;
            other.interfaceClass = 0xFF;
            device->SetInterfaces({other});
        }
        return bus->Plug(hub, port, device);
    }

    // The port values of every printing interface, by the serial in its path.
    std::map<std::wstring, PortValues> Ports()
    {
        std::map<std::wstring, PortValues> ports;
        HDEVINFO set =
            SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, i, &data); ++i) {
            BYTE block[1024] = {};
            auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block);
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, sizeof block, nullptr, nullptr));
            const std::wstring path = detail->DevicePath;
            const size_t end = path.rfind(L'#');
            const std::wstring serial = path.substr(path.rfind(L'#', end - 1) + 1, end - path.rfind(L'#', end - 1) - 1);
            HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ);
            EXPECT_NE(key, static_cast<HKEY>(INVALID_HANDLE_VALUE)) << path;
            PortValues values;
            DWORD size = sizeof values.number;
            RegQueryValueExW(key, L"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&values.number), &size);
            WCHAR text[256] = {};
            size = 255 * sizeof(WCHAR);
            RegQueryValueExW(key, L"Base Name", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
            values.base = text;
            std::fill(std::begin(text), std::end(text), 0);
            size = 255 * sizeof(WCHAR);
            RegQueryValueExW(key, L"Port Description", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
            values.description = text;
            RegCloseKey(key);
            ports[serial] = values;
        }
        SetupDiDestroyDeviceInfoList(set);
        return ports;
    }

    TempFolder folder;
    std::shared_ptr<Bus> bus = std::make_shared<Bus>();
    NodeId hub = 0;
};

}  // namespace

TEST_F(DeviceKey, PrinterPortsAreNumberedAndKept)
{
    const size_t handles = tessel::platform::OpenHandleCount();
    const NodeId first = Plug(1, L"AAA");
    Plug(2, L"BBB");
    Plug(3, L"OTHER", false);
    auto ports = Ports();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[L"aaa"].number, 1u);
    EXPECT_EQ(ports[L"bbb"].number, 2u);
    EXPECT_EQ(ports[L"aaa"].base, L"USB");
    // A printer that does not give its device ID is described by its driver.
    EXPECT_EQ(ports[L"aaa"].description, L"USB Printing Support");

    // A printer that goes keeps its number; a new one takes the next free one.
    bus->Unplug(first);
    Plug(4, L"CCC");
    ports = Ports();
    EXPECT_EQ(ports[L"ccc"].number, 3u);
    Plug(1, L"AAA");
    EXPECT_EQ(Ports()[L"aaa"].number, 1u);
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
}

TEST_F(DeviceKey, OtherInterfacesHaveNoKeyUntilADriverMakesOne)
{
    Plug(1, L"AAA");
    HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USB_DEVICE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USB_DEVICE, 0, &data));
    EXPECT_EQ(SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ), static_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SP_DEVICE_INTERFACE_DATA unsized{};
    EXPECT_EQ(SetupDiOpenDeviceInterfaceRegKey(set, &unsized, 0, KEY_READ), static_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetupDiDestroyDeviceInfoList(set);
}
