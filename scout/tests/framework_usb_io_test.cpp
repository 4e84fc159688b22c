// Opening a USB printer and moving bytes through its printing interface, on
// the simulated bus and the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "scout/framework/Cmn/USBSDK/SUSBDevice.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceControl.h"
#include "scout/framework/Cmn/USBSDK/SUSBInterface.h"
#include "scout/framework/Win/USBSDK/Inner/SUSBTransfer.h"
#include "support/framework_usb_fixture.h"
#include "tessel/clock.h"
#include "win/error.h"

using namespace HalvernFramework;
using namespace HalvernFramework::USBSDK;
using framework_test::Text;
using tessel::platform::VirtualClock;
using tessel::platform::usb::SimDevice;
using tessel::platform::usb::Transfer;
using tessel::sim::PrinterModel;
using tessel::sim::PrinterUsbFace;

namespace {

class UsbIo : public framework_test::UsbBusTest {
protected:
    // Installing the clock first puts every timed wait in the test on it. info describes IO1, the
    // only printer on the bus.
    void SetUp() override
    {
        UsbBusTest::SetUp();
        clock.Install();
        printer = AddPrinter(bus->AddRootHub(1), 1, "IO1");
        info = Enumerate().at(0);
    }
    void TearDown() override
    {
        // The clock is uninstalled before the base tear-down, the reverse of SetUp's order.
        clock.Uninstall();
        UsbBusTest::TearDown();
    }

    // Runs call on a thread of its own once it waits on the clock, moves the
    // clock by ms and reports whether the call has ended (within real 10 s).
    template <class Call> bool EndsAfter(Call call, ULONGLONG ms, std::thread& worker)
    {
        finished = false;
        // call is copied into the worker. finished is atomic because this thread polls it while
        // the worker sets it.
        worker = std::thread([this, call] {
            call();
            finished = true;
        });
        // Advancing before the call waits would let its wait start after the jump and miss it.
        // Waiting for one timed waiter puts the two in order.
        EXPECT_TRUE(clock.AwaitTimedWaiters(1));
        clock.Advance(ms);
        // 1000 polls of 10 ms give the 10 real seconds. The caller joins worker either way.
        for (int i = 0; i < 1000 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return finished;
    }

    VirtualClock clock;
    Plugged printer;
    SUSBDeviceInfo info;
    std::atomic<bool> finished{false};
};

TEST_F(UsbIo, BulkReadsOneRequestOfAtMost4096Bytes)
{
    SUSBDevice device(info);
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    SUSBInterface pipes(device);
    std::vector<unsigned char> data(10000);
    uint32_t read = 99;
    // Before the interface opens, the read is misuse, and read is still reset from 99 to 0.
    EXPECT_EQ(pipes.bulkRead(data.data(), 10000, 1000, read), SUSBRes::MISUSE) << "not open";
    EXPECT_EQ(read, 0u);
    ASSERT_EQ(pipes.open(), SUSBRes::SUCCESS);
    // 6000 bytes are queued for a 10000-byte buffer. One request returns 4096, and data[4096]
    // keeps the vector's zero.
    printer.face->QueueAnswer(std::vector<BYTE>(6000, 0x5A));
    EXPECT_EQ(pipes.bulkRead(data.data(), 10000, 1000, read), SUSBRes::SUCCESS);
    EXPECT_EQ(read, 4096u);
    EXPECT_EQ(data[4095], 0x5A);
    EXPECT_EQ(data[4096], 0);
    // A zero-length read succeeds and reads nothing.
    EXPECT_EQ(pipes.bulkRead(data.data(), 0, 1000, read), SUSBRes::SUCCESS);
    EXPECT_EQ(read, 0u);
}

TEST_F(UsbIo, BulkWritesGoOutIn4096BytePieces)
{
    SUSBDevice device(info);
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    SUSBInterface pipes(device);
    ASSERT_EQ(pipes.open(), SUSBRes::SUCCESS);
    const std::vector<unsigned char> data(10000, 0x33);
    uint32_t written = 0;
    // 10000 bytes leave as 4096, 4096 and 1808, and all of them are received in order.
    EXPECT_EQ(pipes.bulkWrite(data.data(), 10000, 5000, written), SUSBRes::SUCCESS);
    EXPECT_EQ(written, 10000u);
    EXPECT_EQ(printer.face->ReceivedPieces(), (std::vector<DWORD>{4096, 4096, 1808}));
    EXPECT_EQ(printer.face->Received(), std::vector<BYTE>(data.begin(), data.end()));
}

TEST_F(UsbIo, AWriteNobodyTakesTimesOutAndIsCancelled)
{
    SUSBDevice device(info);
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    SUSBInterface pipes(device);
    ASSERT_EQ(pipes.open(), SUSBRes::SUCCESS);
    // The stalled pipe never completes the first piece, so only the 5000 ms timeout can end the
    // write.
    printer.face->StallNext(SimDevice::Pipe::BulkOut);
    const std::vector<unsigned char> data(10000);
    uint32_t written = 99;
    SUSBRes::E result = SUSBRes::SUCCESS;
    const ULONGLONG start = clock.Tick();
    std::thread worker;
    // EndsAfter advances the clock by exactly the timeout.
    EXPECT_TRUE(EndsAfter([&] { result = pipes.bulkWrite(data.data(), 10000, 5000, written); }, 5000, worker));
    worker.join();
    EXPECT_EQ(result, SUSBRes::TIMEOUT);
    // Nothing is counted as written, and the clock moved by the timeout alone.
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(clock.Tick() - start, 5000u);
    EXPECT_EQ(printer.face->PendingCount(), 0u) << "the transfer was cancelled";
    EXPECT_EQ(log->matching("[ERROR] SUSBInterfaceImpl::bulkWrite: timed out").size(), 1u);
}

// A printer that needs 3000 ms for the first piece and never takes the second.
class SlowPrinter : public PrinterUsbFace {
public:
    SlowPrinter(std::shared_ptr<PrinterModel> model, VirtualClock& clock) : PrinterUsbFace(model), m_clock(clock) {}

protected:
    // The first piece advances the clock by 3000 ms inside its handler and then completes. Every
    // later piece is held and never completes.
    void HandleBulkOut(const std::shared_ptr<Transfer>& transfer) override
    {
        if (m_pieces++ == 0) {
            m_clock.Advance(3000);
            PrinterUsbFace::HandleBulkOut(transfer);
        } else {
            Hold(transfer);
        }
    }

private:
    VirtualClock& m_clock;
    int m_pieces = 0;
};

TEST_F(UsbIo, TheTimeOutBoundsTheWholeWrite)
{
    // The plain printer is unplugged and the slow one plugged in on a new root hub, so enumeration
    // finds only the slow one.
    ASSERT_TRUE(bus->Unplug(printer.node));
    auto slow = std::make_shared<SlowPrinter>(printer.face->Model(), clock);
    ASSERT_NE(bus->Plug(bus->AddRootHub(1), 1, slow), 0u);
    SUSBDevice device(Enumerate().at(0));
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    SUSBInterface pipes(device);
    ASSERT_EQ(pipes.open(), SUSBRes::SUCCESS);

    const std::vector<unsigned char> data(10000);
    uint32_t written = 0;
    SUSBRes::E result = SUSBRes::SUCCESS;
    const ULONGLONG start = clock.Tick();
    std::thread worker;
    // The first piece uses 3000 of the 5000 ms. EndsAfter's 2000 ms must end the write if the
    // timeout covers the whole write rather than each piece.
    const bool ended = EndsAfter([&] { result = pipes.bulkWrite(data.data(), 10000, 5000, written); }, 2000, worker);
    if (!ended)
        clock.Advance(3000);  // lets a write that waits too long end
    worker.join();
    EXPECT_TRUE(ended) << "the second piece got more than the 2000 ms left";
    EXPECT_EQ(result, SUSBRes::TIMEOUT);
    // Only the first 4096-byte piece counts, and 3000 + 2000 ms passed in all.
    EXPECT_EQ(written, 4096u);
    EXPECT_EQ(clock.Tick() - start, 5000u);
}

TEST_F(UsbIo, ControlRequestsTheDriverPassesOn)
{
    SUSBDevice device(info);
    ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
    SUSBDeviceControl control(device);
    unsigned char data[255] = {};
    uint16_t transferred = 99;
    // bmRequestType 0xC1 is a vendor request, device to host, addressed to the interface. Before
    // control.open it is misuse, and transferred is reset to 0.
    EXPECT_EQ(control.controlTransfer(0xC1, 0xE0, 0x0100, 0, data, sizeof data, 1000, transferred), SUSBRes::MISUSE);
    EXPECT_EQ(transferred, 0);
    ASSERT_EQ(control.open(), SUSBRes::SUCCESS);

    // The simulated printer answers request 0xE0, value 0x0100, index 0x0002 with "ok". Only 2
    // bytes come back into the 255-byte buffer.
    printer.face->SetVendorAnswer(0xE0, 0x0100, 0x0002, {'o', 'k'});
    EXPECT_EQ(control.controlTransfer(0xC1, 0xE0, 0x0100, 0x0002, data, sizeof data, 1000, transferred),
              SUSBRes::SUCCESS);
    EXPECT_EQ(transferred, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 2), "ok");

    // Class requests by their number: the device ID, the port status.
    const std::vector<BYTE> answer = printer.face->DeviceIdAnswer();
    // 0xA1 is a class request, device to host, to the interface. Requests 0 and 1 are passed on:
    // the first returns exactly the printer's device ID answer, the second its one status byte.
    EXPECT_EQ(control.controlTransfer(0xA1, 0, 0, 0, data, sizeof data, 1000, transferred), SUSBRes::SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(data, data + transferred), answer);
    printer.face->SetPortStatus(0x5A);
    EXPECT_EQ(control.controlTransfer(0xA1, 1, 0, 0, data, 1, 1000, transferred), SUSBRes::SUCCESS);
    EXPECT_EQ(transferred, 1);
    EXPECT_EQ(data[0], 0x5A);

    // What the driver cannot pass on is refused without sending.
    EXPECT_EQ(control.controlTransfer(0xA1, 2, 0, 0, data, 1, 1000, transferred), SUSBRes::PIPE);
    EXPECT_EQ(control.controlTransfer(0x41, 0x57, 0, 0, data, 1, 1000, transferred), SUSBRes::PIPE);
    EXPECT_TRUE(printer.face->VendorCommands().empty());
    // A zero-length vendor read succeeds with nothing transferred.
    EXPECT_EQ(control.controlTransfer(0xC1, 0xE0, 0, 0, data, 0, 1000, transferred), SUSBRes::SUCCESS);
    EXPECT_EQ(transferred, 0);

    // A stalled request: IO error (the device does not function), logged.
    printer.face->FailNext(SimDevice::Pipe::Control, ERROR_GEN_FAILURE);
    // The failure is ERROR_GEN_FAILURE, 0x1F. It maps to IO_ERROR and appears in the logged
    // message.
    EXPECT_EQ(control.controlTransfer(0xC1, 0xE0, 0x0100, 0x0002, data, sizeof data, 1000, transferred),
              SUSBRes::IO_ERROR);
    EXPECT_EQ(log->matching("[ERROR] SUSBDeviceControlImpl::controlTransfer: error 0x1F: ").size(), 1u);
}

TEST_F(UsbIo, OpeningTheDeviceAndItsEndpoints)
{
    // A default info has no device path, so opening it is misuse.
    EXPECT_EQ(SUSBDevice(SUSBDeviceInfo()).open(), SUSBRes::MISUSE) << "no device path";
    {
        SUSBDevice device(info);
        SUSBInterface early(device);
        EXPECT_EQ(early.open(), SUSBRes::MISUSE) << "the device is not open";
        ASSERT_EQ(device.open(), SUSBRes::SUCCESS);
        EXPECT_EQ(device.open(), SUSBRes::MISUSE) << "a device opens once";
        // The first device holds the file without sharing, so a second object for the same printer
        // is BUSY.
        EXPECT_EQ(SUSBDevice(info).open(), SUSBRes::BUSY) << "opened without sharing";

        auto first = std::make_unique<SUSBInterface>(device);
        SUSBInterface second(device);
        SUSBDeviceControl control(device);
        ASSERT_EQ(first->open(), SUSBRes::SUCCESS);
        EXPECT_TRUE(first->isOpened());
        EXPECT_EQ(first->open(), SUSBRes::MISUSE);
        // Only one interface object may be open per device, while the control object for endpoint
        // zero opens alongside it.
        EXPECT_EQ(second.open(), SUSBRes::MISUSE) << "one interface object per device";
        EXPECT_EQ(control.open(), SUSBRes::SUCCESS) << "endpoint zero besides";
        // Destroying the first interface frees the slot for the second.
        first.reset();
        EXPECT_EQ(second.open(), SUSBRes::SUCCESS);
    }
    // The file went with the last object: the printer opens again.
    SUSBDevice again(info);
    EXPECT_EQ(again.open(), SUSBRes::SUCCESS);
}

TEST_F(UsbIo, OpenFailuresByTheSystemsAnswer)
{
    // Hold makes the system report the printer busy. After Unplug the path no longer exists, so
    // open gives NOT_FOUND and logs error 0x2.
    bus->Hold(printer.node);
    EXPECT_EQ(SUSBDevice(info).open(), SUSBRes::BUSY);
    bus->Release(printer.node);
    ASSERT_TRUE(bus->Unplug(printer.node));
    EXPECT_EQ(SUSBDevice(info).open(), SUSBRes::NOT_FOUND);
    EXPECT_EQ(log->matching("[ERROR] SUSBDeviceImpl::open: cannot open device, error 0x2: The system cannot find the "
                            "file specified")
                  .size(),
              1u);
}

TEST(UsbSystemErrors, TextsAndResults)
{
    EXPECT_EQ(Text(GetSystemErrorText(ERROR_ACCESS_DENIED)), L"Access is denied");
    // A code the system has no text for gets empty text.
    EXPECT_EQ(Text(GetSystemErrorText(0x7FFFFFF0)), L"");
    // ERROR_ACCESS_DENIED maps to NOT_FOUND like the path errors, and ERROR_INVALID_FUNCTION falls
    // to UNKNOWN.
    struct {
        DWORD error;
        SUSBRes::E result;
    } cases[] = {{ERROR_FILE_NOT_FOUND, SUSBRes::NOT_FOUND},
                 {ERROR_PATH_NOT_FOUND, SUSBRes::NOT_FOUND},
                 {ERROR_ACCESS_DENIED, SUSBRes::NOT_FOUND},
                 {ERROR_INVALID_NAME, SUSBRes::NOT_FOUND},
                 {ERROR_BAD_PATHNAME, SUSBRes::NOT_FOUND},
                 {ERROR_DEVICE_NOT_CONNECTED, SUSBRes::NOT_FOUND},
                 {ERROR_CRC, SUSBRes::PIPE},
                 {ERROR_GEN_FAILURE, SUSBRes::IO_ERROR},
                 {ERROR_OPERATION_ABORTED, SUSBRes::IO_ERROR},
                 {ERROR_BUSY, SUSBRes::BUSY},
                 {ERROR_PIPE_BUSY, SUSBRes::BUSY},
                 {ERROR_SHARING_VIOLATION, SUSBRes::BUSY},
                 {ERROR_INVALID_FUNCTION, SUSBRes::UNKNOWN}};
    for (const auto& c : cases)
        EXPECT_EQ(USBSDK::Inner::SysErrorToUSBRes(c.error), c.result) << c.error;
    EXPECT_STREQ(SUSBRes::ToString(SUSBRes::IO_OVERFLOW), L"IO_OVERFLOW");
    // A number with no result name gets UNDEFINED.
    EXPECT_STREQ(SUSBRes::ToString(11), L"UNDEFINED");
}

}  // namespace
