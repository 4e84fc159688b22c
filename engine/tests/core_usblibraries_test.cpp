// The maker's power-save and device-port libraries, bound by the engine and
// working on simulated USB printers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/PortLibrary.h"
#include "engine/core/PowerSaveLibrary.h"
#include "engine/util/UsbPrinterPorts.h"
#include "support/FrameworkUsbPrinters.h"
#include "tessel/debug.h"
#include "win/handle.h"

namespace {

// The device ID given to every simulated printer here; its MDL is the LX-4200 model name the
// libraries are asked about.
const char kLibraryDeviceId[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200;DES:Halvern LX-4200;";

class UsbLibraries : public FrameworkUsbPrinters {};

// Whether the printer on the port answers its device ID.
bool Answers(const wchar_t* port)
{
    wchar_t path[kDevicePathChars] = {};
    // A null handle means the port could not be opened, which counts as no answer.
    HANDLE handle = GetUSBControlPortName(L"", port, nullptr, path);
    if (!handle)
        return false;
    CString id;
    // The handle is closed whatever GetDeviceID returned.
    const bool answered = GetDeviceID(handle, &id);
    CloseHandle(handle);
    return answered;
}

}  // namespace

TEST_F(UsbLibraries, PowerSaveWakesASleepingPrinter)
{
    // Printers take ports in plug order, so AWAKE1 is USB001 and ASLEEP2 is USB002, as the calls
    // below expect.
    Plug("AWAKE1", kLibraryDeviceId);
    auto sleeper = Plug("ASLEEP2", kLibraryDeviceId);
    sleeper->Model()->SetPowerSave(true, 3);
    EXPECT_FALSE(Answers(L"USB002")) << "a sleeping printer answers nothing but its power-save requests";

    PowerSaveLibrary library;
    ASSERT_TRUE(library.IsAvailable());
    // An awake printer and a port with no printer both give 0; only the sleeping one gives 1.
    EXPECT_EQ(library.IsSleepingUSB(L"LX-4200", L"USB001"), 0);
    EXPECT_EQ(library.IsSleepingUSB(L"LX-4200", L"usb002"), 1) << "the port goes to the library in upper case";
    EXPECT_EQ(library.IsSleepingUSB(L"LX-4200", L"USB009"), 0) << "no such port";
    // An empty model or an empty port gives 122.
    EXPECT_EQ(library.IsSleepingUSB(L"", L"USB002"), 122);
    EXPECT_EQ(library.WakeIfSleepingUSB(L"LX-4200", L""), 122);

    // An awake printer is not woken.
    EXPECT_EQ(library.WakeIfSleepingUSB(L"LX-4200", L"USB001"), 0);
    // The sleeping one is woken, and the library waits until it is awake.
    EXPECT_EQ(library.WakeIfSleepingUSB(L"LX-4200", L"USB002"), 1);
    // After the wake that returned 1 the model is out of power save and answers its device ID
    // again.
    EXPECT_FALSE(sleeper->Model()->InPowerSave());
    EXPECT_TRUE(Answers(L"USB002"));
    // The wake is a single vendor request, 0x57, and the next call sends none.
    ASSERT_EQ(sleeper->VendorCommands().size(), 1u);
    EXPECT_EQ(sleeper->VendorCommands()[0].request, 0x57);
    EXPECT_EQ(library.WakeIfSleepingUSB(L"LX-4200", L"USB002"), 0);
    EXPECT_EQ(sleeper->VendorCommands().size(), 1u) << "woken only while it reported that it sleeps";

    EXPECT_FALSE(library.IsSleepingNetwork(L"")) << "no address to ask";
}

// With the library not loaded every call returns 0 or false, and the sleeping printer is left
// asleep.
TEST_F(UsbLibraries, WithoutThePowerSaveLibraryEveryQueryAnswersNo)
{
    auto sleeper = Plug("ASLEEP1", kLibraryDeviceId);
    sleeper->Model()->SetPowerSave(true);
    // A folder that does not exist, so the library cannot be loaded.
    PowerSaveLibrary missing(L"/nonexistent-folder/");
    EXPECT_FALSE(missing.IsAvailable());
    EXPECT_EQ(missing.IsSleepingUSB(L"LX-4200", L"USB001"), 0);
    EXPECT_EQ(missing.WakeUpUSB(L"LX-4200", L"USB001"), 0);
    EXPECT_EQ(missing.WakeIfSleepingUSB(L"", L""), 0);
    EXPECT_FALSE(missing.IsSleepingNetwork(L"127.0.0.1"));
    EXPECT_TRUE(sleeper->Model()->InPowerSave());
}

TEST_F(UsbLibraries, PortLibraryOpensAPrinterByItsPortName)
{
    // Captures debug-output traces, which the expectations below compare in full, line endings
    // included.
    tessel::platform::DebugOutputCapture debug;
    // Before the library is loaded every wrapper reports failure.
    EXPECT_EQ(PortRelease(0x80), 0);
    // The release before loading leaves no trace, while the failed acquire below does leave one.
    EXPECT_TRUE(debug.Messages().empty()) << "no trace without the library";
    EXPECT_EQ(DeviceWrite("x", 1), 0);
    EXPECT_EQ(DeviceCheck(L"USB001"), 0);
    EXPECT_EQ(PortAcquire(0x80), 0);
    EXPECT_EQ(debug.Messages().back(), L"RCP: Port Acquire - FAILED\r");

    Plug("FIRST1", kLibraryDeviceId);
    auto printer = Plug("SECOND2", kLibraryDeviceId);
    // The lower-case port name opens the second printer; the reads and writes after it act on that
    // open device.
    ASSERT_NE(OpenPortLibraryDevice(L"usb002"), 0);
    EXPECT_EQ(DeviceCheck(L"USB001"), 1);
    EXPECT_EQ(DeviceCheck(L"USB009"), 0);
    const std::string data = "\x1b%-12345X@PJL ENTER LANGUAGE=FIRMWARE\r\n";
    EXPECT_EQ(DeviceWrite(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    // The printer gets exactly the bytes written, with nothing added.
    EXPECT_EQ(printer->Received(), std::vector<BYTE>(data.begin(), data.end()));
    printer->QueueAnswer({'O', 'K'});
    // Eight zeroed bytes keep the 2-byte answer terminated for EXPECT_STREQ.
    char answer[8] = {};
    EXPECT_EQ(DeviceRead(answer, sizeof answer), 2);
    EXPECT_STREQ(answer, "OK");
    // After the close a write fails and leaves exactly one trace.
    DeviceClose();
    debug.Clear();
    EXPECT_EQ(DeviceWrite(data.data(), 4), 0);
    EXPECT_EQ(debug.Messages(), std::vector<std::wstring>{L"RCP : DeviceWrite - FAILED-VorDeviceWrite\r"});

    // The printer port is the process's one claim.
    debug.Clear();
    // A second acquire fails until a release, and a second release reports FALSE.
    EXPECT_EQ(PortAcquire(0x80), 1);
    EXPECT_EQ(PortAcquire(0x80), 0);
    EXPECT_EQ(PortRelease(0x80), 1);
    EXPECT_EQ(PortRelease(0x80), 0);
    EXPECT_EQ(debug.Messages(),
              (std::vector<std::wstring>{L"RCP: Port Acquire - SUCCESS\r", L"RCP: Port Acquire - FAILED\r",
                                         L"RCP: Port Release - TRUE\n\r", L"RCP: Port Release - FALSE\n\r"}));

    // A port without a printer: three tries, then the library's set-up.
    EXPECT_EQ(OpenPortLibraryDevice(L"USB009"), 0);
    // The write fails: the earlier device was closed, and this open found nothing.
    EXPECT_EQ(DeviceWrite("x", 1), 0);
}
