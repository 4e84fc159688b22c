// USB descriptions, their ports (with the packet read buffer) and the device
// facade over them, on the simulated bus and the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "scout/framework/Cmn/Common/ISDevicePort.h"
#include "scout/framework/Cmn/Common/SDevice.h"
#include "scout/framework/Cmn/Common/USB/SUSBDeviceInfo.h"
#include "support/framework_usb_fixture.h"
#include "tessel/clock.h"
#include "tessel/handle.h"
#include "win/error.h"

using namespace HalvernFramework;
using namespace HalvernFramework::Common;
using framework_test::Text;
using tessel::platform::VirtualClock;
using tessel::platform::usb::SimDevice;
using tessel::sim::PrinterModel;
using Description = HalvernFramework::Common::USB::SUSBDeviceInfo;

namespace {

// Fixture for every test here: a root hub created with 3, on whose ports 1 to 3 the tests plug
// printers, and one printer with serial "PORT1" on port 1, all timed by the virtual clock.
class UsbPorts : public framework_test::UsbBusTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first because the bus it creates is used by the following lines.
        UsbBusTest::SetUp();
        // Installed before any port exists, so the time-outs the tests measure are virtual ticks
        // and not real waits.
        clock.Install();
        root = bus->AddRootHub(3);
        printer = AddPrinter(root, 1, "PORT1");
    }
    void TearDown() override
    {
        // Ports are released first, while the clock and the bus they were opened on still exist.
        ports.clear();
        clock.Uninstall();
        UsbBusTest::TearDown();
    }

    // at() throws when fewer devices were enumerated, so a missing printer fails the test instead
    // of reading past the end.
    Description Found(size_t index = 0) { return Description(Enumerate().at(index)); }

    // A port of the description, released at the end of the test.
    ISDevicePort* Port(const Description& description)
    {
        // createPort hands back a raw pointer, and the port ends through releasePort rather than
        // delete.
        ISDevicePort* port = description.createPort();
        // The captureless lambda converts to the plain function-pointer deleter the vector's type
        // asks for.
        ports.emplace_back(port, [](ISDevicePort* p) { p->releasePort(); });
        return port;
    }

    // Runs call on a thread of its own and moves the clock by steps[i] each
    // time the call waits on it; false when the call has not ended after.
    template <class Call> bool RunWithClock(Call call, std::initializer_list<ULONGLONG> steps)
    {
        // Atomic because the worker writes it while this thread polls it.
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            call();
            finished = true;
        });
        for (ULONGLONG step : steps) {
            // Each advance waits until one waiter is on the clock, so time never moves before the
            // call has started waiting.
            EXPECT_TRUE(clock.AwaitTimedWaiters(1));
            clock.Advance(step);
        }
        // Gives the call up to 1000 polls of 10 ms, about ten seconds of real time, to end on its
        // own.
        for (int i = 0; i < 1000 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Taken before the forcing loop, so a call that ends only through the extra advances still
        // reports false.
        const bool ended = finished;
        // Without this loop a call stuck on the clock would block join and hang the whole suite.
        while (!finished) {
            clock.Advance(60000);  // lets a call that waits too long end
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        worker.join();
        return ended;
    }

    VirtualClock clock;
    tessel::platform::usb::NodeId root = 0;
    Plugged printer;
    // Owns the ports made by Port(), and each deleter calls releasePort.
    std::vector<std::unique_ptr<ISDevicePort, void (*)(ISDevicePort*)>> ports;
};

// These are the values a freshly enumerated description carries, and later tests rely on them: the
// 5000 write time-out is what a write given 0 waits, and the retry time-out of 1000 with a count
// of 2 sets the elapsed time of the facade test.
TEST_F(UsbPorts, DescriptionOfAnEnumeratedPrinter)
{
    const Description description = Found();
    EXPECT_EQ(description.getVendorId(), 0x3A5C);
    EXPECT_EQ(description.getProductId(), 0x0042);
    EXPECT_EQ(Text(description.getModelName()), L"Halvern LX-4200");
    EXPECT_EQ(Text(description.getSerialNumber()), L"PORT1");
    EXPECT_EQ(Text(description.getVendorName()), L"Halvern");
    EXPECT_EQ(Text(description.getRegistryPath()), bus->InterfacePath(printer.node));
    EXPECT_EQ(description.getDeviceId(), framework_test::Wide(printer.face->Model()->DeviceId()));
    EXPECT_EQ(description.getPortType(), Description::OnlyPipes);
    EXPECT_EQ(description.getIoType(), 1u);
    EXPECT_EQ(description.getConnectTimeout(), 60000u);
    EXPECT_EQ(description.getWriteCommandTimeout(), 5000u);
    EXPECT_EQ(description.getReadCommandTimeout(), 5000u);
    EXPECT_EQ(description.getBetweenWriteAndReadTimeout(), 0u);
    EXPECT_EQ(description.getWholeTimeout(), 60000u);
    EXPECT_EQ(description.getErrorRetryTimeout(), 1000u);
    EXPECT_EQ(description.getErrorRetryCount(), 2u);
    EXPECT_EQ(description.getDataPortionSize(), 0x10000u);
    // Right after enumeration the record is valid, so an open can use it directly and skip the
    // search.
    EXPECT_TRUE(description.getUSBDeviceInfo().valid());
}

TEST_F(UsbPorts, OpensTheRecordOrSearchesByTheSixKeys)
{
    // A second printer with the same model gives the search a rival it must not pick.
    const Plugged other = AddPrinter(root, 2, "PORT2");
    const Description description = Found();
    ISDevicePort* port = Port(description);
    ASSERT_EQ(port->open(), SDevicePortRes::SUCCESS);
    EXPECT_TRUE(port->isOpened());
    // A second open on an open port succeeds without doing anything, and only logs "already open".
    EXPECT_EQ(port->open(), SDevicePortRes::SUCCESS);
    EXPECT_EQ(log->matching("SUCCESS: SUSBDevicePort::open (already open)").size(), 1u);
    EXPECT_TRUE(log->matching("SUSBDevicePort::open (searching for device)").empty());
    EXPECT_TRUE(port->close());

    // A setter on a copy resets the shared record: the next open searches,
    // and finds the printer of this description only.
    Description copy = description;
    // Even a setter that writes back the same value resets the record, and the record is shared
    // with the original description, as the next line shows.
    copy.setModelName(description.getModelName());
    EXPECT_FALSE(description.getUSBDeviceInfo().valid());
    ASSERT_EQ(port->open(), SDevicePortRes::SUCCESS);
    EXPECT_EQ(log->matching("SUSBDevicePort::open (searching for device)").size(), 1u);
    uint32_t written = 0;
    ASSERT_EQ(port->write("abc", 3, written, 0), SDevicePortRes::SUCCESS);
    // Only PORT1 received the bytes, so the search matched this description's serial and not just
    // its model.
    EXPECT_EQ(printer.face->Received(), (std::vector<BYTE>{'a', 'b', 'c'}));
    EXPECT_TRUE(other.face->Received().empty());
    EXPECT_EQ(log->matching("SUSBDevicePort::write buffer: 3 bytes: 61 62 63...").size(), 1u);
}

TEST_F(UsbPorts, ASearchMustFindExactlyOnePrinter)
{
    PrinterModel::Identity unnamed;
    unnamed.serialNumber = "";
    // Both added printers have an empty serial, so three printers now share the model.
    AddPrinter(root, 2, unnamed);
    AddPrinter(root, 3, unnamed);
    // A description that names only a model, as a stored one may.
    Description byModel{HalvernFramework::USBSDK::SUSBDeviceInfo()};
    byModel.setModelName(L"Halvern LX-4200");
    // A description carrying only a model matches all three printers, and an ambiguous match
    // fails.
    EXPECT_EQ(Port(byModel)->open(), SDevicePortRes::ACCESS_ERROR);
    EXPECT_EQ(log->matching("ERROR: SUSBDevicePort::open (too many devices found)").size(), 1u);

    byModel.setProductId(0x0999);
    // When no device matches, the open returns the same ACCESS_ERROR as an ambiguous match, and
    // only the log tells the two cases apart.
    EXPECT_EQ(Port(byModel)->open(), SDevicePortRes::ACCESS_ERROR);
    EXPECT_EQ(log->matching("ERROR: SUSBDevicePort::open (no device found)").size(), 1u);

    // Held by another program: busy, which the port reports as no access.
    bus->Hold(printer.node);
    // A fresh description is valid and skips the search, so this failure comes from opening the
    // held device.
    EXPECT_EQ(Port(Found())->open(), SDevicePortRes::ACCESS_ERROR);
    EXPECT_EQ(log->matching("ERROR: SUSBDevicePort::open (didn't open device)").size(), 1u);
}

TEST_F(UsbPorts, EndpointsThePortTypeLeavesClosed)
{
    Description description = Found();
    ISDevicePort* pipesOnly = Port(description);
    unsigned char data[64] = {};
    uint32_t count = 99;
    // count starts at 99 so a wrongly reported transfer would show; before open, every call
    // returns MISUSE.
    EXPECT_EQ(pipesOnly->write(data, 1, count, 0), SDevicePortRes::MISUSE) << "not open";
    // Before open, MISUSE is returned even for a call this port type would refuse anyway, so the
    // open check comes first.
    EXPECT_EQ(pipesOnly->requestOnEndpointZero(0xC1, 0xE0, 0x0100, 0, data, 64, count, 0), SDevicePortRes::MISUSE);
    ASSERT_EQ(pipesOnly->open(), SDevicePortRes::SUCCESS);
    EXPECT_EQ(pipesOnly->requestOnEndpointZero(0xC1, 0xE0, 0x0100, 0, data, 64, count, 0),
              SDevicePortRes::NOT_SUPPORTED);
    EXPECT_TRUE(pipesOnly->close());

    // The setter also resets the record, so this second port finds its printer by searching.
    description.setPortType(Description::OnlyEPZ);
    ISDevicePort* controlOnly = Port(description);
    ASSERT_EQ(controlOnly->open(), SDevicePortRes::SUCCESS);
    EXPECT_EQ(controlOnly->write(data, 1, count, 0), SDevicePortRes::NOT_SUPPORTED);
    EXPECT_EQ(controlOnly->read(data, 1, count, 0), SDevicePortRes::NOT_SUPPORTED);
    printer.face->SetVendorAnswer(0xE0, 0x0100, 0, {'I', 'D'});
    EXPECT_EQ(controlOnly->requestOnEndpointZero(0xC1, 0xE0, 0x0100, 0, data, 64, count, 0), SDevicePortRes::SUCCESS);
    // count is the 2 bytes the device answered, not the 64 the buffer could hold.
    EXPECT_EQ(count, 2u);
    // Three matches, from the calls at 163, 165 and 175, the only ones with this header: the
    // header is logged even on the two that fail.
    EXPECT_EQ(log->matching("SUSBDevicePort::requestOnEndpointZero send <c1 e0 0100 0000> ...").size(), 3u);
    EXPECT_EQ(log->matching("SUSBDevicePort::requestOnEndpointZero recieved: 2 bytes: 49 44...").size(), 1u);
    // A request the printing-class driver cannot pass on breaks the pipe.
    EXPECT_EQ(controlOnly->requestOnEndpointZero(0x41, 0x57, 0, 0, data, 1, count, 0), SDevicePortRes::CORRUPTED);

    unsigned char v4[4];
    unsigned char v6[16];
    HFString address;
    // All three overloads fail on a USB port, and each logs NOT SUPPORTED once.
    EXPECT_FALSE(controlOnly->getLocalIpAddress(v4));
    EXPECT_FALSE(controlOnly->getLocalIpAddress(v6));
    EXPECT_FALSE(controlOnly->getLocalIpAddress(address));
    EXPECT_EQ(log->matching("NOT SUPPORTED: SUSBDevicePort::getLocalIpAddress").size(), 3u);
}

TEST_F(UsbPorts, ShortReadsAreServedFromWholePackets)
{
    ISDevicePort* port = Port(Found());
    ASSERT_EQ(port->open(), SDevicePortRes::SUCCESS);
    // The values are i cast to a byte, so they run 0 to 255 and then wrap to 0 to 43.
    std::vector<BYTE> first(300);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<BYTE>(i);
    printer.face->QueueAnswer(first);
    printer.face->QueueAnswer({0xEE});
    std::vector<BYTE> got;
    unsigned char data[100];
    uint32_t read = 0;
    // Three reads of 100 bytes use up the 300-byte answer, which the device returned as one packet
    // and the buffer then hands out.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(port->read(data, 100, read, 0), SDevicePortRes::SUCCESS);
        ASSERT_EQ(read, 100u);
        got.insert(got.end(), data, data + read);
    }
    EXPECT_EQ(got, first) << "one packet, handed out in order";
    ASSERT_EQ(port->read(data, 100, read, 0), SDevicePortRes::SUCCESS);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(data[0], 0xEE) << "the fourth read asks the device again";

    // Reads of a packet or more go to the device directly, in whole packets.
    std::vector<BYTE> big(4096);
    printer.face->QueueAnswer(std::vector<BYTE>(3000, 1));
    // 2048 is whole packets, so all of it is read straight from the device.
    ASSERT_EQ(port->read(big.data(), 2048, read, 0), SDevicePortRes::SUCCESS);
    EXPECT_EQ(read, 2048u);
    printer.face->QueueAnswer(std::vector<BYTE>(3000, 2));
    ASSERT_EQ(port->read(big.data(), 1500, read, 0), SDevicePortRes::SUCCESS);
    // A length of 1500 is cut down to whole packets, so the read returns 1024.
    EXPECT_EQ(read, 1024u);

    // An empty answer is a successful read of nothing.
    printer.face->QueueAnswer({});
    // Set to 99 so the check below proves the port writes 0.
    read = 99;
    EXPECT_EQ(port->read(data, 10, read, 0), SDevicePortRes::SUCCESS);
    EXPECT_EQ(read, 0u);

    // Closing drops what the buffer still holds.
    printer.face->QueueAnswer({7, 8, 9});
    // One byte is taken, and 8 and 9 stay in the buffer until the close.
    ASSERT_EQ(port->read(data, 1, read, 0), SDevicePortRes::SUCCESS);
    EXPECT_TRUE(port->close());
    ASSERT_EQ(port->open(), SDevicePortRes::SUCCESS);
    printer.face->QueueAnswer({5});
    ASSERT_EQ(port->read(data, 10, read, 0), SDevicePortRes::SUCCESS);
    // Only the 5 arrives, so the 8 and 9 left before the close were dropped.
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(data[0], 5);
}

TEST_F(UsbPorts, CloseOfANeverOpenedPortAndADefaultTimeOut)
{
    ISDevicePort* port = Port(Found());
    // Closing a port that was never opened still returns true, and only logs "already close".
    EXPECT_TRUE(port->close());
    EXPECT_EQ(log->matching("SUCCESS: SUSBDevicePort::close (already close)").size(), 1u);

    ASSERT_EQ(port->open(), SDevicePortRes::SUCCESS);
    // The next bulk-out transfer never completes, so the write can end only by timing out.
    printer.face->StallNext(SimDevice::Pipe::BulkOut);
    SDevicePortRes::E result = SDevicePortRes::SUCCESS;
    uint32_t written = 99;
    const ULONGLONG start = clock.Tick();
    // A time-out of 0 means the description's write time-out, so a single step of 5000 ends the
    // call.
    EXPECT_TRUE(RunWithClock([&] { result = port->write("x", 1, written, 0); }, {5000}));
    EXPECT_EQ(result, SDevicePortRes::TIMEOUT);
    EXPECT_EQ(clock.Tick() - start, 5000u);
    EXPECT_EQ(log->matching("ERROR: SUSBDevicePort::write").size(), 1u);
}

TEST_F(UsbPorts, FacadeRequestsWithRetries)
{
    Description description = Found();
    description.setPortType(Description::OnlyEPZ);
    unsigned char data[16];
    uint32_t transferred = 99;
    {
        // A facade that was never opened returns MISUSE and also resets transferred from 99 to 0.
        SDevice device;
        EXPECT_EQ(device.requestOnEndPointZero(0xC1, 0xE0, 0x0100, 0, data, 16, transferred, 250, true),
                  SDeviceRes::MISUSE);
        EXPECT_EQ(transferred, 0u);
    }

    // Baseline for checking that a broken or destroyed facade leaves no handle open.
    const size_t handles = tessel::platform::OpenHandleCount();
    SDevice device;
    ASSERT_EQ(device.open(description), SDeviceRes::SUCCESS);
    // Time-outs are tried again, errorRetryTimeout apart, errorRetryCount times.
    printer.face->StallNext(SimDevice::Pipe::Control, 3);
    SDeviceRes::E result = SDeviceRes::SUCCESS;
    ULONGLONG start = clock.Tick();
    EXPECT_TRUE(RunWithClock(
        [&] { result = device.requestOnEndPointZero(0xC1, 0xE0, 0x0100, 0, data, 16, transferred, 250, true); },
        {250, 250, 250}));
    EXPECT_EQ(result, SDeviceRes::TIMEOUT);
    // Three attempts of 250 with two retry waits of 1000 between them: 250+1000+250+1000+250 =
    // 2750.
    EXPECT_EQ(clock.Tick() - start, 250u + 1000u + 250u + 1000u + 250u);
    EXPECT_EQ(log->matching("DEVICE EP0 request: error: TIMEOUT").size(), 3u);

    // Without retries: one attempt.
    printer.face->StallNext(SimDevice::Pipe::Control, 1);
    start = clock.Tick();
    EXPECT_TRUE(RunWithClock(
        [&] { result = device.requestOnEndPointZero(0xC1, 0xE0, 0x0100, 0, data, 16, transferred, 250, false); },
        {250}));
    EXPECT_EQ(result, SDeviceRes::TIMEOUT);
    // With retries off, only one attempt of 250 runs.
    EXPECT_EQ(clock.Tick() - start, 250u);

    // A time-out and then an answer: success on the retry.
    printer.face->StallNext(SimDevice::Pipe::Control, 1);
    printer.face->SetVendorAnswer(0xE0, 0x0100, 0, {'x', 'y', 'z'});
    EXPECT_TRUE(RunWithClock(
        [&] { result = device.requestOnEndPointZero(0xC1, 0xE0, 0x0100, 0, data, 16, transferred, 250, true); },
        {250}));
    EXPECT_EQ(result, SDeviceRes::SUCCESS);
    EXPECT_EQ(transferred, 3u);

    // An unplugged printer corrupts the connection: the port is released and
    // the facade stays broken.
    ASSERT_TRUE(bus->Unplug(printer.node));
    // CORRUPTED from the port becomes IO_ERROR, and it is not retried.
    EXPECT_EQ(device.requestOnEndPointZero(0xC1, 0xE0, 0x0100, 0, data, 16, transferred, 250, true),
              SDeviceRes::IO_ERROR);
    EXPECT_EQ(log->matching("DEVICE EP0 request: unrecoverable error: CORRUPTED").size(), 1u);
    // The corrupted port has already been released, so the handle count is back at the baseline.
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
    EXPECT_EQ(device.requestOnEndPointZero(0xC1, 0xE0, 0x0100, 0, data, 16, transferred, 250, true),
              SDeviceRes::IO_ERROR);
    // Still one match, so the second failing call logs no further unrecoverable error.
    EXPECT_EQ(log->matching("DEVICE EP0 request: unrecoverable error").size(), 1u);
}

TEST_F(UsbPorts, FacadeFailuresWithoutRetry)
{
    const size_t handles = tessel::platform::OpenHandleCount();
    {
        SDevice device;
        ASSERT_EQ(device.open(Found()), SDeviceRes::SUCCESS);  // bulk pipes only
        unsigned char data[16];
        uint32_t transferred = 0;
        const ULONGLONG start = clock.Tick();
        EXPECT_EQ(device.requestOnEndPointZero(0xC1, 0xE0, 0x0100, 0, data, 16, transferred, 250, true),
                  SDeviceRes::NOT_SUPPORTED);
        // NOT_SUPPORTED is never retried, so no virtual time passes.
        EXPECT_EQ(clock.Tick(), start);
        EXPECT_EQ(log->matching("DEVICE EP0 request: unrecoverable error: NOT_SUPPORTED").size(), 1u);
        // Above the baseline while the facade holds its open port.
        EXPECT_GT(tessel::platform::OpenHandleCount(), handles);
    }
    // Destroying an open facade released its port; one that cannot open
    // keeps nothing.
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
    bus->Hold(printer.node);
    SDevice device;
    // The failed open leaves no handle behind, as the next line checks.
    EXPECT_EQ(device.open(Found()), SDeviceRes::ACCESS_ERROR);
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
    bus->Release(printer.node);
    // The same facade opens once the failed attempt is over.
    EXPECT_EQ(device.open(Found()), SDeviceRes::SUCCESS);

    EXPECT_STREQ(SDeviceRes::ToString(SDeviceRes::CANCEL), L"CANCEL");
    // Codes with no name, 8 here and -1 for the port codes, become UNDEFINED.
    EXPECT_STREQ(SDeviceRes::ToString(8), L"UNDEFINED");
    EXPECT_STREQ(SDevicePortRes::ToString(SDevicePortRes::CORRUPTED), L"CORRUPTED");
    EXPECT_STREQ(SDevicePortRes::ToString(-1), L"UNDEFINED");
}

}  // namespace
