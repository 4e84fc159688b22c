// The steps after a firmware download over USB, against the printer
// simulator's update on a bus of the test's own, with the clock sped up:
// every verdict comes, and in its bounded time.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/UpdateCompletion.h"
#include "engine/core/UpdateStatusRecord.h"
#include "engine/util/UsbPrinterPorts.h"
#include "sim/model/PrinterUpdate.h"
#include "support/CompletionSteps.h"
#include "support/FrameworkUsbPrinters.h"
#include "tessel/clock.h"
#include "tessel/usbsimdevice.h"
#include "win/clock.h"
#include "win/handle.h"
#include "win/registry.h"

using tessel::sim::PrinterModel;
using tessel::sim::PrinterUpdate;
using tessel::sim::PrinterUsbFace;
using tessel::sim::UpdateSettings;
using Fault = tessel::sim::UpdateSettings::Fault;

namespace {

constexpr double kUsbRunScale = 50;
// A verdict that comes from the printer comes long before the job's own time
// limit (20 minutes here), which a wait that misses the verdict runs into.
// The bounds in between leave room for a machine busy with other work, whose
// slowness the sped-up clock multiplies (50 ms of real time are 2.5 s here):
// what a wait decides is told by its status, its progress and the printer's
// requests, not by how fast it went.
constexpr double kUsbVerdictBound = 300;
const char kUsbOldVersion[] = "LX4200_V1.00.01.05";
const char kUsbNewVersion[] = "LX4200_V1.00.02.00";
const char kUsbUpgradeCommand[] = "\x1B%-12345X@PJL DEFAULT SWUPGRADE=ON\r\n\x1B%-12345X";
const std::string kImage(3000, '\x5A');

// The printer's USB face, counting the update-state requests (vendor request
// 0x33) as they come.
class CountingPrinter : public PrinterUsbFace {
public:
    using PrinterUsbFace::PrinterUsbFace;
    std::atomic<int> stateRequests{0};

protected:
    void HandleControl(const std::shared_ptr<tessel::platform::usb::Transfer>& transfer) override
    {
        const auto& setup = transfer->Setup();
        if ((setup.requestType & 0xE0) == 0xC0 && setup.request == 0x33)
            ++stateRequests;
        PrinterUsbFace::HandleControl(transfer);
    }
};

class UsbCompletion : public FrameworkUsbPrinters {
protected:
    void SetUp() override
    {
        FrameworkUsbPrinters::SetUp();
        tessel::platform::SetTimeScale(kUsbRunScale);
    }

    void TearDown() override
    {
        Unplug();
        tessel::platform::SetTimeScale(1);
        FrameworkUsbPrinters::TearDown();
    }

    // A printer that takes updates on port 1, its clock running; the job points at it.
    // It announces 20 s, installs in 10 s and restarts in 5 s.
    void PlugPrinter(const std::string& markers, Fault fault = Fault::None, unsigned announced = 20,
                     const std::string& digest = "")
    {
        UpdateSettings settings;
        settings.fault = fault;
        settings.announcedSeconds = announced;
        settings.imageSha256 = digest;
        PrinterModel::Identity identity;
        identity.serialNumber = "UPD0001";
        identity.firmwareVersion = kUsbOldVersion;
        identity.deviceIdMarkers = markers;
        model = std::make_shared<PrinterModel>(identity);
        settings.imageSize = kImage.size();
        settings.newVersion = kUsbNewVersion;
        update = model->EnableUpdates(settings);
        counting = std::make_shared<CountingPrinter>(model);
        face = counting;
        node = bus->Plug(Hub(), 1, face);
        update->OnPresence([this](bool present) { SetPresent(present); });
        stop = false;
        ticker = std::thread([this] {
            while (!stop) {
                update->Tick();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        wchar_t path[kDevicePathChars] = {};
        HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
        ASSERT_NE(port, nullptr);
        CloseHandle(port);
        job.transportKind = 0;
        job.usbDevicePath = path;
        job.deviceIdText = model->DeviceId().c_str();
        job.deviceFWVersion = kUsbOldVersion;
        job.NewFWVersion = kUsbNewVersion;
        job.bdnFlag = markers.find("BDN") != std::string::npos;
        job.Timeout = 20;
    }

    void Unplug()
    {
        stop = true;
        if (ticker.joinable())
            ticker.join();
        SetPresent(false);
    }

    void SetPresent(bool present)
    {
        std::lock_guard<std::mutex> guard(nodeLock);
        if (!present && node) {
            bus->Unplug(node);
            node = 0;
        } else if (present && !node && face) {
            node = bus->Plug(Hub(), 1, face);
        }
    }

    // The upgrade command and the image, as the USB transfer sends them.
    void Deliver()
    {
        const std::string bytes = kUsbUpgradeCommand + kImage;
        auto transfer = tessel::platform::usb::Transfer::BulkOut(0x01, std::vector<BYTE>(bytes.begin(), bytes.end()));
        face->Submit(transfer);
        ASSERT_EQ(update->Phase(), tessel::sim::UpdatePhase::Installing);
    }

    std::shared_ptr<PrinterModel> model;
    std::shared_ptr<PrinterUpdate> update;
    std::shared_ptr<PrinterUsbFace> face;
    std::shared_ptr<CountingPrinter> counting;  // the same face
    std::mutex nodeLock;
    tessel::platform::usb::NodeId node = 0;
    std::atomic<bool> stop{true};
    std::thread ticker;
    UpgradeJob job;
};

}  // namespace

TEST_F(UsbCompletion, AcknowledgementGivesThePrintersDuration)
{
    PlugPrinter("PIC;", Fault::None, 900);
    Deliver();
    int accepted = 0, duration = -1;
    EXPECT_EQ(WaitForDownloadAck(&accepted, &duration, &job), 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(duration, 900);
    EXPECT_EQ(job.status.load(), kStatusUnderWay);
    EXPECT_STREQ(job.Message(), L"Download completed...Updating in printer.");
}

TEST_F(UsbCompletion, AcknowledgementRefusedOrMissing)
{
    // An image whose digest is not the printer's: refused, decided after all 200 attempts.
    PlugPrinter("PIC;", Fault::None, 20, std::string(32, '\0'));
    const std::string bytes = kUsbUpgradeCommand + kImage;
    face->Submit(tessel::platform::usb::Transfer::BulkOut(0x01, std::vector<BYTE>(bytes.begin(), bytes.end())));
    ASSERT_EQ(update->Phase(), tessel::sim::UpdatePhase::Refused);
    int accepted = 1, duration = -1;
    double took = ClockSeconds([&] { EXPECT_EQ(WaitForDownloadAck(&accepted, &duration, &job), 0); });
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(duration, 0);
    EXPECT_EQ(job.status.load(), kStatusBadRomFile);
    EXPECT_STREQ(job.Message(), L"The firmware file is not compatible to selected device.");
    // 200 attempts 100 ms apart: each asked the printer once.
    EXPECT_GE(took, 20.0);
    EXPECT_EQ(counting->stateRequests.load(), 200);
    // A printer that is not there: the 200 pauses, and no wait for an answer
    // that cannot come (a second each would be 200 s).
    Unplug();
    took = ClockSeconds([&] { EXPECT_EQ(WaitForDownloadAck(&accepted, &duration, &job), 0); });
    EXPECT_EQ(job.status.load(), kStatusNotResponding);
    EXPECT_STREQ(job.Message(),
                 L" Device is not responding. Please check the connection of the device and the computer.");
    EXPECT_GE(took, 20.0);
    EXPECT_LT(took, 150.0);
}

TEST_F(UsbCompletion, PollingReachesEachVerdictOfTheUpdateState)
{
    // Announced 20 s; installing takes 10 s, the restart 5 s.
    struct Case {
        Fault fault;
        int status;
        int ok;
        double atLeast;  // scaled seconds of the poll
    };
    const Case cases[] = {
        {Fault::None, kStatusSucceeded, 1, 14},  // state 3 once the printer is back
        {Fault::FlashError, kStatusFlashError, 0, 9},
        {Fault::Recovery, kStatusRecoveryMode, 0, 14},
        // Never back: the timed phase runs out, then 50 requests of the after-phase.
        {Fault::EndlessRestart, kStatusNotResponding, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        PlugPrinter("PIC;", c.fault);
        Deliver();
        int accepted = 0, duration = 0;
        ASSERT_EQ(WaitForDownloadAck(&accepted, &duration, &job), 1);
        int ok = 1;
        const double took = ClockSeconds([&] { PollFWUpdateStatus(&ok, &duration, &job); });
        EXPECT_EQ(job.status.load(), c.status);
        EXPECT_EQ(ok, c.ok);
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, kUsbVerdictBound);
        if (c.ok) {
            EXPECT_EQ(job.mainProgress.load(), 100);
            EXPECT_STREQ(job.Message(), L"Firmware update is successfully completed");
        } else {
            EXPECT_LT(job.mainProgress.load(), 100);
        }
        Unplug();
    }
}

TEST_F(UsbCompletion, PollingStopsAtTheJobsTimeLimit)
{
    // The printer announces an hour and never comes back; the job allows one minute.
    PlugPrinter("PIC;", Fault::EndlessRestart, 3600);
    job.Timeout = 1;
    Deliver();
    int ok = 1;
    double took = ClockSeconds([&] { ok = AckAndPoll(job, 3600); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(job.status.load(), kStatusTimeout);
    EXPECT_STREQ(job.Message(), L"Update process cancelled for unknown reason. Timeout expired.");
    EXPECT_GT(took, 60.0);
    EXPECT_LT(took, 120.0) << "stops at the job's minute, long before the printer's hour";
    EXPECT_LT(job.mainProgress.load(), 100);
}

TEST_F(UsbCompletion, PollingOfPrintersThatShowTheirVersion)
{
    struct Case {
        Fault fault;
        int status;
        const wchar_t* message;
    };
    const Case cases[] = {
        // The new version shows once the printer is back, within the timed phase.
        {Fault::None, kStatusSucceeded, L"Firmware update is successfully completed"},
        {Fault::WrongVersion, kStatusFailed, L" FWupgarde failed"},
        {Fault::Recovery, kStatusRecoveryMode, L"Device is in Recovery Mode.Firmware Recovery."},
        // Gone for good: the after-phase gives up after 50 attempts that find no device.
        {Fault::EndlessRestart, kStatusNotResponding,
         L" Device is not responding. Please check the connection of the device and the computer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        PlugPrinter("PIC;BDN;", c.fault);
        Deliver();
        int ok = 1;
        const double took = ClockSeconds([&] { ok = AckAndPoll(job, 20); });
        EXPECT_EQ(job.status.load(), c.status);
        EXPECT_STREQ(job.Message(), c.message);
        EXPECT_EQ(ok, c.status == kStatusSucceeded ? 1 : 0);
        EXPECT_LT(took, kUsbVerdictBound);
        Unplug();
    }
}

TEST_F(UsbCompletion, VersionPollingOfAPrinterThatAnswersWithoutAVersion)
{
    // Its device ID offers no version request: every answer lacks the
    // version, and the after-phase counts them until it gives up.
    PlugPrinter("PIC;BDN;");
    model->SetDeviceId("MFG:Halvern;CMD:PJL;MDL:LX-4200;CLS:PRINTER;PIC;BDN;");
    Deliver();
    int ok = 1;
    const double took = ClockSeconds([&] { ok = AckAndPoll(job, 20); });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(job.status.load(), kStatusNotResponding);
    EXPECT_GT(took, 65.0) << "the timed phase, 2 s, then 50 attempts 1 s apart";
    EXPECT_LT(took, kUsbVerdictBound);
}

// A printer whose update state says "installing" once, then, after a request
// that takes it past the job's time limit, "done".
class LateSuccessPrinter : public PrinterUsbFace {
public:
    using PrinterUsbFace::PrinterUsbFace;
    DWORD lateBy = 0;  // ms the second request takes

protected:
    void HandleControl(const std::shared_ptr<tessel::platform::usb::Transfer>& transfer) override
    {
        const auto& setup = transfer->Setup();
        if ((setup.requestType & 0xE0) != 0xC0 || setup.request != 0x33) {
            PrinterUsbFace::HandleControl(transfer);
            return;
        }
        const int request = ++m_requests;
        if (request == 2)
            Sleep(lateBy);
        const BYTE state = request == 1 ? 1 : 3;
        transfer->Complete(ERROR_SUCCESS, {0, 0, 0, state, 0, 0, 0, 60});
    }

private:
    std::atomic<int> m_requests{0};
};

// The after-phase judges the printer's answer before the time limit: a
// success that comes in the attempt where the limit passes is a success.
TEST_F(UsbCompletion, SuccessAsTheTimeLimitPassesIsASuccess)
{
    PrinterModel::Identity identity;
    identity.serialNumber = "LATE001";
    model = std::make_shared<PrinterModel>(identity);
    auto late = std::make_shared<LateSuccessPrinter>(model);
    late->lateBy = 61000;
    node = bus->Plug(Hub(), 1, late);
    wchar_t path[kDevicePathChars] = {};
    HANDLE port = GetUSBControlPortName(L"", L"USB001", nullptr, path);
    ASSERT_NE(port, nullptr);
    CloseHandle(port);
    job.transportKind = 0;
    job.usbDevicePath = path;
    job.ConnectionPort = L"USB001";
    job.Timeout = 1;
    EnsureUpdateStatusEntry(&job);
    // A one-second timed phase sees "installing"; the after-phase's first
    // request answers "done" once the minute has passed.
    int ok = 0, duration = 1;
    PollFWUpdateStatus(&ok, &duration, &job);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(job.status.load(), kStatusSucceeded);
    wchar_t value[16] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Halvern\\HalvernPatchRelay\\FW\\USB001", L"UpdateStatus", RRF_RT_REG_SZ,
                 nullptr, value, &size);
    EXPECT_EQ(std::wstring(value), L"Done");
}

TEST_F(UsbCompletion, RestartWaitSeesThePrinterGoAndComeBack)
{
    PlugPrinter("");
    job.FWUpdateTime = 1;  // passes of 750 ms
    Deliver();
    double took = ClockSeconds([&] { EXPECT_EQ(WaitForPrinterRestart(&job), 1); });
    // Gone at 10 s: seen on the first pass after it, long before the progress ends (about 139 passes).
    EXPECT_GT(took, 10.0);
    EXPECT_LT(took, kUsbVerdictBound);
    EXPECT_LT(job.mainProgress.load(), 40);

    // The version wait: done once the printer shows the new version.
    Unplug();
    PlugPrinter("");
    job.FWUpdateTime = 1;
    Deliver();
    took = ClockSeconds([&] { EXPECT_EQ(WaitForRestartOrNewVersion(&job), 1); });
    EXPECT_GT(took, 15.0);
    EXPECT_LT(took, kUsbVerdictBound);
    EXPECT_TRUE(job.versionVerdict);

    // No time at all: over at the first check.
    job.Timeout = 0;
    EXPECT_EQ(WaitForPrinterRestart(&job), 0);
    EXPECT_EQ(job.status.load(), kStatusTimeout);
}

TEST_F(UsbCompletion, RestartWaitOfAPrinterThatNeverReturns)
{
    PlugPrinter("", Fault::EndlessRestart);
    job.FWUpdateTime = 0;
    Deliver();
    Unplug();
    // Over USB the version wait ends by its progress: past 90 percent on pass 92.
    EXPECT_EQ(WaitForRestartOrNewVersion(&job), 1);
    EXPECT_NEAR(job.mainProgress.load(), 91.56, 0.01);
    job.Timeout = 3;
    job.FWUpdateTime = 1;
    EXPECT_EQ(WaitForPrinterRestart(&job), 1) << "ends by its progress, about pass 139";
    EXPECT_GE(job.mainProgress.load(), 95);
    EXPECT_LE(job.mainProgress.load(), 99);
}

TEST_F(UsbCompletion, VersionCheckAfterTheUpdate)
{
    PlugPrinter("");
    job.ConnectionPort = L"USB001";
    EnsureUpdateStatusEntry(&job);
    auto updateStatus = [] {
        wchar_t value[16] = {};
        DWORD size = sizeof value - sizeof(wchar_t);
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Halvern\\HalvernPatchRelay\\FW\\USB001", L"UpdateStatus",
                     RRF_RT_REG_SZ, nullptr, value, &size);
        return std::wstring(value);
    };
    EXPECT_TRUE(IsDeviceResponding(&job));
    // The printer still has the old version.
    EXPECT_FALSE(CheckFWVersionUpdatedAfterUpgrade(L"", &job));
    EXPECT_EQ(ValidateFWUpgrade(&job), 0);
    EXPECT_EQ(job.status.load(), kStatusFailed);
    EXPECT_STREQ(job.Message(), L"Firmware update for your printer is failed");
    EXPECT_EQ(updateStatus(), L"");
    // The package's version (or a newer one) confirms it.
    EXPECT_TRUE(CheckFWVersionUpdatedAfterUpgrade(kUsbNewVersion, &job)) << "the same version counts";
    EXPECT_TRUE(CheckFWVersionUpdatedAfterUpgrade(L"LX4200_V1.00.03.00", &job));
    EXPECT_FALSE(CheckFWVersionUpdatedAfterUpgrade(L"LX4200_V1.00.01.99", &job));
    model->SetFirmwareVersion(kUsbNewVersion);
    job.mainProgress = 40;
    EXPECT_EQ(ValidateFWUpgrade(&job), 1);
    EXPECT_EQ(job.status.load(), kStatusSucceeded);
    EXPECT_EQ(job.mainProgress.load(), 100);
    EXPECT_STREQ(job.Message(), L"Firmware update is successfully completed");
    EXPECT_EQ(updateStatus(), L"Done");
    // Without a version from initialisation nothing is compared: the verdict stays.
    job.deviceFWVersion = L"";
    job.versionVerdict = false;
    EXPECT_FALSE(CheckFWVersionUpdatedAfterUpgrade(kUsbNewVersion, &job));
}

TEST_F(UsbCompletion, VersionCheckOfAPrinterThatIsGone)
{
    PlugPrinter("");
    Unplug();
    job.mainProgress = 20;
    job.subProgress = 95;
    double took = ClockSeconds([&] { EXPECT_EQ(ValidateFWUpgrade(&job), 0); });
    EXPECT_FALSE(IsDeviceResponding(&job));
    EXPECT_EQ(job.status.load(), kStatusFailed);
    // 60 attempts 3 s apart, each adding to the progress up to 99 (the
    // progress counts them); 5 s apart they would take 300 s.
    EXPECT_GE(took, 180.0);
    EXPECT_LT(took, 290.0);
    EXPECT_EQ(job.mainProgress.load(), 80);
    EXPECT_EQ(job.subProgress.load(), 99);
}
