// The still-image service (libSTI.so, loaded as "STI.dll") over the USB
// tree, and the scanner ports it lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/usbbus.h"
#include "tessel/usbsimdevice.h"
#include "win/error.h"
#include "win/file.h"
#include "win/globalmem.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/sti.h"
#include "win/usbscan.h"

using namespace tessel::platform::usb;

namespace {

// An interface of class 6, subclass 1, protocol 1 with one OUT and one IN endpoint (bit 7 set
// marks IN). These are the interfaces the still-image service lists.
SimDevice::Interface StillImageInterface(BYTE number)
{
    SimDevice::Interface i;
    i.number = number;
    i.interfaceClass = 0x06;
    i.subClass = 0x01;
    i.protocol = 0x01;
    i.endpoints = {0x04, 0x84};
    return i;
}

// The serial is empty and bcdDevice is 0x0123, which IOCTL_GET_DEVICE_DESCRIPTOR reports back
// below.
std::shared_ptr<SimDevice> Device(WORD vid, WORD pid, const wchar_t* maker, const wchar_t* product,
                                  std::vector<SimDevice::Interface> interfaces)
{
    auto device = std::make_shared<SimDevice>();
    device->SetIds(vid, pid, 0x0123);
    device->SetStrings(maker, product, L"");
    device->SetInterfaces(std::move(interfaces));
    return device;
}

// One listed record, with each string copied out before the service's buffer is freed.
struct StillListed {
    std::wstring port;
    std::wstring vendor;
    std::wstring description;
    std::wstring localName;
};

// Installs a bus with one 4-port root hub before loading STI.dll, so the service finds the tree.
// TearDown frees the library before removing the bus.
class StillImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = std::make_shared<Bus>();
        hub = bus->AddRootHub(4);
        InstallBus(bus);
        library = LoadLibraryW(L"STI.dll");
        ASSERT_NE(library, nullptr);
        create = reinterpret_cast<StiCreateInstanceW_FN>(GetProcAddress(library, "StiCreateInstanceW"));
        ASSERT_NE(create, nullptr);
    }
    void TearDown() override
    {
        if (library)
            FreeLibrary(library);
        InstallBus(nullptr);
    }

    // Creates a new service object on each call, so each list shows the tree at that moment. The
    // device list comes as one block freed with LocalFree, which returns null on success, and the
    // service must be released down to a count of 0.
    std::vector<StillListed> List(DWORD type = StiDeviceTypeDefault)
    {
        IStillImageW* service = nullptr;
        EXPECT_EQ(create(GetModuleHandleW(nullptr), STI_VERSION, &service, nullptr), S_OK);
        std::vector<StillListed> listed;
        // If creation failed, the EXPECT above has already reported it; returning empty avoids
        // calling through null.
        if (!service)
            return listed;
        DWORD count = 0;
        LPVOID buffer = nullptr;
        EXPECT_EQ(service->GetDeviceList(type, 0, &count, &buffer), S_OK);
        const auto* records = static_cast<const STI_DEVICE_INFORMATIONW*>(buffer);
        for (DWORD i = 0; i < count; ++i) {
            // Every record is a scanner, whatever type was asked for.
            EXPECT_EQ(records[i].DeviceType, StiDeviceTypeScanner);
            listed.push_back({records[i].pszPortName, records[i].pszVendorDescription, records[i].pszDeviceDescription,
                              records[i].pszLocalName});
        }
        EXPECT_EQ(LocalFree(buffer), nullptr);
        EXPECT_EQ(service->Release(), 0u);
        return listed;
    }

    std::shared_ptr<Bus> bus;
    NodeId hub = 0;
    HMODULE library = nullptr;
    StiCreateInstanceW_FN create = nullptr;
};

TEST_F(StillImage, ListsEveryStillImageInterfaceWithItsStringsAndAnswersItsIds)
{
    // A printer-only device has no still-image interface and is not listed.
    bus->Plug(hub, 1, Device(0x3A5C, 0x0042, L"Halvern", L"LX-4200", {SimDevice::PrinterInterface(0)}));
    // A composite with printer and still-image interfaces is listed first, as Usbscan0.
    bus->Plug(hub, 2,
              Device(0x3A5C, 0xABCD, L"Halvern", L"MF-7", {SimDevice::PrinterInterface(0), StillImageInterface(1)}));
    NodeId scanner = bus->Plug(hub, 3, Device(0x0005, 0x0007, L"Orrin", L"Scan 1", {StillImageInterface(0)}));

    std::vector<StillListed> listed = List();
    ASSERT_EQ(listed.size(), 2u);
    // Ports are numbered \\.\UsbscanN from 0 in tree order. The description is the maker and
    // product joined by a space, and the local name matches it.
    EXPECT_EQ(listed[0].port, L"\\\\.\\Usbscan0");
    EXPECT_EQ(listed[0].vendor, L"Halvern");
    EXPECT_EQ(listed[0].description, L"Halvern MF-7");
    EXPECT_EQ(listed[0].localName, L"Halvern MF-7");
    EXPECT_EQ(listed[1].port, L"\\\\.\\Usbscan1");
    EXPECT_EQ(listed[1].description, L"Orrin Scan 1");
    // Asking for cameras lists nothing, since only scanners exist.
    EXPECT_TRUE(List(StiDeviceTypeDigitalCamera).empty());

    // The port name opens without regard to case.
    HANDLE port = CreateFileW(L"\\\\.\\usbscan1", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    DEVICE_DESCRIPTOR descriptor = {};
    DWORD returned = 0;
    // The descriptor carries the vendor and product ids, bcdDevice and a language id, and returned
    // equals the whole struct size.
    ASSERT_TRUE(DeviceIoControl(port, IOCTL_GET_DEVICE_DESCRIPTOR, &descriptor, sizeof descriptor, &descriptor,
                                sizeof descriptor, &returned, nullptr));
    EXPECT_EQ(returned, sizeof descriptor);
    EXPECT_EQ(descriptor.usVendorId, 0x0005);
    EXPECT_EQ(descriptor.usProductId, 0x0007);
    EXPECT_EQ(descriptor.usBcdDevice, 0x0123);
    EXPECT_EQ(descriptor.usLanguageId, 0x0409);

    // A port whose device left answers nothing; its number is free again.
    bus->Unplug(scanner);
    // After the unplug, the handle that is still open fails each call with
    // ERROR_DEVICE_NOT_CONNECTED, and the name no longer opens.
    EXPECT_FALSE(DeviceIoControl(port, IOCTL_GET_DEVICE_DESCRIPTOR, &descriptor, sizeof descriptor, &descriptor,
                                 sizeof descriptor, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    CloseHandle(port);
    EXPECT_EQ(CreateFileW(L"\\\\.\\Usbscan1", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // A new scanner on port 4 takes the freed number 1, not 2.
    bus->Plug(hub, 4, Device(0x0005, 0x0008, L"Orrin", L"Scan 2", {StillImageInterface(0)}));
    listed = List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].port, L"\\\\.\\Usbscan1");
    EXPECT_EQ(listed[1].description, L"Orrin Scan 2");
}

TEST_F(StillImage, RefusesWhatItDoesNotProvide)
{
    // service starts non-null so the test can see create clear it on failure.
    IStillImageW* service = reinterpret_cast<IStillImageW*>(1);
    EXPECT_EQ(create(nullptr, STI_VERSION_REAL, &service, nullptr), E_INVALIDARG);  // only the Unicode object
    EXPECT_EQ(service, nullptr);
    // Any outer IUnknown is refused with CLASS_E_NOAGGREGATION.
    EXPECT_EQ(create(nullptr, STI_VERSION, &service, reinterpret_cast<IUnknown*>(8)), CLASS_E_NOAGGREGATION);
    EXPECT_TRUE(List().empty());  // a tree without scanners
}

}  // namespace
