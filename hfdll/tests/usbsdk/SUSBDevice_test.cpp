// Opening a printer and moving bytes: channels, control requests, bulk
// transfers under time-outs.
#include <gtest/gtest.h>

#include <thread>

#include "hfdll/USBSDK/SUSBDevice.h"
#include "hfdll/USBSDK/SUSBDeviceControl.h"
#include "hfdll/USBSDK/SUSBDeviceFinder.h"
#include "hfdll/USBSDK/SUSBInterface.h"
#include "support/UsbFixture.h"
#include "tessel/clock.h"
#include "win/clock.h"
#include "win/error.h"

using namespace HalvernFramework::USBSDK;
using tessel::platform::VirtualClock;
using tessel::platform::usb::NodeId;
using tessel::platform::usb::SimDevice;
using tessel::platform::usb::Transfer;
using tessel::sim::PrinterUsbFace;
using usbtest::Text;

namespace {

class DeviceTest : public usbtest::UsbFixture {
protected:
    // Each test starts with a 2-port root hub, one printer on port 1 and the info the finder
    // reported for it.
    void SetUp() override
    {
        UsbFixture::SetUp();
        root = bus->AddRootHub(2);
        printer = AddPrinter(root, 1, "DEV1");
        std::vector<SUSBDeviceInfo> devices;
        ASSERT_EQ(SUSBDeviceFinder::FindAllDevices(devices), SUSBRes::SUCCESS);
        ASSERT_EQ(devices.size(), 1u);
        info = devices[0];
    }

    NodeId root = 0;
    Plugged printer;
    SUSBDeviceInfo info;
};

TEST_F(DeviceTest, ChannelsClaimTheOpenDevice)
{
    SUSBDevice device(info);
    SUSBInterface early(device);
    // A channel cannot open until its device is open, and closing a device that was never opened
    // returns false.
    EXPECT_EQ(early.open(), SUSBRes::MISUSE) << "the device is not open";
    EXPECT_FALSE(device.close());
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    EXPECT_TRUE(device.isOpened());
    EXPECT_EQ(device.open(), SUSBRes::MISUSE);

    SUSBInterface first(device);
    SUSBInterface second(device);
    SUSBDeviceControl control(device);
    ASSERT_EQ(first.open(), SUSBRes::SUCCESS);
    EXPECT_EQ(first.open(), SUSBRes::MISUSE);
    // Only one interface may be open per device, but a control channel can be open alongside it.
    EXPECT_EQ(second.open(), SUSBRes::MISUSE) << "one interface per device at a time";
    EXPECT_EQ(control.open(), SUSBRes::SUCCESS) << "a control channel besides is fine";
    control.close();
    // The device refuses to close while an interface is still open and stays open.
    EXPECT_FALSE(device.close()) << "an interface is open";
    EXPECT_TRUE(device.isOpened());
    first.close();
    EXPECT_EQ(second.open(), SUSBRes::SUCCESS);
    second.close();
    EXPECT_TRUE(device.close());
    EXPECT_FALSE(device.isOpened());

    // After the device closes, these requests report NOT_SUPPORTED, and no configuration
    // descriptor is returned.
    EXPECT_EQ(first.open(5), SUSBRes::NOT_SUPPORTED);
    EXPECT_EQ(control.reset(), SUSBRes::NOT_SUPPORTED);
    SUSBConfigurationDescriptor config;
    EXPECT_FALSE(device.getConfigurationDescriptor(0, config));
}

TEST_F(DeviceTest, OpenFailsForMissingOrHeldDevices)
{
    // Info without a device path cannot be opened.
    EXPECT_EQ(SUSBDevice(SUSBDeviceInfo()).open(), SUSBRes::MISUSE) << "no device path";
    bus->Hold(printer.node);
    EXPECT_EQ(SUSBDevice(info).open(), SUSBRes::UNKNOWN) << "sharing violation";
    bus->Release(printer.node);
    bus->FailOpen(printer.node, ERROR_BUSY);
    EXPECT_EQ(SUSBDevice(info).open(), SUSBRes::BUSY);
    // Clearing the open failure lets the unplug show its own result, NOT_FOUND, which is logged as
    // error 0x2.
    bus->FailOpen(printer.node, 0);
    ASSERT_TRUE(bus->Unplug(printer.node));
    EXPECT_EQ(SUSBDevice(info).open(), SUSBRes::NOT_FOUND);
    EXPECT_TRUE(Logged(L"[ERROR] SUSBDeviceImpl::open: cannot open device, error 0x2: "));
}

TEST_F(DeviceTest, ControlRequests)
{
    SUSBDevice device(info);
    SUSBDeviceControl control(device);
    BYTE data[64] = {};
    uint16_t transferred = 99;
    // On an unopened device the transfer fails and still sets transferred to 0, overwriting the
    // 99.
    EXPECT_EQ(control.controlTransfer(0xC1, 1, 0, 0, data, sizeof data, 1000, transferred), SUSBRes::MISUSE);
    EXPECT_EQ(transferred, 0);
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    ASSERT_EQ(control.open(), SUSBRes::SUCCESS);

    // The printer answers vendor request 0x10 with this value and index with three bytes, which
    // land at the start of data.
    printer.face->SetVendorAnswer(0x10, 0x0102, 0x0304, {7, 8, 9});
    EXPECT_EQ(control.controlTransfer(0xC1, 0x10, 0x0102, 0x0304, data, sizeof data, 1000, transferred),
              SUSBRes::SUCCESS);
    EXPECT_EQ(transferred, 3);
    EXPECT_EQ(data[2], 9);
    EXPECT_EQ(control.controlTransfer(0xC1, 0x11, 0, 0, data, sizeof data, 1000, transferred), SUSBRes::IO_ERROR)
        << "the printer stalls an unknown request";
    // 0xA1 is a class request to an interface, read from the device; request 0 returns the device
    // ID, cut to the 64 bytes asked for.
    EXPECT_EQ(control.controlTransfer(0xA1, 0, 0, 0, data, sizeof data, 1000, transferred), SUSBRes::SUCCESS);
    EXPECT_EQ(transferred, sizeof data) << "the device ID, cut to the length asked";
    // This host-to-device request fails with PIPE when it carries 64 bytes but succeeds with none.
    EXPECT_EQ(control.controlTransfer(0x40, 0x10, 0, 0, data, sizeof data, 1000, transferred), SUSBRes::PIPE);
    EXPECT_EQ(control.controlTransfer(0x40, 0x10, 0, 0, data, 0, 1000, transferred), SUSBRes::SUCCESS);
}

TEST_F(DeviceTest, BulkWritesGoInPiecesAndReadsTakeOnePiece)
{
    SUSBDevice device(info);
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    SUSBInterface usb(device);
    ASSERT_EQ(usb.open(), SUSBRes::SUCCESS);
    std::vector<BYTE> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    uint32_t written = 0;
    ASSERT_EQ(usb.bulkWrite(data.data(), 10000, 5000, written), SUSBRes::SUCCESS);
    EXPECT_EQ(written, 10000u);
    // 10000 bytes go out as 4096 + 4096 + 1808 (10000 - 8192), and the printer receives them
    // unchanged.
    EXPECT_EQ(printer.face->ReceivedPieces(), (std::vector<DWORD>{4096, 4096, 1808}));
    EXPECT_EQ(printer.face->Received(), data);

    printer.face->QueueAnswer(std::vector<BYTE>(10000, 5));
    std::vector<BYTE> in(10000);
    uint32_t read = 0;
    ASSERT_EQ(usb.bulkRead(in.data(), 10000, 1000, read), SUSBRes::SUCCESS);
    // A read takes only one 4096-byte piece even though 10000 bytes are queued and requested.
    EXPECT_EQ(read, 4096u);

    printer.face->FailNext(SimDevice::Pipe::BulkOut, ERROR_CRC);
    // A CRC error on the bulk-out pipe gives PIPE with nothing written, logged as error 0x17.
    EXPECT_EQ(usb.bulkWrite(data.data(), 100, 1000, written), SUSBRes::PIPE);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(Logged(L"[ERROR] SUSBInterfaceImpl::bulkWrite: error 0x17: "));
}

// A stalled read: the wait times out, the read is cancelled, and the cancel
// either aborts it (TIMEOUT) or finds it answered just then (SUCCESS).
TEST_F(DeviceTest, StalledReadTimesOutUnlessItCompletesDuringTheCancel)
{
    VirtualClock clock;
    // Once installed, the virtual clock drives the read's timed wait, so the time-out happens only
    // when the test advances the clock.
    clock.Install();
    SUSBDevice device(info);
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    SUSBInterface usb(device);
    ASSERT_EQ(usb.open(), SUSBRes::SUCCESS);
    for (bool crossed : {false, true}) {
        if (crossed)
            printer.face->AnswerOnCancel({1, 2, 3, 4});
        BYTE data[64];
        uint32_t read = 99;
        SUSBRes::E result = SUSBRes::UNKNOWN;
        std::thread reader([&] { result = usb.bulkRead(data, sizeof data, 3000, read); });
        // Waits until the reader is blocked in its timed wait, so the advance that follows reaches
        // that wait rather than passing before it starts.
        ASSERT_TRUE(clock.AwaitTimedWaiters(1));
        clock.Advance(3000);
        reader.join();
        EXPECT_EQ(result, crossed ? SUSBRes::SUCCESS : SUSBRes::TIMEOUT);
        EXPECT_EQ(read, crossed ? 4u : 0u);
        EXPECT_EQ(Logged(L"[ERROR] SUSBInterfaceImpl::bulkRead: timed out\r\n"), !crossed);
        // Clearing the log keeps the first round's time-out line from satisfying the second
        // round's check.
        log.Clear();
    }
    clock.Uninstall();
}

// The time-out of a bulk write counts the tick counter across its wrap.
TEST_F(DeviceTest, BulkWriteTimeOutSurvivesTheTickCounterWrap)
{
    // Each piece takes the printer 100 ms.
    class SlowPrinter : public PrinterUsbFace {
    public:
        SlowPrinter(std::shared_ptr<tessel::sim::PrinterModel> model, VirtualClock& clock)
            : PrinterUsbFace(std::move(model)), m_clock(clock)
        {
        }

    protected:
        void HandleBulkOut(const std::shared_ptr<Transfer>& transfer) override
        {
            // Advancing before handing the piece on makes each piece cost 100 ms of virtual time.
            m_clock.Advance(100);
            PrinterUsbFace::HandleBulkOut(transfer);
        }

    private:
        VirtualClock& m_clock;
    };
    // The clock starts 16 ms before the 32-bit tick counter wraps, so the first write's pieces
    // span the wrap.
    VirtualClock clock(0xFFFFFFF0ull);
    clock.Install();
    auto slow = std::make_shared<SlowPrinter>(printer.face->Model(), clock);
    ASSERT_TRUE(bus->Unplug(printer.node));
    // The slow printer uses the same model and is plugged into the same port, so the info found in
    // SetUp still opens it.
    ASSERT_NE(bus->Plug(root, 1, slow), 0u);

    SUSBDevice device(info);
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    SUSBInterface usb(device);
    ASSERT_EQ(usb.open(), SUSBRes::SUCCESS);
    std::vector<BYTE> data(10000);
    uint32_t written = 0;
    // Three pieces take 300 ms, well inside 1000 ms, even though the tick counter wraps during
    // them.
    EXPECT_EQ(usb.bulkWrite(data.data(), 10000, 1000, written), SUSBRes::SUCCESS);
    EXPECT_EQ(written, 10000u);
    // With 150 ms allowed, two 4096-byte pieces (200 ms) finish before the time-out ends the
    // write, so 8192 bytes are reported.
    EXPECT_EQ(usb.bulkWrite(data.data(), 10000, 150, written), SUSBRes::TIMEOUT);
    EXPECT_EQ(written, 8192u);
    clock.Uninstall();
}

}  // namespace
