// The steps after a firmware download over the network, against printer-sim
// in a test host of the test's own network, both clocks sped up: every
// verdict comes, and in its bounded time; the restart shows as a fall of
// the printer's up-time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/UpdateCompletion.h"
#include "engine/core/UpdateProbes.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "support/CompletionSteps.h"
#include "tessel/clock.h"
#include "win/clock.h"

using tessel::harness::ChildProcess;
using tessel::harness::StartPrinterSim;
using tessel::harness::TempRegistry;
using tessel::harness::TestHost;

namespace {

// The printer's install phase (10 s) is its window for the acknowledgement:
// 2 s of real time, room for a busy machine between the upload and the
// first read.
constexpr double kScale = 5;
// A verdict that comes from the printer comes long before the job's own time
// limit (20 minutes here), which a wait that misses the verdict runs into.
// The bounds in between leave room for a machine busy with other work, whose
// slowness the sped-up clock multiplies (a failed read's real time-out and
// retry alone are 10 s here): what a wait decides is told by its status, its
// progress and the printer's requests, not by how fast it went.
constexpr double kNetVerdictBound = 600;
const char kOldVersion[] = "LX4200_V1.00.01.05";
const char kNewVersion[] = "LX4200_V1.00.02.00";
const char kModel[] = "LX-4200";
const char kCommand[] = "\x1B%-12345X@PJL DEFAULT SWUPGRADE=ON\r\n\x1B%-12345X";

// Sends the bytes to the host's port and reads until the peer closes.
bool Exchange(const std::string& host, uint16_t port, const std::string& bytes, std::string* answer = nullptr)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    for (size_t sent = 0; ok && sent < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        ok = n > 0;
        sent += ok ? static_cast<size_t>(n) : 0;
    }
    shutdown(s, SHUT_WR);
    char buffer[4096];
    for (ssize_t n; ok && (n = recv(s, buffer, sizeof buffer, 0)) > 0;)
        if (answer)
            answer->append(buffer, static_cast<size_t>(n));
    close(s);
    return ok;
}

class NetCompletion : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        tessel::platform::SetTimeScale(kScale);
    }
    void TearDown() override { tessel::platform::SetTimeScale(1); }

    // A printer that announces 20 s, installs in 10 s and restarts in 5 s;
    // the job points at it.
    void StartPrinter(const std::string& markers, const std::string& fault = "", std::vector<std::string> extra = {})
    {
        host = AddHost();
        ASSERT_NE(host, nullptr);
        std::vector<std::string> args = {"--snmp",
                                         "--bind-any",
                                         "--http-port",
                                         "80",
                                         "--raw-port",
                                         "9100",
                                         "--model",
                                         kModel,
                                         "--old-model",
                                         kModel,
                                         "--firmware",
                                         kOldVersion,
                                         "--new-firmware",
                                         kNewVersion,
                                         "--id-markers",
                                         markers,
                                         "--announce-seconds",
                                         "20",
                                         "--install-seconds",
                                         "10",
                                         "--restart-seconds",
                                         "5",
                                         "--snmp-value",
                                         std::string(UpdateOid::IpAddress) + "=" + host->IPv4()};
        if (!fault.empty())
            args.insert(args.end(), {"--fault", fault});
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<ChildProcess>();
        ASSERT_TRUE(StartPrinterSim(*sim, args, host, {"TESSEL_TIME_SCALE=" + std::to_string(kScale)}));
        job.transportKind = 1;
        job.ConnectionPort = CString(host->IPv4().c_str());
        job.ModelID = CString(kModel);
        job.deviceFWVersion = kOldVersion;
        job.NewFWVersion = kNewVersion;
        job.bdnFlag = markers.find("BDN") != std::string::npos;
        job.Timeout = 20;
    }

    // The upgrade command on the raw port, then the image as an upload of the web page.
    void Deliver()
    {
        ASSERT_TRUE(Exchange(host->IPv4(), 9100, kCommand));
        const std::string boundary = "7d518515260728";
        const std::string body = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"file_download\"; filename=\"fw.bin\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n" +
                                 std::string(3000, '\x5A') + "\r\n--" + boundary + "--\r\n";
        const std::string request = "POST /FileDownload.cgi HTTP/1.1\r\nHost: " + host->IPv4() +
                                    "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                                    "\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\nConnection: close\r\n\r\n" + body;
        std::string answer;
        // The raw port's command reaches the printer a moment after its connection closes.
        for (int attempt = 0; attempt < 500; ++attempt) {
            answer.clear();
            ASSERT_TRUE(Exchange(host->IPv4(), 80, request, &answer));
            if (answer.find(" 200 ") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(answer.find(" 200 "), std::string::npos) << answer;
    }

    // The printer's up-time now, as the job's initialisation keeps it.
    CString UpTime()
    {
        JobSnmpReader snmp(job);
        std::vector<CString> texts;
        EXPECT_TRUE(snmp.GetTexts({UpdateOid::SysUpTime}, &texts));
        return texts.empty() ? CString() : texts[0];
    }

    TempRegistry registry;  // the engine's community: the default "public"
    TestHost* host = nullptr;
    std::unique_ptr<ChildProcess> sim;
    UpgradeJob job;
};

}  // namespace

// A read that fails waits for the library's real time-out (1 s, and as long
// again for its retry); kNetVerdictBound leaves room for those that fall
// into the printer's restart.

TEST_F(NetCompletion, PollingOfThePrintersUpdateState)
{
    StartPrinter("PIC;");
    Deliver();
    double took = ClockSeconds([&] { EXPECT_EQ(AckAndPoll(job, 20), 1); });
    EXPECT_EQ(job.status.load(), kStatusSucceeded);
    EXPECT_EQ(job.mainProgress.load(), 100);
    EXPECT_GT(took, 14.0) << "state 3 comes once the printer is back";
    EXPECT_LT(took, kNetVerdictBound);
}

TEST_F(NetCompletion, PollingEndsOnAFlashError)
{
    StartPrinter("PIC;", "flash-error");
    Deliver();
    double took = ClockSeconds([&] { EXPECT_EQ(AckAndPoll(job, 20), 0); });
    EXPECT_EQ(job.status.load(), kStatusFlashError);
    EXPECT_STREQ(job.Message(), L"Error during flash read/write");
    EXPECT_GT(took, 9.0);
    EXPECT_LT(took, kNetVerdictBound);
}

TEST_F(NetCompletion, AcknowledgementRefusedOrMissing)
{
    // The printer takes an image whose digest is not the one delivered.
    const std::string rom = registry.Folder() + "/other.bin";
    std::ofstream(rom, std::ios::binary) << std::string(3000, 'A');
    StartPrinter("PIC;", "", {"--rom", rom, "--snmp-trace"});
    int accepted = 1, duration = -1;
    // No file yet: answers without acceptance, decided on the 9th.
    double took = ClockSeconds([&] { EXPECT_EQ(WaitForDownloadAck(&accepted, &duration, &job), 0); });
    // The printer printed each request as it came, before its answer.
    int asked = 0;
    for (std::string line; sim->ReadLine(line, 0);)
        asked += line == std::string("snmp get ") + UpdateOid::UpdateStatus ? 1 : 0;
    EXPECT_EQ(asked, 9) << "one request 1 s apart until the 9th answer";
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(duration, 0);
    EXPECT_EQ(job.status.load(), kStatusNotResponding);
    EXPECT_STREQ(job.Message(),
                 L" Device is not responding. Please check the connection of the device and the computer.");
    EXPECT_GE(took, 9.0);
    Deliver();
    EXPECT_EQ(WaitForDownloadAck(&accepted, &duration, &job), 0);
    EXPECT_EQ(job.status.load(), kStatusBadRomFile);
    EXPECT_STREQ(job.Message(), L"The firmware file is not compatible to selected device.");
}

TEST_F(NetCompletion, PollingOfPrintersThatShowTheirVersion)
{
    struct Case {
        const char* fault;
        int status;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"", kStatusSucceeded, L"Firmware update is successfully completed"},
        // Back in recovery mode: not a success.
        {"recovery", kStatusRecoveryMode, L"Device is in Recovery Mode.Firmware Recovery."},
        // Still the version of before: compared with the package's, it is no update.
        {"flash-error", kStatusFailed, L"Firmware update is Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        StartPrinter("PIC;BDN;", c.fault);
        Deliver();
        double took = ClockSeconds([&] { EXPECT_EQ(AckAndPoll(job, 20), c.status == kStatusSucceeded ? 1 : 0); });
        EXPECT_EQ(job.status.load(), c.status);
        EXPECT_STREQ(job.Message(), c.message);
        EXPECT_LT(took, kNetVerdictBound);
        sim->Stop();
    }
}

TEST_F(NetCompletion, RestartSeenByTheFallOfTheUpTime)
{
    StartPrinter("");
    // A printer up for a while (longer than a failed read takes) before the update.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    job.upTimeText = UpTime();
    job.FWUpdateTime = 1;
    Deliver();
    double took = ClockSeconds([&] { EXPECT_EQ(WaitForPrinterRestart(&job), 1); });
    EXPECT_GT(took, 15.0) << "seen once the printer answers again";
    EXPECT_LT(took, kNetVerdictBound);
    EXPECT_LT(job.mainProgress.load(), 90) << "not by the end of the progress";

    // Without a restart the up-time only grows: the wait ends by its progress.
    job.upTimeText = UpTime();
    job.FWUpdateTime = 0;
    EXPECT_EQ(WaitForPrinterRestart(&job), 1);
    EXPECT_GE(job.mainProgress.load(), 95);

    // The version check confirms the update.
    EXPECT_EQ(ValidateFWUpgrade(&job), 1);
    EXPECT_EQ(job.status.load(), kStatusSucceeded);
}

TEST_F(NetCompletion, VersionWaitAndCheck)
{
    StartPrinter("");
    job.FWUpdateTime = 1;
    // Before the update the printer shows the old version: not confirmed.
    EXPECT_EQ(ValidateFWUpgrade(&job), 0);
    EXPECT_EQ(job.status.load(), kStatusFailed);
    EXPECT_STREQ(job.Message(), L"Firmware update for your printer is failed");
    Deliver();
    double took = ClockSeconds([&] { EXPECT_EQ(WaitForRestartOrNewVersion(&job), 1); });
    EXPECT_GT(took, 15.0);
    EXPECT_LT(took, kNetVerdictBound);
    EXPECT_TRUE(job.versionVerdict);
    // Another model at the address decides nothing.
    job.ModelID = L"XP-1000";
    job.versionVerdict = false;
    EXPECT_EQ(ValidateFWUpgrade(&job), 0);
    job.ModelID = CString(kModel);
    EXPECT_EQ(ValidateFWUpgrade(&job), 1);
    EXPECT_EQ(job.mainProgress.load(), 100);
}

TEST_F(NetCompletion, PrinterThatNeverAnswers)
{
    // No address: every read fails at once. Only the time limit ends the
    // version wait, and the job never shows the progress above 99.
    job.transportKind = 1;
    job.FWUpdateTime = 0;
    job.Timeout = 3;
    job.deviceFWVersion = kOldVersion;
    job.NewFWVersion = kNewVersion;
    // No printer to keep pace with: the clock runs as fast as elsewhere.
    tessel::platform::SetTimeScale(20);
    double took = ClockSeconds([&] { EXPECT_EQ(WaitForRestartOrNewVersion(&job), 0); });
    EXPECT_EQ(job.status.load(), kStatusTimeout);
    EXPECT_GT(took, 180.0);
    // The time limit is looked at on every pass: it ends within a pass of it.
    EXPECT_LT(took, 240.0);
    EXPECT_EQ(job.mainProgress.load(), 99);
    EXPECT_EQ(job.subProgress.load(), 99);
}
