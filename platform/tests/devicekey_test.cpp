// Device interface keys and the printing class driver's port names, on a
// simulated USB tree and a registry database of the test's own.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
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
        // Each test gets its own registry database in its temporary folder and a root hub with
        // four ports. TearDown undoes these in reverse order.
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
        return PlugInto(hub, port, serial, printer);
    }
    NodeId PlugInto(NodeId into, BYTE port, const std::wstring& serial, bool printer = true)
    {
        // Every plugged device shares the same vendor and product IDs. Only the serial tells them
        // apart in the interface paths.
        auto device = std::make_shared<SimDevice>();
        device->SetIds(0x3A5C, 0x0042);
        device->SetStrings(L"Halvern", L"Printer", serial);
        if (!printer) {
            // Replaces the interface list with a single vendor-specific (class 0xFF) interface, so
            // the device exposes no printing interface.
            SimDevice::Interface other;
            other.interfaceClass = 0xFF;
            device->SetInterfaces({other});
        }
        return bus->Plug(into, port, device);
    }

    // Calls visit with each present printing interface's registry key
    // (opened with access) and its device path.
    template <class Visit> void ForEachPrintInterface(REGSAM access, Visit visit)
    {
        HDEVINFO set =
            SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, i, &data); ++i) {
            // The detail structure's cbSize is set to the fixed structure size, not to the
            // 1024-byte block, which is what SetupDiGetDeviceInterfaceDetailW checks. The block
            // bounds the length of the path.
            BYTE block[1024] = {};
            auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block);
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &data, detail, sizeof block, nullptr, nullptr));
            const std::wstring path = detail->DevicePath;
            HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, access);
            // SetupDiOpenDeviceInterfaceRegKey signals failure with INVALID_HANDLE_VALUE, not
            // null. Such an interface is reported and skipped.
            EXPECT_NE(key, static_cast<HKEY>(INVALID_HANDLE_VALUE)) << path;
            if (key == static_cast<HKEY>(INVALID_HANDLE_VALUE))
                continue;
            visit(key, path);
            RegCloseKey(key);
        }
        SetupDiDestroyDeviceInfoList(set);
    }

    // The port values of every printing interface, by the serial in its path.
    std::map<std::wstring, PortValues> Ports()
    {
        std::map<std::wstring, PortValues> ports;
        ForEachPrintInterface(KEY_READ, [&](HKEY key, const std::wstring& path) {
            // The serial sits between the last two '#' in the path. The callers look it up in
            // lowercase, so the path carries it folded.
            const size_t end = path.rfind(L'#');
            const std::wstring serial = path.substr(path.rfind(L'#', end - 1) + 1, end - path.rfind(L'#', end - 1) - 1);
            PortValues values;
            DWORD size = sizeof values.number;
            RegQueryValueExW(key, L"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&values.number), &size);
            WCHAR text[256] = {};
            // The size allows one character less than the buffer, so the zeroed last character
            // always terminates the text.
            size = 255 * sizeof(WCHAR);
            RegQueryValueExW(key, L"Base Name", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
            values.base = text;
            std::fill(std::begin(text), std::end(text), 0);
            size = 255 * sizeof(WCHAR);
            RegQueryValueExW(key, L"Port Description", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
            values.description = text;
            ports[serial] = values;
        });
        return ports;
    }

    // A printing interface's port number rewritten through this process's
    // registry calls.
    void SetPortNumber(const std::wstring& serial, DWORD number)
    {
        ForEachPrintInterface(KEY_ALL_ACCESS, [&](HKEY key, const std::wstring& path) {
            if (path.find(L"#" + serial + L"#") == std::wstring::npos)
                return;
            EXPECT_EQ(RegSetValueExW(key, L"Port Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                     sizeof number),
                      ERROR_SUCCESS);
        });
    }

    // A port number rewritten by another connection to the database, as
    // another process writes it.
    void RenumberOutside(DWORD from, DWORD to)
    {
        sqlite3* other = nullptr;
        // The second connection waits up to five seconds for locks held by this process's
        // connection instead of failing with SQLITE_BUSY.
        ASSERT_EQ(sqlite3_open((folder.Native() + "/registry.db").c_str(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 5000);
        char sql[160];
        // The DWORD is stored as four little-endian bytes, so 9 matches X'09000000'. This holds
        // only for numbers below 256. The value name is matched by its uppercase folded form.
        std::snprintf(
            sql, sizeof sql,
            "UPDATE reg_values SET data = X'%02X000000' WHERE folded = 'PORT NUMBER' AND data = X'%02X000000'",
            static_cast<unsigned>(to), static_cast<unsigned>(from));
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // Exactly one row must change, which confirms that the from number was in use by a single
        // port.
        EXPECT_EQ(sqlite3_changes(other), 1);
        sqlite3_close(other);
    }

    TempFolder folder;
    std::shared_ptr<Bus> bus = std::make_shared<Bus>();
    NodeId hub = 0;
};

}  // namespace

TEST_F(DeviceKey, PrinterPortsAreNumberedAndKept)
{
    // Counting handles before and after shows that enumeration and key access close all they open.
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
    // The plain USB device interface of the printer has no registry key, so opening one fails with
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ), static_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SP_DEVICE_INTERFACE_DATA unsized{};
    // Interface data with a cbSize of zero is rejected as an invalid parameter before any lookup.
    EXPECT_EQ(SetupDiOpenDeviceInterfaceRegKey(set, &unsized, 0, KEY_READ), static_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetupDiDestroyDeviceInfoList(set);
}

TEST_F(DeviceKey, ANewPortTakesTheLowestNumberFreeNowWhoeverFreedIt)
{
    Plug(1, L"AAA");
    Plug(2, L"BBB");
    Plug(3, L"CCC");
    auto ports = Ports();
    ASSERT_EQ(ports[L"aaa"].number, 1u);
    ASSERT_EQ(ports[L"bbb"].number, 2u);
    ASSERT_EQ(ports[L"ccc"].number, 3u);

    // Renumbered through this process's registry calls: 1 is free.
    SetPortNumber(L"aaa", 7);
    // The numbers in use are now 2, 3 and 7, so the lowest free one is 1.
    Plug(4, L"DDD");
    ports = Ports();
    EXPECT_EQ(ports[L"ddd"].number, 1u);
    EXPECT_EQ(ports[L"aaa"].number, 7u);

    // Renumbered by another process: 2 is free.
    RenumberOutside(2, 9);
    // A second root hub provides a free port. After the outside write, the numbers in use are 1,
    // 3, 7 and 9, so 2 is free.
    PlugInto(bus->AddRootHub(2), 1, L"EEE");
    ports = Ports();
    EXPECT_EQ(ports[L"eee"].number, 2u);
    EXPECT_EQ(ports[L"bbb"].number, 9u);

    // Numbers taken one after another go on from the lowest free one.
    const NodeId more = bus->AddRootHub(4);
    // With 1, 2, 3, 7 and 9 in use, FFF takes 4. GGG then takes 5, the lowest free one after
    // FFF's.
    PlugInto(more, 1, L"FFF");
    PlugInto(more, 2, L"GGG");
    ports = Ports();
    EXPECT_EQ(ports[L"fff"].number, 4u);
    EXPECT_EQ(ports[L"ggg"].number, 5u);
}

// The registry's steps to number every port of a hub with count printers,
// in a database of its own.
uint64_t StepsToNumber(const std::string& database, int count)
{
    // Points the registry at a fresh database, so the count covers first-time numbering of every
    // port.
    tessel::platform::SetRegistryDatabase(database.c_str());
    auto bus = std::make_shared<Bus>();
    const NodeId hub = bus->AddRootHub(static_cast<BYTE>(count));
    for (int i = 0; i < count; ++i) {
        auto device = std::make_shared<SimDevice>();
        device->SetIds(0x3A5C, 0x0042);
        device->SetStrings(L"Halvern", L"Printer", L"S" + std::to_wstring(1000 + i));
        bus->Plug(hub, static_cast<BYTE>(1 + i), device);
    }
    InstallBus(bus);
    const uint64_t before = tessel::platform::RegistryStepsTaken();
    HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    int numbered = 0;
    // Each interface must be numbered in the order it was plugged (i + 1). The count is returned
    // as the registry steps taken during enumeration alone.
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, i, &data); ++i) {
        HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ);
        DWORD number = 0, size = sizeof number;
        if (key != static_cast<HKEY>(INVALID_HANDLE_VALUE) &&
            RegQueryValueExW(key, L"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) ==
                ERROR_SUCCESS &&
            number == i + 1)
            ++numbered;
        RegCloseKey(key);
    }
    SetupDiDestroyDeviceInfoList(set);
    EXPECT_EQ(numbered, count);
    return tessel::platform::RegistryStepsTaken() - before;
}

TEST_F(DeviceKey, NumberingPortsCostsTheSameForEachPort)
{
    // Four times the printers: four times the work, not sixteen.
    const uint64_t small = StepsToNumber(folder.Native() + "/small.db", 40);
    const uint64_t large = StepsToNumber(folder.Native() + "/large.db", 160);
    RecordProperty("steps_40", std::to_string(small));
    RecordProperty("steps_160", std::to_string(large));
    ASSERT_GT(small, 0u);
    // If the cost per port were linear, 160 ports would cost four times as much as 40, while
    // quadratic cost would be sixteen times; the bound of 5 allows for fixed overhead.
    EXPECT_LT(large, small * 5) << small << " steps for 40 ports, " << large << " for 160";
}
