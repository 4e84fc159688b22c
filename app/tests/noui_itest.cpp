// Whole-process runs of "TesselApp <target> /noui" from a copy of the package
// of the test's own, against printer-sim in a test host or on its USB socket,
// with the time scale set; the exit code is the outcome. With no screen,
// the second of two runs and the wizard end at once with a line.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TricklingWebServer.h"
#include "support/CStringPrinter.h"
#include "support/ProbeResponder.h"
#include "support/SanitizerReport.h"
#include "tessel/registry.h"
#include "testing/temp_folder.h"
#include "win/registry.h"

namespace fs = std::filesystem;
using tessel::harness::ChildProcess;
using tessel::harness::NetnsTest;
using tessel::harness::TestHost;
using tessel::harness::TricklingWebServer;

namespace {

const char kRom[] = "HLX4200_V1.00.01.21.rom";
const char kPackageVersion[] = "HLX4200_V1.00.01.21";
const char kOlderVersion[] = "HLX4200_V1.00.01.10";
// The default administrator password of the no-UI network run, and its Base64.
const char kAdminPassword[] = "kdm47213";
const char kAdminPasswordBase64[] = "a2RtNDcyMTM=";
// A run with no screen: nobody sees a window, and a message box is a line
// on stderr, its caption before its text.
const char kNoScreen[] = "TESSEL_PRESENTER= DISPLAY=";
const char kAlreadyRunningLine[] =
    "Halvern Printer Firmware Update: Halvern Printer Firmware Update is already running in the system.";

struct AppRun {
    int exitCode = -1;
    std::string output;  // the standard error and debugger output of TesselApp
};

class NoUiRun : public NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        package_ = folder_.Native() + "/package";
        work_ = folder_.Native() + "/work";
        fs::create_directories(work_);
        fs::create_directories(package_);
        fs::create_directories(folder_.Native() + "/runtime");
        // The program is copied, so that its own folder is this copy; the rest are links.
        for (const auto& entry : fs::directory_iterator(TESSEL_PACKAGE)) {
            const std::string name = entry.path().filename().string();
            if (name == "TesselApp")
                fs::copy_file(entry.path(), package_ + "/" + name, fs::copy_options::none);
            else if (name != "TesselInput.xml")
                fs::create_symlink(entry.path(), package_ + "/" + name);
        }
        // The template is looked for in the current folder.
        fs::copy_file(package_ + "/Tesselconfig.xml", work_ + "/Tesselconfig.xml");
        setenv("XDG_RUNTIME_DIR", (folder_.Native() + "/runtime").c_str(), 1);
        setenv("TESSEL_REGISTRY", (folder_.Native() + "/registry.db").c_str(), 1);
        setenv("TESSEL_TIME_SCALE", "50", 1);
        setenv("TESSEL_DEBUG_OUTPUT", "1", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("TESSEL_USB_SIM");  // a USB test's printer has gone with its folder
    }

    void Remove(const std::string& name) { fs::remove(package_ + "/" + name); }
    void SetIni(const std::string& text) { Replace("TesselApp.ini", text); }
    void Replace(const std::string& name, const std::string& text)
    {
        Remove(name);
        folder_.Write("package/" + name, text);
    }

    // TesselApp with these arguments, from the work folder; at most timeoutMs.
    // environment: what env(1) takes before the program for this run
    // ("NAME='value'", "-u NAME").
    AppRun RunTesselApp(const std::string& arguments, int timeoutMs = 120000, const std::string& environment = "")
    {
        AppRun run;
        run.exitCode = tessel::harness::RunToEnd(
            {"/bin/sh", "-c",
             "cd '" + work_ + "' && exec env " + environment + " '" + package_ + "/TesselApp' " + arguments + " 2>&1"},
            -1, timeoutMs, &run.output);
        return run;
    }

    // printer-sim in a new test host with an update that takes its image;
    // the host's address.
    std::string StartPrinter(ChildProcess& printer, const std::string& version,
                             const std::vector<std::string>& options = {})
    {
        TestHost* host = AddHost();
        if (!host)
            return std::string();
        // A printer that has been on for an hour: its restart shows as a fall of its up-time.
        std::vector<std::string> argv = {"--snmp",
                                         "--probe",
                                         "--bind-any",
                                         "--http-port",
                                         "80",
                                         "--raw-port",
                                         "9100",
                                         "--firmware",
                                         version,
                                         "--rom",
                                         package_ + "/" + kRom,
                                         "--new-firmware",
                                         kPackageVersion,
                                         "--install-seconds",
                                         "1",
                                         "--restart-seconds",
                                         "1",
                                         "--up-seconds",
                                         "3600"};
        argv.insert(argv.end(), options.begin(), options.end());
        if (!tessel::harness::StartPrinterSim(printer, argv, host))
            return std::string();
        return host->IPv4();
    }

    // The engine input file is written to a folder of the run's own, never
    // beside the program, and goes with its folder once the engine has read it.
    void ExpectNoInputFileLeft(const std::string& temp)
    {
        EXPECT_FALSE(fs::exists(package_ + "/TesselInput.xml"));
        EXPECT_FALSE(fs::exists(work_ + "/TesselInput.xml"));
        for (const auto& entry : fs::directory_iterator(temp))
            ADD_FAILURE() << "left in the temporary folder: " << entry.path();
    }

    // The printer's lines so far.
    static std::vector<std::string> Lines(ChildProcess& printer)
    {
        std::vector<std::string> lines;
        std::string line;
        while (printer.ReadLine(line, 500))
            lines.push_back(line);
        return lines;
    }

    // The printer's "event" lines so far.
    static std::vector<std::string> Events(ChildProcess& printer)
    {
        std::vector<std::string> events = Lines(printer);
        events.erase(std::remove_if(events.begin(), events.end(),
                                    [](const std::string& line) { return line.rfind("event ", 0) != 0; }),
                     events.end());
        return events;
    }

    // How many lines of the output are the line.
    static long LinesEqualTo(const std::string& output, const std::string& line)
    {
        std::istringstream lines(output);
        long count = 0;
        for (std::string at; std::getline(lines, at);)
            count += at == line;
        return count;
    }

    TempFolder folder_;
    std::string package_, work_;
};

}  // namespace

TEST_F(NoUiRun, NetworkPrinterIsUpdated)
{
    ChildProcess printer;
    // The printer's pages take only the no-UI run's administrator login,
    // which reaches the engine through the run's input file.
    const std::string address =
        StartPrinter(printer, kOlderVersion, {"--web-user", "admin", "--web-password", kAdminPassword});
    ASSERT_FALSE(address.empty());
    const std::string temp = folder_.Native() + "/tmp";
    fs::create_directories(temp);
    const AppRun run = RunTesselApp(address + " /noui", 120000, "TMPDIR='" + temp + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Assigning FW_APP_SUCCESS as return code"), std::string::npos);
    ExpectNoInputFileLeft(temp);

    // The administrator login is never traced.
    EXPECT_EQ(run.output.find(kAdminPassword), std::string::npos);
    EXPECT_EQ(run.output.find(kAdminPasswordBase64), std::string::npos);

    // The language of the run is kept for the user.
    tessel::platform::SetRegistryDatabase((folder_.Native() + "/registry.db").c_str());
    wchar_t code[16] = {};
    DWORD size = sizeof code;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Halvern\\TESSELAPP", L"LANGID", RRF_RT_REG_SZ, nullptr, code,
                           &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(code), L"EN");
    tessel::platform::SetRegistryDatabase(nullptr);
}

TEST_F(NoUiRun, SameVersionIsSkipped)
{
    ChildProcess printer;
    const std::string address = StartPrinter(printer, kPackageVersion);
    ASSERT_FALSE(address.empty());
    // Without a language file the texts are the callers' defaults; the run goes on.
    Remove("TesselApp_STR_EN.DAT");
    const AppRun run = RunTesselApp(address + " /noui");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Assigning FW_APP_SKIP as return code"), std::string::npos);
}

TEST_F(NoUiRun, FailuresEndWithTwo)
{
    ChildProcess printer;
    const std::string address = StartPrinter(printer, kOlderVersion, {"--fault", "flash-error"});
    ASSERT_FALSE(address.empty());
    AppRun run = RunTesselApp(address + " /noui");
    EXPECT_EQ(run.exitCode, 2) << "flash error: " << run.output;

    // No printer of the package's model at the address.
    SetIni("[TesselApp]\nModelID=LX-9000\nFW_VERSION=HLX4200_V1.00.01.21\nFW_FilePath=HLX4200_V1.00.01.21.rom\n");
    run = RunTesselApp(address + " /noui");
    EXPECT_EQ(run.exitCode, 2) << "other model: " << run.output;
    EXPECT_NE(run.output.find("Device is not connected, returning FW_APP_FAIL after 5 retries"), std::string::npos);
}

// The engine never hears of the printer when its input file cannot be
// written: the poll's missed answers end the run as a failure.
TEST_F(NoUiRun, MissedAnswersAreAFailure)
{
    ChildProcess printer;
    const std::string address = StartPrinter(printer, kOlderVersion);
    ASSERT_FALSE(address.empty());
    fs::remove(work_ + "/Tesselconfig.xml");
    const AppRun run = RunTesselApp(address + " /noui");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("create Tessel config file = FAIL"), std::string::npos);
}

// A printer that never comes back from its restart, and an engine that would
// wait an hour for it: the run ends after the wizard's 20 minutes.
TEST_F(NoUiRun, NoOutcomeWithinTwentyMinutesIsAFailure)
{
    setenv("TESSEL_TIME_SCALE", "200", 1);
    ChildProcess printer;
    const std::string address = StartPrinter(printer, kOlderVersion, {"--fault", "endless-restart"});
    ASSERT_FALSE(address.empty());
    SetIni("[TesselApp]\nModelID=LX-4200\nFW_VERSION=HLX4200_V1.00.01.21\nFW_FilePath=HLX4200_V1.00.01.21.rom\n"
           "Timeout=60\n");
    const AppRun run = RunTesselApp(address + " /noui");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("no outcome within 20 minutes"), std::string::npos);
}

TEST_F(NoUiRun, WithoutTheEngineNothingIsUpdated)
{
    ChildProcess printer;
    const std::string address = StartPrinter(printer, kOlderVersion);
    ASSERT_FALSE(address.empty());
    Remove("libTesselDLL.so");
    const AppRun run = RunTesselApp(address + " /noui");
    EXPECT_EQ(run.exitCode, 2) << run.output;
}

TEST_F(NoUiRun, UsbPrinterIsUpdated)
{
    const std::string socketPath = folder_.Native() + "/usb.sock";
    ChildProcess printer;
    // The restart takes long enough for the engine's restart wait to see the printer gone.
    ASSERT_TRUE(tessel::harness::StartPrinterSim(
        printer, {"--usb-socket", socketPath, "--firmware", kOlderVersion, "--rom", package_ + "/" + kRom,
                  "--new-firmware", kPackageVersion, "--install-seconds", "1", "--restart-seconds", "30"}));
    setenv("TESSEL_USB_SIM", socketPath.c_str(), 1);
    const std::string temp = folder_.Native() + "/tmp";
    fs::create_directories(temp);
    const AppRun run = RunTesselApp("USB001 /NOUI", 120000, "TMPDIR='" + temp + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ExpectNoInputFileLeft(temp);
}

// Two users run the package from its one folder at once, each with a
// runtime folder and a registry of its own, against two printers: each run
// hands the engine an input file of its own, so each updates its own printer.
TEST_F(NoUiRun, TwoRunsFromOnePackageUpdateTheirOwnPrinters)
{
    ChildProcess printers[2];
    std::string addresses[2];
    for (int i = 0; i < 2; ++i) {
        addresses[i] = StartPrinter(printers[i], kOlderVersion);
        ASSERT_FALSE(addresses[i].empty());
    }
    const std::string temp = folder_.Native() + "/tmp";
    fs::create_directories(temp);
    AppRun runs[2];
    auto run = [&](int i) {
        const std::string user = folder_.Native() + "/user" + std::to_string(i);
        fs::create_directories(user + "/runtime");
        runs[i] = RunTesselApp(addresses[i] + " /noui", 120000,
                               "XDG_RUNTIME_DIR='" + user + "/runtime' TESSEL_REGISTRY='" + user +
                                   "/registry.db' TMPDIR='" + temp + "'");
    };
    std::thread second(run, 1);
    run(0);
    second.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(runs[i].exitCode, 0) << "run " << i << ": " << runs[i].output;
        const std::vector<std::string> events = Events(printers[i]);
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const std::string& event) { return event.rfind("event 1 image verified", 0) == 0; }),
                  1)
            << "printer " << i;
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string("event 1 back ") + kPackageVersion), 1)
            << "printer " << i;
    }
    ExpectNoInputFileLeft(temp);
}

// A second device streams short datagrams at the probe port while the run
// looks for a printer that is not of the package's model: each of the
// detection's searches ends at its end (five receive time-outs), and the run
// ends with 2 in time.
TEST_F(NoUiRun, AStreamAtTheProbePortDoesNotHoldTheDetection)
{
    ChildProcess printer;
    const std::string address = StartPrinter(printer, kOlderVersion);
    ASSERT_FALSE(address.empty());
    TestHost* host = AddHost();
    ASSERT_NE(host, nullptr);
    ChildProcess streamer;
    ASSERT_TRUE(streamer.Start({"/proc/self/exe"}, {std::string("TESSEL_TEST_CHILD=") + kProbeStreamerMode},
                               host->NamespaceFd()));
    ASSERT_EQ(streamer.Hear(), "ready");
    SetIni("[TesselApp]\nModelID=LX-9000\nFW_VERSION=HLX4200_V1.00.01.21\nFW_FilePath=HLX4200_V1.00.01.21.rom\n");
    // The stream's datagrams 2 ms apart, well within a receive time-out of
    // 100 ms at scale 10. Five searches of at most five seconds with a second
    // between them: about 3 s; the stream lasts a minute.
    setenv("TESSEL_TIME_SCALE", "10", 1);
    const auto start = std::chrono::steady_clock::now();
    const AppRun run = RunTesselApp(address + " /noui", 30000);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(run.output.find("Device is not connected, returning FW_APP_FAIL after 5 retries"), std::string::npos);
}

// A printer whose page, or whose answer to the upload, has a head that never
// ends: the run ends with 2 at the wizard's 20 minutes (12 s at this scale),
// and the process ends with it, its engine's worker stopped. The engine's
// wait for its stopped worker at the end (30 s on the system's clock) is
// 300 ms at this scale: room for a sanitized process on a busy machine.
TEST_F(NoUiRun, EndlessAnswerHeadEndsWithTwo)
{
    setenv("TESSEL_TIME_SCALE", "100", 1);
    for (const auto trickle : {TricklingWebServer::Trickle::Get, TricklingWebServer::Trickle::Post}) {
        SCOPED_TRACE(trickle == TricklingWebServer::Trickle::Get ? "page" : "upload");
        ChildProcess printer;
        // The printer's own pages go elsewhere: port 80 is the trickling server's.
        const std::string address = StartPrinter(printer, kOlderVersion, {"--http-port", "8080"});
        ASSERT_FALSE(address.empty());
        TricklingWebServer web(trickle);
        std::string why;
        ASSERT_TRUE(web.Start(network.Hosts().back().get(), 80, &why)) << why;
        const auto start = std::chrono::steady_clock::now();
        const AppRun run = RunTesselApp(address + " /noui", 60000);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_LT(took, std::chrono::seconds(40));
        EXPECT_EQ(web.Trickled(), 1);
    }
}

// A USB printer that stops answering in the middle of the image (printer-sim
// stopped 0.3 s after the upgrade command): the write's time-out ends the
// transfer, and the run ends with 2 long before the wizard's time limit.
TEST_F(NoUiRun, UsbPrinterFrozenMidImageEndsWithTwo)
{
    setenv("TESSEL_TIME_SCALE", "200", 1);
    // An image that is still on its way 0.3 s after the command (64 MB take
    // about a second here).
    Remove(kRom);
    {
        std::ofstream rom(package_ + "/" + kRom, std::ios::binary);
        const std::string block(1 << 20, '\x5A');
        for (int i = 0; i < 64; ++i)
            rom << block;
    }
    const std::string socketPath = folder_.Native() + "/usb.sock";
    ChildProcess printer;
    ASSERT_TRUE(
        tessel::harness::StartPrinterSim(printer, {"--usb-socket", socketPath, "--firmware", kOlderVersion, "--rom",
                                                   package_ + "/" + kRom, "--new-firmware", kPackageVersion}));
    setenv("TESSEL_USB_SIM", socketPath.c_str(), 1);
    ChildProcess app;
    ASSERT_TRUE(
        app.Start({"/bin/sh", "-c", "cd '" + work_ + "' && exec '" + package_ + "/TesselApp' USB001 /noui 2>&1"}));
    ASSERT_TRUE(printer.WaitForLine("event 1 upgrade command", 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(printer.Pid(), SIGSTOP), 0);
    const auto frozen = std::chrono::steady_clock::now();
    // The output is read as it comes, so that TesselApp never waits for the pipe.
    std::string output, line;
    while (std::chrono::steady_clock::now() - frozen < std::chrono::seconds(30)) {
        if (app.ReadLine(line, 100))
            output += line + "\n";
        else if (!app.Running())
            break;
    }
    const auto took = std::chrono::steady_clock::now() - frozen;
    const int exitCode = app.Wait(1000);
    kill(printer.Pid(), SIGCONT);
    while (app.ReadLine(line, 100))
        output += line + "\n";
    EXPECT_EQ(exitCode, 2) << output;
    EXPECT_LT(took, std::chrono::seconds(5)) << "the wizard's 20 minutes are 6 s";
    EXPECT_NE(output.find("Device is not responding"), std::string::npos) << output;
    EXPECT_EQ(output.find("no outcome within 20 minutes"), std::string::npos);
}

// Two runs started together in one session (one runtime folder, so one
// single-instance lock) with no screen: the one that takes the lock updates
// its printer; the other says that the program runs already and ends with
// 1 at once, and its printer hears nothing. Either may win.
TEST_F(NoUiRun, OfTwoRunsWithoutAScreenTheSecondEndsWithALine)
{
    ChildProcess printers[2];
    std::string addresses[2];
    for (int i = 0; i < 2; ++i) {
        // Six seconds of installing here: the winner holds the lock well
        // after the other has started, on a busy machine too.
        addresses[i] = StartPrinter(printers[i], kOlderVersion, {"--install-seconds", "300", "--snmp-trace"});
        ASSERT_FALSE(addresses[i].empty());
    }
    AppRun runs[2];
    auto run = [&](int i) { runs[i] = RunTesselApp(addresses[i] + " /noui", 60000, kNoScreen); };
    std::thread other(run, 1);
    run(0);
    other.join();
    const int winner = runs[0].exitCode == 0 ? 0 : 1;
    const int loser = 1 - winner;
    ASSERT_EQ(runs[winner].exitCode, 0) << "neither run updated its printer:\n"
                                        << runs[0].output << "\n"
                                        << runs[1].output;
    EXPECT_EQ(runs[loser].exitCode, 1) << runs[loser].output;
    EXPECT_EQ(LinesEqualTo(runs[loser].output, kAlreadyRunningLine), 1) << runs[loser].output;
    EXPECT_EQ(LinesEqualTo(runs[winner].output, kAlreadyRunningLine), 0);
    const std::vector<std::string> events = Events(printers[winner]);
    EXPECT_EQ(std::count(events.begin(), events.end(),
                         "event 1 image verified " + std::to_string(fs::file_size(package_ + "/" + kRom))),
              1);
    EXPECT_EQ(std::count(events.begin(), events.end(), std::string("event 1 back ") + kPackageVersion), 1);
    const std::vector<std::string> heard = Lines(printers[loser]);
    EXPECT_TRUE(heard.empty()) << "the loser's printer heard: " << heard.front();
}

// The wizard (no arguments) where nobody can see a window: it does not
// start; one line says why and how a printer is updated without a display,
// and the run ends with 1 at once, its single-instance lock released (the
// case's second run is no second instance).
TEST_F(NoUiRun, TheWizardWithoutAScreenEndsWithALine)
{
    const std::string display = tessel::harness::TestNetwork::UnservedDisplay();
    const std::string closed = "the display \"" + display + "\" cannot be opened";
    const struct {
        std::string environment;
        std::string why;
    } cases[] = {
        {"-u DISPLAY -u TESSEL_PRESENTER", "DISPLAY is not set"},
        {"-u TESSEL_PRESENTER DISPLAY=" + display, closed},
        {"TESSEL_PRESENTER= DISPLAY=" + display, closed},
        {"TESSEL_PRESENTER=x11 DISPLAY=" + display, closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::string line = "TesselApp: no display to show the wizard on (" + c.why +
                                 "); \"TesselApp <address or usb port> /noui\" updates a printer without one";
        for (int time = 0; time < 2; ++time) {
            const AppRun run = RunTesselApp("", 10000, c.environment);
            EXPECT_EQ(run.exitCode, 1) << run.output;
            EXPECT_EQ(LinesEqualTo(run.output, line), 1) << run.output;
            EXPECT_EQ(LinesEqualTo(run.output, kAlreadyRunningLine), 0) << run.output;
            EXPECT_TRUE(HasNoSanitizerReport(run.output));
        }
    }
}

// With a display the second-instance box shows: app/tests/wizard_e2e_uitest.cpp
// shows it on an X server; app/tests/wizard_sheet_uitest.cpp runs it, and
// the wizard, in its own process.
