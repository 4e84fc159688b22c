/*
 * Tests opening and using simulated USB printers through SDevice, SUSBDeviceInfo and the ports it
 * creates. The FrameworkUsbPrinters fixture plugs printers into a simulated bus by serial number,
 * and find locates each one through SUSBDeviceFinder. A SUSBDeviceInfo either holds a bound
 * found-device record, which opens directly, or only search criteria. Criteria open through a
 * fresh search that must match exactly one device. The tests cover bulk transfer, how the port
 * type chooses between bulk pipes and endpoint 0, what pipe failures and unplugging leave behind,
 * and how USB results translate into port results for opening and for I/O.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/SDevice.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/Common/USB/SUSBDevicePort.h"
#include "hfdll/USBSDK/SUSBDeviceFinder.h"
#include "support/FrameworkUsbPrinters.h"
#include "support/PortHolder.h"
#include "win/error.h"

using namespace HalvernFramework::Common;
using HalvernFramework::USBSDK::SUSBDeviceFinder;
using HalvernFramework::USBSDK::SUSBRes;
using tessel::platform::usb::SimDevice;
typedef HalvernFramework::USBSDK::SUSBDeviceInfo FoundDevice;

namespace {

const unsigned short kVendor = 0x3A5C;
const unsigned short kProduct = 0x0042;

// Fills the image from a linear congruential generator with a fixed seed, so every run writes the
// same bytes; each byte takes bits 16 to 23 of the state.
std::vector<unsigned char> FirmwareImage(size_t size)
{
    std::vector<unsigned char> image(size);
    uint32_t state = 0x12345678;
    for (unsigned char& byte : image) {
        state = state * 1103515245 + 12345;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return image;
}

class UsbPort : public FrameworkUsbPrinters {
protected:
    // Searches by serial alone, with both ids 0 and the other strings empty, and expects exactly
    // one match. When nothing matches it returns a default record, so the test goes on and reports
    // its own failures.
    FoundDevice find(const wchar_t* serial)
    {
        std::vector<FoundDevice> devices;
        EXPECT_EQ(SUSBRes::SUCCESS, SUSBDeviceFinder::FindDevicesWithANDFilter(0, 0, serial, L"", L"", L"", devices));
        EXPECT_EQ(1u, devices.size());
        return devices.empty() ? FoundDevice() : devices.front();
    }
};

}  // namespace

TEST_F(UsbPort, FirmwareImageReachesThePrinter)
{
    auto printer = Plug("FW0001");
    USB::SUSBDeviceInfo info(find(L"FW0001"));
    EXPECT_EQ(kVendor, info.getVendorId());
    EXPECT_EQ(L"FW0001", std::wstring(&info.getSerialNumber()[0]));
    EXPECT_FALSE(info.getDeviceId().isEmpty());
    EXPECT_FALSE(info.getRegistryPath().isEmpty());

    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    // The size, 1536 times 1024 plus 77, is not a multiple of 1024, so the image does not split
    // evenly into 1024-byte pieces.
    const std::vector<unsigned char> image = FirmwareImage(1536 * 1024 + 77);
    printer->SetReceiveLimit(image.size());
    uint32_t written = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.write(image.data(), static_cast<uint32_t>(image.size()), written, true));
    EXPECT_EQ(image.size(), written);
    EXPECT_EQ(image, printer->Received());

    // Reads come in 1024-byte packets; a short answer is handed out piece by piece.
    printer->QueueAnswer(std::vector<BYTE>(300, 0x5A));
    unsigned char buffer[10];
    uint32_t read = 0;
    // 30 reads of 10 bytes take all 300 bytes of the answer, and each read succeeds with a full
    // 10.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(SDeviceRes::SUCCESS, device.readOnce(buffer, 10, read, false)) << i;
        ASSERT_EQ(10u, read);
    }
    EXPECT_EQ(0x5A, buffer[9]);

    SStaticBuffer<unsigned char, 4, 0> v4;
    // A USB device has no IP address, so the query fails.
    EXPECT_FALSE(device.getLocalIpAddress(v4));
    EXPECT_TRUE(device.close());
}

TEST_F(UsbPort, SearchesByTheCriteriaWhenNotBound)
{
    Plug("S1");
    Plug("S2");
    SDevice device;
    // With an empty serial, both S1 and S2 match, and an ambiguous search fails to open.
    USB::SUSBDeviceInfo both(kVendor, kProduct, L"", L"", USB::SUSBDeviceInfo::OnlyPipes,
                             USB::SUSBDeviceInfo::OverlappedIO);
    EXPECT_EQ(SDeviceRes::ACCESS_ERROR, device.open(both)) << "too many devices";
    USB::SUSBDeviceInfo none(kVendor, kProduct, L"S3", L"", USB::SUSBDeviceInfo::OnlyPipes,
                             USB::SUSBDeviceInfo::OverlappedIO);
    EXPECT_EQ(SDeviceRes::ACCESS_ERROR, device.open(none)) << "no device";
    USB::SUSBDeviceInfo one(kVendor, kProduct, L"S2", L"Halvern", USB::SUSBDeviceInfo::OnlyPipes,
                            USB::SUSBDeviceInfo::OverlappedIO);
    // Only S2 matches these criteria, so the search opens it.
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(one));
    EXPECT_TRUE(device.isOpened());
}

TEST_F(UsbPort, BoundRecordOpensWithoutSearchUntilACriterionChanges)
{
    Plug("B1");
    USB::SUSBDeviceInfo bound(find(L"B1"));
    // These setters leave the found record bound; setLocationId also has no effect, since the
    // location reads back as 0.
    bound.setDeviceId(L"MFG:Halvern;");
    bound.setPortType(USB::SUSBDeviceInfo::PipesAndEPZ);
    bound.setLocationId(5);
    EXPECT_EQ(0u, bound.getLocationId());
    EXPECT_TRUE(bound.getUSBDeviceInfo().valid()) << "these keep the binding";

    // Binding a description to its own record keeps it whole.
    USB::SUSBDeviceInfo rebound(bound);
    rebound.setUSBDeviceInfo(rebound.getUSBDeviceInfo());
    EXPECT_TRUE(rebound.getUSBDeviceInfo().valid());
    EXPECT_EQ(L"B1", std::wstring(&rebound.getSerialNumber()[0]));
    EXPECT_EQ(USB::SUSBDeviceInfo::PipesAndEPZ, rebound.getPortType());

    // A second printer of the same identity would make any search ambiguous.
    Plug("B1");
    SDevice device;
    // bound still holds its record, so open goes straight to B1 despite the duplicate printer.
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(bound));
    EXPECT_TRUE(device.close());

    USB::SUSBDeviceInfo copy(bound);
    // Copies share one found-device record, so setting a criterion on copy also clears the binding
    // of bound.
    copy.setSerialNumber(L"B1");
    EXPECT_FALSE(bound.getUSBDeviceInfo().valid()) << "the shared record is reset for every copy";
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(bound)) << "found again by its registry path";
    EXPECT_TRUE(device.close());
    // With the registry path cleared, open falls back to the criteria, and serial B1 now matches
    // both printers.
    bound.setRegistryPath(L"");
    EXPECT_EQ(SDeviceRes::ACCESS_ERROR, device.open(bound)) << "searches again: two matches";
}

TEST_F(UsbPort, CriteriaTakenFromTheRecordSurviveItsReset)
{
    Plug("R1");
    USB::SUSBDeviceInfo info(find(L"R1"));
    // record shares its state with the record in info. setModelName must copy the text, which
    // lives in that record, before it resets the record.
    const FoundDevice record = info.getUSBDeviceInfo();
    info.setModelName(&record.deviceDescriptor().modelName()[0]);
    EXPECT_FALSE(record.valid());
    EXPECT_EQ(L"Halvern LX-4200", std::wstring(&info.getModelName()[0]));

    USB::SUSBDeviceInfo again(find(L"R1"));
    // As above, the serial is copied out of the record before the setter resets it.
    again.setSerialNumber(again.getUSBDeviceInfo().deviceDescriptor().serialNumber());
    EXPECT_EQ(L"R1", std::wstring(&again.getSerialNumber()[0]));
    SDevice device;
    EXPECT_EQ(SDeviceRes::SUCCESS, device.open(again)) << "found again by the kept criteria";
}

TEST_F(UsbPort, PortTypesChooseTheChannels)
{
    auto printer = Plug("P1");
    const FoundDevice found = find(L"P1");

    USB::SUSBDeviceInfo control(found);
    // OnlyEPZ opens only endpoint 0: bulk writes and reads are refused, but control requests go
    // through.
    control.setPortType(USB::SUSBDeviceInfo::OnlyEPZ);
    PortHolder epz(control.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, epz->open());
    uint32_t count = 0;
    unsigned char buffer[256];
    EXPECT_EQ(SDevicePortRes::NOT_SUPPORTED, epz->write("x", 1, count, 0));
    EXPECT_EQ(SDevicePortRes::NOT_SUPPORTED, epz->read(buffer, 10, count, 0));
    // GET_DEVICE_ID: the printing class's request 0.
    ASSERT_EQ(SDevicePortRes::SUCCESS, epz->requestOnEndpointZero(0xA1, 0, 0, 0, buffer, 256, count, 0));
    EXPECT_EQ(printer->DeviceIdAnswer(), std::vector<BYTE>(buffer, buffer + count));
    epz.reset();

    // A port type left as found opens the bulk pipes without endpoint 0.
    USB::SUSBDeviceInfo pipes(found);
    PortHolder bulk(pipes.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, bulk->open());
    EXPECT_EQ(SDevicePortRes::NOT_SUPPORTED, bulk->requestOnEndpointZero(0xA1, 0, 0, 0, buffer, 256, count, 0));
    EXPECT_EQ(SDevicePortRes::SUCCESS, bulk->write("x", 1, count, 0));
    bulk.reset();

    USB::SUSBDeviceInfo both(found);
    both.setPortType(USB::SUSBDeviceInfo::PipesAndEPZ);
    PortHolder full(both.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, full->open());
    EXPECT_EQ(SDevicePortRes::SUCCESS, full->requestOnEndpointZero(0xA1, 0, 0, 0, buffer, 256, count, 0));
    EXPECT_EQ(SDevicePortRes::SUCCESS, full->write("y", 1, count, 0));
    full.reset();

    USB::SUSBDeviceInfo strange(found);
    // For a port type with no named value, open reports UNKNOWN and leaves the port closed, while
    // close still returns true.
    strange.setPortType(static_cast<USB::SUSBDeviceInfo::PortType>(7));
    PortHolder unknown(strange.createPort());
    EXPECT_EQ(SDevicePortRes::UNKNOWN, unknown->open());
    EXPECT_FALSE(unknown->isOpened());
    EXPECT_TRUE(unknown->close());
}

TEST_F(UsbPort, BrokenPipeBreaksTheDevice)
{
    auto printer = Plug("X1");
    USB::SUSBDeviceInfo info(find(L"X1"));
    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    // The next bulk-out transfer fails with ERROR_CRC; write reports IO_ERROR, but the device
    // stays open.
    printer->FailNext(SimDevice::Pipe::BulkOut, ERROR_CRC);
    uint32_t written = 0;
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.write("data", 4, written, true));
    EXPECT_TRUE(device.isOpened());
    // The port stays failed after the first error, so a second write fails too, until the device
    // is closed and opened again.
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.write("data", 4, written, true));
    EXPECT_TRUE(device.close());
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    EXPECT_EQ(SDeviceRes::SUCCESS, device.write("data", 4, written, true));
}

TEST_F(UsbPort, VanishedPrinterCorruptsThePortUntilItIsOpenedAgain)
{
    auto printer = Plug("GONE1");
    USB::SUSBDeviceInfo info(find(L"GONE1"));
    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    ASSERT_TRUE(bus->Unplug(nodes.back()));
    uint32_t written = 0;
    // With the printer unplugged, writes through the device that is still open fail with IO_ERROR.
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.write("data", 4, written, true));
    // Back on its port: the old port stays broken, a new opening reaches it.
    ASSERT_NE(0u, bus->Plug(Hub(), 1, printer));
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.write("data", 4, written, true));
    EXPECT_TRUE(device.close());
    // A fresh search finds the printer that was plugged back in, and opening through it works
    // again.
    USB::SUSBDeviceInfo again(find(L"GONE1"));
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(again));
    EXPECT_EQ(SDeviceRes::SUCCESS, device.write("data", 4, written, true));
    EXPECT_EQ(4u, written);
}

TEST(UsbPortResults, TwoTables)
{
    // The two tables differ only for NOT_FOUND and PIPE. Opening maps these to ACCESS_ERROR and
    // IO_ERROR, while I/O maps both to CORRUPTED. BUSY maps to ACCESS_ERROR in both tables, and a
    // value with no name maps to UNKNOWN.
    struct Case {
        SUSBRes::E usb;
        SDevicePortRes::E open, io;
    } cases[] = {
        {SUSBRes::SUCCESS, SDevicePortRes::SUCCESS, SDevicePortRes::SUCCESS},
        {SUSBRes::UNKNOWN, SDevicePortRes::UNKNOWN, SDevicePortRes::UNKNOWN},
        {SUSBRes::MISUSE, SDevicePortRes::MISUSE, SDevicePortRes::MISUSE},
        {SUSBRes::NOT_SUPPORTED, SDevicePortRes::NOT_SUPPORTED, SDevicePortRes::NOT_SUPPORTED},
        {SUSBRes::ACCESS_ERROR, SDevicePortRes::ACCESS_ERROR, SDevicePortRes::ACCESS_ERROR},
        {SUSBRes::TIMEOUT, SDevicePortRes::TIMEOUT, SDevicePortRes::TIMEOUT},
        {SUSBRes::NOT_FOUND, SDevicePortRes::ACCESS_ERROR, SDevicePortRes::CORRUPTED},
        {SUSBRes::IO_ERROR, SDevicePortRes::IO_ERROR, SDevicePortRes::IO_ERROR},
        {SUSBRes::BUSY, SDevicePortRes::ACCESS_ERROR, SDevicePortRes::ACCESS_ERROR},
        {SUSBRes::PIPE, SDevicePortRes::IO_ERROR, SDevicePortRes::CORRUPTED},
        {SUSBRes::IO_OVERFLOW, SDevicePortRes::IO_ERROR, SDevicePortRes::IO_ERROR},
        {static_cast<SUSBRes::E>(11), SDevicePortRes::UNKNOWN, SDevicePortRes::UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.open, USB::SUSBDevicePort::TranslateOpenError(c.usb)) << c.usb;
        EXPECT_EQ(c.io, USB::SUSBDevicePort::TranslateIOError(c.usb)) << c.usb;
    }
}
