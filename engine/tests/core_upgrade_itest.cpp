// Firmware updates end to end through the engine's exports, loaded with
// dlopen as TesselApp loads them, against printer-sim: a USB printer over the
// simulator's socket and a network printer in a test host, with the clock
// sped up. Each run is a process of its own (the engine's job table and the
// USB tree are process-wide), and printer-sim reports what it received.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/TesselDLL.h"
#include "engine/core/UsbHandshake.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TricklingWebServer.h"

namespace fs = std::filesystem;
using tessel::harness::ChildProcess;
using tessel::harness::TempRegistry;
using tessel::harness::TestHost;

namespace {

// Put into the environment of both printer-sim and the engine child by StartPrinter and Run, so
// both run on one sped-up clock; the last block of FailuresAfterTheStartEndOnTheirStatus swaps in
// 400 through scale_ and sets it back afterwards.
const char kScale[] = "TESSEL_TIME_SCALE=50";
// The version printer-sim reports before an install; both initialisation tests also offer it as
// the new version to get the same-version statuses 8 and 7.
const char kOldVersion[] = "LX4200_V1.00.01.05";
// Written as NewFWVersion by default, and given to printer-sim as the version it takes on after
// installing the image.
const char kNewVersion[] = "LX4200_V1.00.02.00";
// Fills both ModelID and ModelName of the config file and, for network printers, printer-sim's
// --old-model.
const char kModel[] = "Halvern LX-4200";

// The statuses after which the child stops polling. Any other value, including the -1 left when a
// poll writes nothing, keeps it polling until its deadline; every end status the tests below
// expect (9, 10, 12, 18, 20, 22, 23) is in the list.
bool IsFinal(int status)
{
    for (int final : {3, 4, 5, 6, 8, 9, 10, 12, 18, 20, 22, 23, 24, 25})
        if (status == final)
            return true;
    return false;
}

// The child: INITFWUPGRADE with the file, STARTFWUPGRADE when it asks for an
// update, then GETFWPROGRESS until the status is final. It tells the parent
// "init <result> <status>" and "final <status> <main> <sub> <statuses seen...>".
int RunEngine()
{
    // RTLD_NOW resolves all of the library's symbols at load, so one that cannot be resolved fails
    // here, and the exit code 2 then fails the Wait check in Run; RTLD_LOCAL keeps the engine's
    // symbols out of later lookups made for other libraries.
    void* engine = dlopen(TESSELDLL_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!engine)
        return 2;
    // The exports are looked up by their undecorated names and called through the function-pointer
    // types from TesselDLL.h.
    auto init = reinterpret_cast<INITFWUPGRADE_FN>(dlsym(engine, "INITFWUPGRADE"));
    auto start = reinterpret_cast<STARTFWUPGRADE_FN>(dlsym(engine, "STARTFWUPGRADE"));
    auto progress = reinterpret_cast<GETFWPROGRESS_FN>(dlsym(engine, "GETFWPROGRESS"));
    // Run sets these three variables in the child's environment before starting it.
    const CString config(getenv("UPGRADE_CONFIG"));
    const CString port(getenv("UPGRADE_PORT"));
    // 0 or 1 from Run's allow argument; InitialisationOutcomes shows 1 turning the same-version
    // status 8 into 7.
    const BYTE allow = static_cast<BYTE>(atoi(getenv("UPGRADE_ALLOW")));
    int status = -1;
    // status stays -1 if the call does not write it, and the parent then records -1 as the init
    // status.
    const int result = init(config, CString(), CString(), allow, &status);
    tessel::harness::TellParent("init " + std::to_string(result) + " " + std::to_string(status));
    // Only status 7 leads to an upload; for any other status the child reports nothing more, and
    // Run, testing the same value, does not wait for a final line.
    if (status == 7) {
        // The status STARTFWUPGRADE writes is not used: the loop below learns the job's state
        // through GETFWPROGRESS alone.
        start(CString(), port, CString(), allow, &status);
        // Gets a space and the status each time the polled value changes, so a run going 14, 15,
        // 18 yields " 14 15 18", which the tests search with spaces around the number.
        std::ostringstream seen;
        int current = -1, main = 0, sub = 0;
        // Shorter than the 170 seconds Run waits for the final line, so a job stuck on a non-final
        // status is still reported, with that status as its end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
        while (std::chrono::steady_clock::now() < deadline) {
            int now = -1;
            // Fills the job's status and its main and sub progress for the port; main and sub keep
            // their last values, and those are what the final line reports.
            progress(&now, port, &main, &sub);
            if (now != current)
                seen << " " << now;
            current = now;
            if (IsFinal(current))
                break;
            // A status that lasts less than one 20 ms pause can fall between two polls and never
            // show in the seen list.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The line is "final", the last status, main, sub, then the seen list, which already
        // starts with a space.
        tessel::harness::TellParent("final " + std::to_string(current) + " " + std::to_string(main) + " " +
                                    std::to_string(sub) + seen.str());
    }
    dlclose(engine);
    return 0;
}

// The name ties RunEngine to the ChildProcess that Run starts as "engine"; the constant exists so
// the registration happens during static initialisation.
const bool kEngineMode = tessel::harness::RegisterChildMode("engine", RunEngine);

// Lower-case hex of the 16-byte handshake key, 32 characters, given to printer-sim as --auth-key.
// Each byte gives its high nibble then its low one: a byte 0x3A becomes digits[3] and digits[10],
// "3a".
std::string KeyHex()
{
    BYTE key[16];
    AssembleHandshakeKey(key);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (BYTE b : key)
        hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}

// One engine run as the parent saw it. A field left at -1 was never reported: initStatus when no
// init line came within 60 s, and finalStatus, main and sub when init did not give 7 or the final
// line never came.
struct Outcome {
    int initResult = -1;
    int initStatus = -1;
    int finalStatus = -1;
    int main = -1;
    int sub = -1;
    std::string seen;                 // the statuses the poll saw, in order
    std::vector<std::string> events;  // printer-sim's lines meanwhile
    // Counts printer-sim lines that start with "event 1 " and the prefix; rfind at position 0 is a
    // starts-with test, so "image verified" also counts "event 1 image verified 150000".
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e.rfind("event 1 " + prefix, 0) == 0;
        return n;
    }
};

// Each test gets its own network from NetnsTest, a scratch folder with a fresh firmware image, and
// a temporary registry shared by all engine runs of that test.
class Upgrade : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        // A skipped test leaves dir_ empty, which is what lets TearDown remove nothing.
        if (IsSkipped())
            return;
        // The process id and a counter that grows with each SetUp keep the folders of successive
        // tests apart.
        dir_ =
            fs::temp_directory_path() / ("tessel-upgrade-" + std::to_string(getpid()) + "-" + std::to_string(++s_run));
        fs::create_directories(dir_);
        rom_ = (dir_ / "lx4200.rom").string();
        // 150000 bytes, the size ExpectUpdated expects printer-sim to verify.
        WriteRom(rom_, 150000);
    }
    void TearDown() override
    {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    static void WriteRom(const std::string& path, size_t size)
    {
        // Seeded with the size, so the same size gives the same bytes on every run; each char
        // keeps the low byte of the 32-bit value.
        std::mt19937 random(static_cast<unsigned>(size));
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        // The temporary stream writes and closes at the end of this statement, before any printer
        // or engine reads the file.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // printer-sim with the update machine; USB over a socket in the test's
    // folder, or the network faces in a test host of its own.
    bool StartPrinter(ChildProcess& sim, bool usb, std::vector<std::string> extra = {})
    {
        // At scale 50 the install, restart and announce times of 10, 5 and 20 simulated seconds
        // last about 0.2, 0.1 and 0.4 s of real time.
        std::vector<std::string> args = {"--model",
                                         "LX-4200",
                                         "--firmware",
                                         kOldVersion,
                                         "--new-firmware",
                                         kNewVersion,
                                         "--rom",
                                         rom_,
                                         "--install-seconds",
                                         "10",
                                         "--restart-seconds",
                                         "5",
                                         "--announce-seconds",
                                         "20",
                                         "--auth-key",
                                         KeyHex()};
        // Run passes this path to the engine as TESSEL_USB_SIM for as long as usbSocket_ is set,
        // so a test that moves on to a network printer clears it first.
        if (usb) {
            usbSocket_ = (dir_ / "usb.sock").string();
            args.insert(args.end(), {"--usb-socket", usbSocket_});
        } else {
            // Each network start adds a new test host; host_ then holds it, and Network() takes
            // its IPv4 address as the port.
            host_ = AddHost();
            if (!host_)
                return false;
            args.insert(args.end(), {"--snmp", "--http-port", "80", "--bind-any", "--raw-port", "9100", "--old-model",
                                     kModel, "--snmp-value", "1.3.6.1.4.1.32473.11.5.1.12.2.5.0=" + host_->IPv4()});
        }
        // The test's own options come last: they win.
        args.insert(args.end(), extra.begin(), extra.end());
        // A USB printer runs outside any test host, a network one inside host_; scale_ goes into
        // its environment.
        return tessel::harness::StartPrinterSim(sim, args, usb ? nullptr : host_, {scale_},
                                                tessel::harness::kChildWaitMs);
    }

    // The defaults describe the fixture's USB printer on USB001 with the fixture's image; an empty
    // rom stands for rom_.
    struct Config {
        std::string type = "USB";
        std::string port = "USB001";
        std::string modelCode = "LX4200";
        std::string newVersion = kNewVersion;
        std::string rom;
        std::string user, password;  // the password as TesselApp stores it: Base64
    };

    // Every run rewrites the same TesselInput.xml as a single line; FWUpdateTime and Timeout are
    // the same for all runs.
    std::string WriteConfig(const Config& c)
    {
        const std::string path = (dir_ / "TesselInput.xml").string();
        std::ofstream(path) << "<?xml version=\"1.0\"?><Tessel><VendorID>HV</VendorID><ConnectionType>" << c.type
                            << "</ConnectionType><ConnectionPort>" << c.port << "</ConnectionPort><Username>" << c.user
                            << "</Username><Password>" << c.password << "</Password><ModelID>" << kModel
                            << "</ModelID><ModelName>" << kModel << "</ModelName><ModelCode>" << c.modelCode
                            << "</ModelCode><NewFWVersion>" << c.newVersion << "</NewFWVersion><FWFilePath>"
                            << (c.rom.empty() ? rom_ : c.rom)
                            << "</FWFilePath><FWUpdateTime>1</FWUpdateTime><Timeout>20</Timeout></Tessel>";
        return path;
    }

    Config Network() const
    {
        Config c;
        c.type = "NW";
        // With no host yet, the port falls back to a fixed address.
        c.port = host_ ? host_->IPv4() : "10.77.0.99";
        return c;
    }

    // Starts one engine child per call, so each run gets a fresh process-wide job table and USB
    // tree, then collects its two report lines and, when a printer-sim is given, that printer's
    // lines.
    Outcome Run(const Config& c, ChildProcess* sim = nullptr, int allow = 0)
    {
        Outcome outcome;
        // TESSEL_REGISTRY points all runs of one test at the same registry file in the
        // TempRegistry folder.
        std::vector<std::string> env = {scale_, "UPGRADE_CONFIG=" + WriteConfig(c), "UPGRADE_PORT=" + c.port,
                                        "UPGRADE_ALLOW=" + std::to_string(allow),
                                        "TESSEL_REGISTRY=" + registry_.Folder() + "/registry.db"};
        if (!usbSocket_.empty())
            env.push_back("TESSEL_USB_SIM=" + usbSocket_);
        ChildProcess engine("engine", env);
        std::string line;
        // substr(5) drops "init "; no line within 60 s leaves both init fields at -1.
        if (engine.ReadLine(line, 60000))
            std::istringstream(line.substr(5)) >> outcome.initResult >> outcome.initStatus;
        // The same test of 7 as in the child; 170 s outlasts the child's 150-second poll.
        if (outcome.initStatus == 7 && engine.ReadLine(line, 170000)) {
            std::istringstream report(line.substr(6));
            report >> outcome.finalStatus >> outcome.main >> outcome.sub;
            // The rest of the line: the seen list with its leading space.
            std::getline(report, outcome.seen);
        }
        // 0 is RunEngine's normal return; 2 means the engine library did not load.
        EXPECT_EQ(engine.Wait(60000), 0);
        // Read after the engine has exited; the loop ends at the first 300 ms that bring no new
        // line.
        if (sim)
            while (sim->ReadLine(line, 300))
                outcome.events.push_back(line);
        return outcome;
    }

    // The run of a printer that took the image: status 18, the image
    // verified whole, one upgrade command.
    void ExpectUpdated(const Outcome& o, const char* what)
    {
        EXPECT_EQ(o.initResult, 1) << what;
        EXPECT_EQ(o.initStatus, 7) << what;
        // The seen list goes into the message so a wrong end shows the way the job took to it.
        EXPECT_EQ(o.finalStatus, 18) << what << ", statuses seen:" << o.seen;
        EXPECT_EQ(o.main, 100) << what;
        EXPECT_EQ(o.sub, 100) << what;
        EXPECT_EQ(o.Count("upgrade command"), 1) << what;
        // The size in the event line must be the whole file's, 150000 bytes for the fixture's
        // image, so a partial image does not count.
        EXPECT_EQ(o.Count("image verified " + std::to_string(fs::file_size(rom_))), 1) << what;
        EXPECT_EQ(o.Count("image refused"), 0) << what;
    }

    std::string scale_ = kScale;  // of the printer and the engine
    TempRegistry registry_;
    fs::path dir_;
    std::string rom_;
    std::string usbSocket_;
    TestHost* host_ = nullptr;
    // Counts SetUp calls across the process to name the scratch folders.
    static int s_run;
};

int Upgrade::s_run = 0;

TEST_F(Upgrade, UsbPrinterInEachCompletionCase)
{
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* seen;    // a status the poll must see on the way
        const char* unseen;  // one it must not
    } cases[] = {
        // The download itself (14) can pass between two polls of a busy
        // machine; what follows it lasts until the printer restarts.
        {"A: recovery mode, after the handshake", {"--recovery"}, " 15 ", " 16"},
        {"B: reports its update and its version", {"--id-markers", "PIC;BDN;"}, " 16", " 17"},
        {"C: reports its update", {"--id-markers", "PIC;"}, " 16", " 17"},
        {"D: restarts without a report", {}, " 17", " 19"},
        // Printers whose identification gives no completion case of their
        // own are followed through their restart like D.
        {"E: no flags", {"--manufacturer", "Acme"}, " 17", " 19"},
        {"F: BDN without PIC", {"--id-markers", "BDN;"}, " 17", " 19"},
    };
    // Each case gets a printer-sim of its own, stopped at the end of the case; an ASSERT failure
    // ends the whole test at that case.
    for (const auto& c : cases) {
        ChildProcess sim;
        ASSERT_TRUE(StartPrinter(sim, true, c.options)) << c.what;
        const Outcome o = Run(Config(), &sim);
        ExpectUpdated(o, c.what);
        // A space after the number, as in " 15 ", also requires another status to follow it.
        EXPECT_NE(o.seen.find(c.seen), std::string::npos) << c.what << ":" << o.seen;
        EXPECT_EQ(o.seen.find(c.unseen), std::string::npos) << c.what << ":" << o.seen;
        // Only case A, picked by its "A:" prefix, expects one "frame accepted" event; every other
        // case expects none.
        EXPECT_EQ(o.Count("frame accepted"), std::string(c.what).rfind("A:", 0) == 0 ? 1 : 0) << c.what;
        sim.Stop();
    }
}

TEST_F(Upgrade, NetworkPrinterInEachCompletionCase)
{
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* seen;
        const char* unseen;
    } cases[] = {
        {"B: reports its update and its version", {"--id-markers", "PIC;BDN;"}, " 16", " 17"},
        {"C: reports its update", {"--id-markers", "PIC;"}, " 16", " 17"},
        {"D: restarts without a report, with a web login",
         {"--web-user", "admin", "--web-password", "s\xC3\xA9same"},
         " 17",
         " 19"},
    };
    for (const auto& c : cases) {
        ChildProcess sim;
        ASSERT_TRUE(StartPrinter(sim, false, c.options)) << c.what;
        Config config = Network();
        config.user = "admin";
        config.password = "c8Opc2FtZQ==";  // Base64 of the ANSI (UTF-8) bytes of "sésame"
        const Outcome o = Run(config, &sim);
        ExpectUpdated(o, c.what);
        EXPECT_NE(o.seen.find(c.seen), std::string::npos) << c.what << ":" << o.seen;
        EXPECT_EQ(o.seen.find(c.unseen), std::string::npos) << c.what << ":" << o.seen;
        sim.Stop();
        // The host belonged to this case; the next StartPrinter adds a new one.
        host_ = nullptr;
    }
}

// One printer-sim serves every case, and the runs pass no sim, so its events are not collected.
TEST_F(Upgrade, InitialisationOutcomes)
{
    ChildProcess sim;
    ASSERT_TRUE(StartPrinter(sim, true));
    Config config;
    const struct {
        const char* what;
        Config config;
        int allow;
        int result, status;
    } cases[] = {
        {"wrong model",
         [&] {
             Config c;
             // A model code unlike the printer's gives result 0 and status 3.
             c.modelCode = "ZZ9999";
             return c;
         }(),
         0, 0, 3},
        {"same version",
         [&] {
             Config c;
             // Offering the printer's own version gives result 1 and status 8, or 7 with allow 1
             // in the next case; that 7 makes Run also wait for the child's whole upload.
             c.newVersion = kOldVersion;
             return c;
         }(),
         0, 1, 8},
        {"same version allowed",
         [&] {
             Config c;
             c.newVersion = kOldVersion;
             return c;
         }(),
         1, 1, 7},
        {"printer newer",
         [&] {
             Config c;
             // A version older than the printer's gives result 1 and status 6.
             c.newVersion = "LX4200_V1.00.00.09";
             return c;
         }(),
         0, 1, 6},
        {"no firmware file",
         [&] {
             Config c;
             // A firmware path with no file behind it gives status 25 before any upload.
             c.rom = (dir_ / "missing.rom").string();
             return c;
         }(),
         0, 0, 25},
        {"connection type of another case",
         [&] {
             Config c;
             // "usb" differs from the default "USB" only in case and still gives status 24.
             c.type = "usb";
             return c;
         }(),
         0, 0, 24},
        {"USB connection on a port of another kind",
         [&] {
             Config c;
             // A USB connection type on an LPT port gives status 24 as well.
             c.port = "LPT1";
             return c;
         }(),
         0, 0, 24},
        {"no printer on the port",
         [&] {
             Config c;
             // A USB port with no printer plugged gives status 9.
             c.port = "USB009";
             return c;
         }(),
         0, 0, 9},
    };
    // Each case is a fresh engine process against the same printer.
    for (const auto& c : cases) {
        const Outcome o = Run(c.config, nullptr, c.allow);
        EXPECT_EQ(o.initResult, c.result) << c.what;
        EXPECT_EQ(o.initStatus, c.status) << c.what;
    }
    sim.Stop();
}

TEST_F(Upgrade, NetworkInitialisationOutcomes)
{
    ChildProcess sim;
    ASSERT_TRUE(StartPrinter(sim, false));
    Config wrongModel = Network();
    wrongModel.modelCode = "ZZ9999";
    // No sim is passed, so no printer events are read.
    const Outcome o = Run(wrongModel);
    EXPECT_EQ(o.initResult, 0);
    EXPECT_EQ(o.initStatus, 3);
    Config same = Network();
    same.newVersion = kOldVersion;
    EXPECT_EQ(Run(same).initStatus, 8);
    sim.Stop();
    // host_ is cleared before the next printer gets a host of its own.
    host_ = nullptr;

    // A printer that answers without a version leaves nothing to decide on.
    ChildProcess noVersion;
    // The extra --snmp-value gives this object an empty value; init then ends with result 0 and
    // status 9.
    ASSERT_TRUE(StartPrinter(noVersion, false, {"--snmp-value", "1.3.6.1.4.1.32473.11.5.11.53.31.1.7.0="}));
    const Outcome undecided = Run(Network());
    EXPECT_EQ(undecided.initResult, 0);
    EXPECT_EQ(undecided.initStatus, 9);
}

TEST_F(Upgrade, SilentPrintersAreNotResponding)
{
    ChildProcess usb;
    // A silent printer fails init with status 9 on either face, so no upload starts.
    ASSERT_TRUE(StartPrinter(usb, true, {"--fault", "silence"}));
    const Outcome overUsb = Run(Config());
    EXPECT_EQ(overUsb.initResult, 0);
    EXPECT_EQ(overUsb.initStatus, 9);
    usb.Stop();
    // Cleared so the network run below gets no TESSEL_USB_SIM.
    usbSocket_.clear();

    ChildProcess network;
    ASSERT_TRUE(StartPrinter(network, false, {"--fault", "silence"}));
    const Outcome overNetwork = Run(Network());
    EXPECT_EQ(overNetwork.initResult, 0);
    EXPECT_EQ(overNetwork.initStatus, 9);
}

TEST_F(Upgrade, FailuresAfterTheStartEndOnTheirStatus)
{
    const struct {
        const char* what;
        std::vector<std::string> options;
        int status;
    } reported[] = {
        {"flash error", {"--id-markers", "PIC;", "--fault", "flash-error"}, 22},
        {"recovery after the restart", {"--id-markers", "PIC;", "--fault", "recovery"}, 23},
        {"the old version after the restart", {"--fault", "wrong-version"}, 20},
    };
    // Each fault comes after printer-sim has verified the whole image once, so the end status, not
    // the transfer, tells these cases apart.
    for (const auto& c : reported) {
        ChildProcess sim;
        ASSERT_TRUE(StartPrinter(sim, true, c.options)) << c.what;
        const Outcome o = Run(Config(), &sim);
        EXPECT_EQ(o.finalStatus, c.status) << c.what << ":" << o.seen;
        EXPECT_EQ(o.Count("image verified"), 1) << c.what;
        sim.Stop();
    }
    {
        // An empty firmware file is refused before anything is sent.
        ChildProcess sim;
        ASSERT_TRUE(StartPrinter(sim, true));
        const std::string empty = (dir_ / "empty.rom").string();
        // A temporary stream with no output leaves a file of zero bytes.
        std::ofstream{empty};
        Config config;
        config.rom = empty;
        const Outcome o = Run(config, &sim);
        // Status 12, with no upgrade command reaching the printer.
        EXPECT_EQ(o.finalStatus, 12) << o.seen;
        EXPECT_EQ(o.Count("upgrade command"), 0);
        sim.Stop();
    }
    // The rest of the test uses network printers only.
    usbSocket_.clear();
    {
        // The connection drops in the middle of the upload: the job ends, it does not hang.
        ChildProcess sim;
        // printer-sim breaks the upload off at the point set by --drop-upload-after.
        ASSERT_TRUE(StartPrinter(sim, false, {"--drop-upload-after", "60000"}));
        const auto started = std::chrono::steady_clock::now();
        const Outcome o = Run(Network(), &sim);
        EXPECT_EQ(o.finalStatus, 9) << o.seen;
        EXPECT_EQ(o.Count("image broken"), 1);
        // Real time, well under the child's 150-second poll, so the job ended on its own and not
        // by the child's deadline.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        sim.Stop();
        host_ = nullptr;
    }
    {
        // A printer that refuses the upload has not taken the firmware.
        ChildProcess sim;
        // printer-sim answers the upload page with 500 and "refused".
        ASSERT_TRUE(StartPrinter(sim, false, {"--answer", "/FileDownload.cgi=500:refused"}));
        const Outcome o = Run(Network(), &sim);
        EXPECT_EQ(o.finalStatus, 20) << o.seen;
        sim.Stop();
        host_ = nullptr;
    }
    {
        // An answer to the upload whose head never ends: the upload's 20
        // minutes (3 s at this scale) end it, inside the wait for the head.
        scale_ = "TESSEL_TIME_SCALE=400";
        // scale_ reaches both this printer and the engine, so both run 400 times faster in this
        // block until it is put back at its end.
        ChildProcess sim;
        // Port 8080 replaces the default 80, the test's options coming last, which leaves port 80
        // of the host to the trickling server.
        ASSERT_TRUE(StartPrinter(sim, false, {"--http-port", "8080"}));
        tessel::harness::TricklingWebServer web(tessel::harness::TricklingWebServer::Trickle::Post);
        std::string why;
        ASSERT_TRUE(web.Start(host_, 80, &why)) << why;
        const auto started = std::chrono::steady_clock::now();
        const Outcome o = Run(Network(), &sim);
        EXPECT_EQ(o.finalStatus, 10) << o.seen;
        // Exactly one upload reached the trickling server.
        EXPECT_EQ(web.Trickled(), 1);
        // Under 20 s of real time, so the engine's own upload time-out ended the job, not the
        // child's poll deadline.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        sim.Stop();
        scale_ = kScale;
    }
}

}  // namespace
