/*
 * Tests the port that drives a printer through a loadable port library. A recording library logs
 * each call it gets, one per line, and can be scripted to fail chosen calls. The fixture keeps
 * that library loaded and resets its script and record, so each test reads back only the calls its
 * own steps caused. The tests cover the description's defaults, opening and transfers, pauses
 * under a virtual clock, failures, the single port that may be held at a time, unusable libraries,
 * and an image sent to simulated USB printers through the default library.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hfdll/Common/DM/SDMDeviceInfo.h"
#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/SDevice.h"
#include "support/FrameworkUsbPrinters.h"
#include "support/PortHolder.h"
#include "tessel/clock.h"
#include "win/clock.h"
#include "win/module.h"

using namespace HalvernFramework::Common;
using DM::SDMDeviceInfo;
using String = HalvernFramework::Inner::THFString<wchar_t>;

namespace {

// The recording library, kept loaded by the test so that its record
// outlives the ports that load and free it.
class Recorder {
public:
    Recorder() : m_module(LoadLibraryW(L"RecordingPortLibrary.dll"))
    {
        EXPECT_NE(nullptr, m_module);
        // GetProcAddress yields a generic function pointer, so each export is cast through
        // void(*)() to its own signature.
        m_calls = reinterpret_cast<const char* (*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, "RecorderCalls")));
        m_script = reinterpret_cast<void (*)(int, int, int, int, int, int64_t)>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, "RecorderScript")));
        // Resetting the script and reading the record clears anything left by earlier use of the
        // library.
        script();
        calls();
    }
    ~Recorder()
    {
        // The script goes back to its defaults before the test's own reference to the library is
        // dropped.
        script();
        FreeLibrary(m_module);
    }

    // The calls since the last look, one a line.
    std::string calls() { return m_calls(); }
    // As the tests show, a flag left at 1 lets that library call succeed and a 0 makes it fail. A
    // count of 0 makes transfers report success with nothing moved.
    void script(int acquire = 1, int open = 1, int close = 1, int release = 1, int transfer = 1, int64_t count = -1)
    {
        m_script(acquire, open, close, release, transfer, count);
    }

private:
    HMODULE m_module;
    const char* (*m_calls)();
    void (*m_script)(int, int, int, int, int, int64_t);
};

// Vendor 0x3A5C and product 0x42 reach the library as 14940 and 66, and the port flags 0x21 reach
// it as 33.
SDMDeviceInfo RecordedDevice()
{
    return SDMDeviceInfo(0x3A5C, 0x42, L"LX", SDMDeviceInfo::SELECT_BY_OS, String(L"RecordingPortLibrary.dll"), 0x21);
}

class PortLibraryPort : public ::testing::Test {
protected:
    Recorder recorder;
};

}  // namespace

TEST(PortLibraryDescription, DefaultsAndDeviceId)
{
    // A default description asks for port flags 0x20, selection by the system, an empty library
    // path and 65536-byte portions.
    SDMDeviceInfo info;
    EXPECT_EQ(0x20, info.getPortFlags());
    EXPECT_EQ(SDMDeviceInfo::SELECT_BY_OS, info.getDeviceSelectFlag());
    EXPECT_TRUE(info.getDMLibraryPath().isEmpty());
    EXPECT_EQ(65536u, info.getDataPortionSize());
    info.setDeviceId(L"LX-4200");
    EXPECT_EQ(L"LX-4200", std::wstring(&info.getModelName()[0]));
    // Device ID and model name are one stored string, so setting one sets the other.
    EXPECT_EQ(&info.getModelName(), &info.getDeviceId());

    // The six-argument constructor leaves all three pauses at zero.
    const SDMDeviceInfo full(1, 2, L"M", SDMDeviceInfo::SELECT_DEFAULT, String(L"lib.dll"), 0x7);
    EXPECT_EQ(0x7, full.getPortFlags());
    EXPECT_EQ(SDMDeviceInfo::SELECT_DEFAULT, full.getDeviceSelectFlag());
    EXPECT_EQ(0u, full.getBeforeOpenPause());
    EXPECT_EQ(0u, full.getAfterReadCmdPause());
    EXPECT_EQ(0u, full.getAfterWriteCmdPause());
    SDMDeviceInfo copy;
    // Assignment copies the library path and the product along with the rest.
    copy = full;
    EXPECT_EQ(L"lib.dll", std::wstring(&copy.getDMLibraryPath()[0]));
    EXPECT_EQ(2, copy.getProductId());
}

TEST_F(PortLibraryPort, OpensTransfersAndCloses)
{
    SDMDeviceInfo info = RecordedDevice();
    PortHolder port(info.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->open());
    EXPECT_EQ("PortAcquire 33\nDeviceOpen 4 4 14940 66 LX\n", recorder.calls()) << "selected by the system: 4";
    // Opening a port that is already open succeeds without calling the library again.
    EXPECT_EQ(SDevicePortRes::SUCCESS, port->open());
    EXPECT_EQ("", recorder.calls());

    uint32_t count = 0;
    // With a time-out of 0 no SetDeviceTimeout is sent. The value 100 is sent once, and the same
    // 100 on the next write is not sent again.
    EXPECT_EQ(SDevicePortRes::SUCCESS, port->write("abc", 3, count, 0));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(SDevicePortRes::SUCCESS, port->write("abc", 3, count, 100));
    EXPECT_EQ(SDevicePortRes::SUCCESS, port->write("abc", 3, count, 100));
    EXPECT_EQ("DeviceWrite 3\nSetDeviceTimeout 100\nDeviceWrite 3\nDeviceWrite 3\n", recorder.calls())
        << "the time-out goes to the library when it changes";

    std::vector<char> buffer(8192);
    // A read of 8192 goes to the library as one call, and a read of 2500 is cut to 2048. A read of
    // 10 fetches 1024 bytes ahead and returns 10, so the next 10 come from that store with no
    // library call.
    EXPECT_EQ(SDevicePortRes::SUCCESS, port->read(buffer.data(), 8192, count, 100));
    EXPECT_EQ(SDevicePortRes::SUCCESS, port->read(buffer.data(), 2500, count, 100));
    EXPECT_EQ(2048u, count);
    EXPECT_EQ(SDevicePortRes::SUCCESS, port->read(buffer.data(), 10, count, 100));
    EXPECT_EQ(10u, count);
    EXPECT_EQ(SDevicePortRes::SUCCESS, port->read(buffer.data(), 10, count, 100));
    EXPECT_EQ("DeviceRead 8192\nDeviceRead 2048\nDeviceRead 1024\n", recorder.calls())
        << "whole packets, or one packet read ahead";

    // Endpoint-zero requests and local addresses do not apply to a library port.
    EXPECT_EQ(SDevicePortRes::NOT_SUPPORTED, port->requestOnEndpointZero(0xA1, 0, 0, 0, buffer.data(), 8, count, 0));
    String text;
    EXPECT_FALSE(port->getLocalIpAddress(text));

    EXPECT_TRUE(port->close());
    EXPECT_EQ("DeviceClose 4\nPortRelease 33\n", recorder.calls());
    EXPECT_FALSE(port->isOpened());
}

TEST_F(PortLibraryPort, PausesAfterCommands)
{
    // Under the virtual clock, the GetTickCount differences are exactly the pauses the port takes.
    tessel::platform::VirtualClock clock;
    clock.Install();
    SDMDeviceInfo info = RecordedDevice();
    info.setAfterReadCmdPause(300);
    info.setAfterWriteCmdPause(200);
    info.setBeforeOpenPause(50);
    {
        PortHolder port(info.createPort());
        DWORD start = GetTickCount();
        ASSERT_EQ(SDevicePortRes::SUCCESS, port->open());
        EXPECT_EQ(50u, GetTickCount() - start);

        uint32_t count = 0;
        std::vector<char> buffer(8192);
        start = GetTickCount();
        ASSERT_EQ(SDevicePortRes::SUCCESS, port->write("abc", 3, count, 0));
        EXPECT_EQ(200u, GetTickCount() - start);
        start = GetTickCount();
        ASSERT_EQ(SDevicePortRes::SUCCESS, port->read(buffer.data(), 8192, count, 0));
        EXPECT_EQ(0u, GetTickCount() - start) << "no pause after a large read";
        ASSERT_EQ(SDevicePortRes::SUCCESS, port->read(buffer.data(), 2048, count, 0));
        // start is not reset here. The 2048-byte read adds its 300 ms pause to the 0 of the large
        // read, and the read of 10 adds another 300, giving 600.
        EXPECT_EQ(300u, GetTickCount() - start);
        ASSERT_EQ(SDevicePortRes::SUCCESS, port->read(buffer.data(), 10, count, 0));
        EXPECT_EQ(600u, GetTickCount() - start);

        // A failed write pauses too, and is CORRUPTED.
        recorder.script(1, 1, 1, 1, 0);
        start = GetTickCount();
        EXPECT_EQ(SDevicePortRes::CORRUPTED, port->write("abc", 3, count, 0));
        EXPECT_EQ(200u, GetTickCount() - start);
    }
    // The clock stays installed until the port's scope has closed.
    clock.Uninstall();
}

TEST_F(PortLibraryPort, FailedTransfersAreCorrupted)
{
    SDMDeviceInfo info = RecordedDevice();
    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    // With a count of 0 the library reports success with nothing written, and the device treats
    // that as an I/O error.
    recorder.script(1, 1, 1, 1, 1, 0);
    uint32_t written = 0;
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.write("abc", 3, written, true)) << "success with nothing written";
    EXPECT_TRUE(device.isOpened()) << "broken";
    EXPECT_TRUE(device.close());
    // The script and the record are reset so the next open succeeds and starts with an empty
    // record.
    recorder.script();
    recorder.calls();

    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    // A failing read transfer gives IO_ERROR, and the device closes the port and releases the
    // printer port.
    recorder.script(1, 1, 1, 1, 0);
    char buffer[16];
    uint32_t read = 0;
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.read(buffer, 16, read, true));
    EXPECT_NE(std::string::npos, recorder.calls().find("DeviceClose 4\nPortRelease 33\n")) << "the port was dropped";
}

TEST_F(PortLibraryPort, OnePortAtATime)
{
    SDMDeviceInfo info = RecordedDevice();
    SDevice first, second;
    ASSERT_EQ(SDeviceRes::SUCCESS, first.open(info));
    recorder.calls();
    // While the first device holds the port, a second open is refused as MISUSE before any library
    // call.
    EXPECT_EQ(SDeviceRes::MISUSE, second.open(info));
    EXPECT_EQ("", recorder.calls()) << "the holder is left alone";
    EXPECT_TRUE(first.isOpened());
    EXPECT_TRUE(first.close());
    EXPECT_EQ(SDeviceRes::SUCCESS, second.open(info));
    EXPECT_TRUE(second.close());

    // A port that could not acquire leaves the port free for the next.
    recorder.script(0);
    EXPECT_EQ(SDeviceRes::UNKNOWN, first.open(info));
    recorder.script(1, 0);
    recorder.calls();
    EXPECT_EQ(SDeviceRes::UNKNOWN, first.open(info));
    EXPECT_EQ("PortAcquire 33\nDeviceOpen 4 4 14940 66 LX\nPortRelease 33\n", recorder.calls())
        << "acquired but not opened: released by the failed open";
    recorder.script();
    // The second device can open, so neither failure left the port claimed.
    EXPECT_EQ(SDeviceRes::SUCCESS, second.open(info));

    EXPECT_TRUE(second.close());

    // A release that fails keeps the printer port in use while its port lives.
    PortHolder holder(info.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, holder->open());
    // When the release fails, close returns false and the port still reports itself closed.
    recorder.script(1, 1, 1, 0);
    EXPECT_FALSE(holder->close());
    EXPECT_FALSE(holder->isOpened());
    recorder.script();
    // The port whose release failed still blocks other opens.
    EXPECT_EQ(SDeviceRes::MISUSE, first.open(info));
    // The release also fails while the holder destroys the port, and the destruction still frees
    // the claim.
    recorder.script(1, 1, 1, 0);
    holder.reset();
    recorder.script();
    EXPECT_EQ(SDeviceRes::SUCCESS, first.open(info)) << "the destroyed port no longer blocks it";
}

TEST_F(PortLibraryPort, LibraryThatCannotServe)
{
    SDMDeviceInfo missing = RecordedDevice();
    missing.setDMLibraryPath(L"NoSuchPortLibrary.dll");
    PortHolder none(missing.createPort());
    // A port is created even for a library that does not exist. Only opening fails, and closing
    // the unopened port succeeds.
    ASSERT_TRUE(none);
    EXPECT_EQ(SDevicePortRes::UNKNOWN, none->open());
    EXPECT_TRUE(none->close());

    // A library without the port functions is freed again.
    SDMDeviceInfo wrong = RecordedDevice();
    // This path names a library that loads but lacks the port exports.
    wrong.setDMLibraryPath(L"tessel_platform.dll");
    PortHolder other(wrong.createPort());
    EXPECT_EQ(SDevicePortRes::UNKNOWN, other->open());
    uint32_t count = 0;
    // The port never opened, so a write is MISUSE.
    EXPECT_EQ(SDevicePortRes::MISUSE, other->write("a", 1, count, 0));
}

namespace {

class PortLibraryOnUsb : public FrameworkUsbPrinters {};

}  // namespace

TEST_F(PortLibraryOnUsb, FirmwareImageThroughTheLibrary)
{
    auto printer = Plug("DM0001");
    Plug("DM0002");
    // The default library; the model is matched against the printer's device ID.
    SDMDeviceInfo info(0x3A5C, 0x42, L"Halvern LX", SDMDeviceInfo::SELECT_BY_OS, String(), 0x20);
    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    // With 65536-byte portions, 1 MiB plus 333 bytes is sixteen full portions and a 333-byte tail.
    std::vector<unsigned char> image(1024 * 1024 + 333);
    // The receive limit is raised so the printer takes in the whole image.
    printer->SetReceiveLimit(image.size());
    // Each byte depends on its position and on its 512-byte block, so lost or reordered data would
    // change the comparison.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>((i * 131) ^ (i >> 9));
    uint32_t written = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.write(image.data(), static_cast<uint32_t>(image.size()), written, true));
    EXPECT_EQ(image.size(), written);
    EXPECT_EQ(image, printer->Received()) << "the first printer that matches";

    // The printer queues a four-byte answer for the next read.
    printer->QueueAnswer({'@', 'P', 'J', 'L'});
    char answer[4];
    uint32_t read = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.read(answer, 4, read, true));
    EXPECT_EQ("@PJL", std::string(answer, 4));

    // A printer that stays silent past the time-out breaks the device.
    ASSERT_TRUE(device.setReadCommandTimeout(200));
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.read(answer, 4, read, false));
    EXPECT_TRUE(device.isOpened());
    EXPECT_TRUE(device.close());

    // No plugged printer matches this model, so the open fails.
    SDMDeviceInfo absent(0x3A5C, 0x42, L"Other", SDMDeviceInfo::SELECT_BY_OS, String(), 0x20);
    EXPECT_EQ(SDeviceRes::UNKNOWN, device.open(absent));
    EXPECT_EQ(SDeviceRes::SUCCESS, device.open(info)) << "the failed open gave the port back";
}
