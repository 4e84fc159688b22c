// The logger reads "Debug.ini" beside the executable once per process, so
// every case runs in a child: a copy of this program in a fresh folder with
// the case's settings, started with "--scenario <name>". The child writes
// what it observed (its debugger output, facts) into that folder and the
// test checks those files and "HFTest.log" byte for byte.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hfdll/Logger/SAssertImpl.h"
#include "hfdll/Logger/SLogger.h"
#include "sim/harness/ChildProcess.h"
#include "tessel/debug.h"
#include "win/codepage.h"
#include "win/debug.h"
#include "win/thread.h"
#include "win/wtext.h"

// The spawned child gets this environment.
extern char** environ;

namespace fs = std::filesystem;
using HalvernFramework::Logger::HandleErrorPolicy;
using HalvernFramework::Logger::SAssertImpl;
using HalvernFramework::Logger::SLogger;

namespace {

// ---- the child's side ----

fs::path ownFolder()
{
    // In a child this is the temporary folder holding the copy, so every file the scenario writes
    // lands where the test reads it.
    return fs::read_symlink("/proc/self/exe").parent_path();
}

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every debugger message as UTF-16LE, one after the other.
void saveDebugOutput(const tessel::platform::DebugOutputCapture& capture)
{
    std::string bytes;
    for (const std::wstring& message : capture.Messages())
        bytes += tessel::platform::WideToUtf16Le(message, false);
    writeFile(ownFolder() / "debug.bin", bytes);
}

std::string hex(uint32_t value)
{
    std::ostringstream text;
    text << std::uppercase << std::hex << value;
    return text.str();
}

const std::map<std::string, std::function<void()>>& scenarios()
{
    // Built once; main looks up a scenario by the name given after "--scenario".
    static const std::map<std::string, std::function<void()>> all = {
        {"report",
         [] {
             tessel::platform::DebugOutputCapture capture;
             // Each of the eight tags reports once, so which of them reach the log or the debugger
             // depends only on the modes set in Debug.ini.
             for (const wchar_t* tag : {L"HF_CMN_DEVICE", L"HF_CMN_NET", L"HF_CMN_USB", L"HF_CMN_DM", L"HF_NET_SDK",
                                        L"HF_SNMP_SDK", L"HF_USB_SDK", L"HF_DISCOVERY_SDK"}) {
                 SLogger::getInstance(tag).formattedReport(L"%ls says %d", tag, 42);
             }
             // The expected log turns this into "a\r\nb\r\r\nc": every line feed becomes CR LF,
             // including the one already after a CR, and no line end is added.
             SLogger::getInstance(L"HF_CMN_DM").unformattedReport(L"a\nb\r\nc");
             saveDebugOutput(capture);
             // The thread id is saved in uppercase hex, the form of the {TID} stamp, so the prefix
             // test can find and replace it in the log line.
             writeFile(ownFolder() / "facts.txt", hex(GetCurrentThreadId()));
         }},
        {"settings",
         [] {
             std::ostringstream facts;
             for (const wchar_t* tag : {L"HF_CMN_DM", L"hf_cmn_dm", L"HF_SNMP_SDK", L"HF_CMN_NET", L"HF_USB_SDK"}) {
                 // One line per tag: mode, whether a module name is set, then the ShowTime,
                 // ShowModule and ShowThread flags as digits.
                 const auto& data = SLogger::getInstance(tag).getData();
                 facts << tessel::platform::WideToUtf8(tag) << ":" << data.getLoggerMode() << ":"
                       << (data.getModuleName().isEmpty() ? "-" : "named") << ":" << data.isShowTime()
                       << data.isShowModule() << data.isShowThread() << "\n";
             }
             // The same tag twice gives the same instance, but a tag differing only in case gives
             // another, even though the key lookup ignores case.
             facts << (&SLogger::getInstance(L"HF_CMN_DM") == &SLogger::getInstance(L"HF_CMN_DM")) << "\n";
             facts << (&SLogger::getInstance(L"HF_CMN_DM") == &SLogger::getInstance(L"hf_cmn_dm")) << "\n";
             const auto& name = SLogger::getInstance(L"HF_CMN_DM").getData().getLogFileName();
             // The log file is expected to be HFTest.log in the executable's own folder.
             facts << (fs::path(&name[0]) == ownFolder() / "HFTest.log") << "\n";
             writeFile(ownFolder() / "facts.txt", facts.str());
         }},
        {"bounds",
         [] {
             // 3000 characters is far more than a line may hold, so the report must be cut.
             const std::wstring longText(3000, L'x');
             SLogger::getInstance(L"HF_CMN_DM").formattedReport(L"%ls", longText.c_str());
             // Each line feed expands to two characters, so 1500 of them overflow the text as
             // well.
             const std::wstring feeds(1500, L'\n');
             SLogger::getInstance(L"HF_CMN_DM").unformattedReport(L"%ls", feeds.c_str());
         }},
        {"assert",
         [] {
             SLogger& logger = SLogger::getInstance(L"HF_CMN_USB");
             // AssertionReports expects nothing in the log from this Silent call, only from the
             // Report call and coverImpl.
             SAssertImpl::ensureImpl(logger, L"port != 0", "Open", "Port.cpp", 12, L"opening",
                                     HandleErrorPolicy::Silent);
             SAssertImpl::ensureImpl(logger, L"port != 0", "Open", "Port.cpp", 12, L"opening",
                                     HandleErrorPolicy::Report);
             // Null function and file names give the UNKNOWN fallbacks, and the context follows
             // the location after a line feed.
             SAssertImpl::coverImpl(logger, nullptr, nullptr, 7, L"reached");
         }},
        {"threads",
         [] {
             std::vector<std::thread> writers;
             for (int t = 0; t < 8; ++t) {
                 writers.emplace_back([t] {
                     // Odd writers use HF_CMN_DM and even ones HF_CMN_NET; both loggers write to
                     // the same log file.
                     SLogger& logger = SLogger::getInstance(t % 2 ? L"HF_CMN_DM" : L"HF_CMN_NET");
                     for (int i = 0; i < 100; ++i)
                         logger.formattedReport(L"writer %d line %d %ls", t, i,
                                                L"......................................................");
                 });
             }
             for (std::thread& writer : writers)
                 writer.join();
         }},
        {"processes",
         [] {
             // Every writer starts when the test lets them all go at once.
             while (!fs::exists(ownFolder() / "go"))
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             // The pid serves as the writer number that checkWholeLines reads back from each line.
             SLogger& logger = SLogger::getInstance(L"HF_CMN_DM");
             for (int i = 0; i < 300; ++i)
                 logger.formattedReport(L"writer %d line %d %ls", static_cast<int>(getpid()), i,
                                        L"......................................................");
         }},
    };
    return all;
}

// ---- the test's side ----

class LoggerProcess {
public:
    // mkdtemp gives a unique folder per case; an empty debugIni writes no Debug.ini, which is the
    // no-settings case.
    explicit LoggerProcess(const std::string& debugIni)
    {
        char pattern[] = "/tmp/hflogger-XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::copy_file("/proc/self/exe", folder_ / "logger_child");
        if (!debugIni.empty())
            writeFile(folder_ / "Debug.ini", debugIni);
    }
    // Removes the copy and everything the child wrote.
    ~LoggerProcess() { fs::remove_all(folder_); }

    // Runs the scenario in the copy; its exit code.
    int run(const std::string& scenario)
    {
        const std::string program = (folder_ / "logger_child").string();
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--scenario"),
                                   const_cast<char*>(scenario.c_str()), nullptr};
        pid_t child = 0;
        // A failed spawn and an abnormal exit both return -1, so the tests' check for 0 catches
        // either.
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Several copies of the scenario at once; true when all ended well.
    bool runTogether(const std::string& scenario, int copies)
    {
        // Every child waits for the "go" file, written only after all have started, so all of them
        // log at the same time.
        std::vector<std::unique_ptr<tessel::harness::ChildProcess>> children;
        for (int i = 0; i < copies; ++i) {
            children.push_back(std::make_unique<tessel::harness::ChildProcess>());
            if (!children.back()->Start({(folder_ / "logger_child").string(), "--scenario", scenario}))
                return false;
        }
        writeFile(folder_ / "go", "");
        bool ended = true;
        for (auto& child : children)
            ended = child->Wait(60000) == 0 && ended;
        return ended;
    }

    std::string read(const std::string& name) const { return readFile(folder_ / name); }
    void makeFolder(const std::string& name) const { fs::create_directory(folder_ / name); }
    bool exists(const std::string& name) const { return fs::exists(folder_ / name); }

private:
    fs::path folder_;
};

std::string utf16(const std::wstring& text)
{
    return tessel::platform::WideToUtf16Le(text, false);
}

std::wstring fromUtf16(const std::string& bytes)
{
    std::wstring text;
    tessel::platform::Utf16LeToWide(bytes, text);
    return text;
}

}  // namespace

TEST(SLogger, WithoutSettingsNothingIsReportedButTheLogFileIsCreated)
{
    LoggerProcess process("");
    ASSERT_EQ(process.run("report"), 0);
    EXPECT_TRUE(process.exists("HFTest.log"));
    // The log file exists but is empty.
    EXPECT_EQ(process.read("HFTest.log"), "");
    EXPECT_EQ(process.read("debug.bin"), "");
}

TEST(SLogger, ModesChooseTheOutputs)
{
    // As the expected outputs show, mode 1 goes to the debugger, 2 to the file, 3 to both, and 4,
    // like a tag with no key, to neither.
    LoggerProcess process("[Modules]\r\nHF_CMN_DM=2\r\nHF_CMN_NET=1\r\nHF_SNMP_SDK=3\r\nHF_USB_SDK=4\r\n");
    ASSERT_EQ(process.run("report"), 0);
    // UTF-16LE without a byte-order mark, CR LF after each formatted report;
    // the unformatted one expands its line feeds and adds nothing.
    EXPECT_EQ(process.read("HFTest.log"), utf16(L"HF_CMN_DM says 42\r\nHF_SNMP_SDK says 42\r\na\r\nb\r\r\nc"));
    EXPECT_EQ(process.read("debug.bin"), utf16(L"HF_CMN_NET says 42\r\nHF_SNMP_SDK says 42\r\n"));
}

TEST(SLogger, WithoutTheLogFileTheDebuggerOutputStillWorks)
{
    LoggerProcess process("[Modules]\r\nHF_CMN_DM=2\r\nHF_SNMP_SDK=3\r\n");
    // A folder with the log file's name keeps the file from being opened; mode 3 must still reach
    // the debugger.
    process.makeFolder("HFTest.log");  // cannot be opened as a file
    ASSERT_EQ(process.run("report"), 0);
    EXPECT_EQ(process.read("debug.bin"), utf16(L"HF_SNMP_SDK says 42\r\n"));
}

TEST(SLogger, PrefixFollowsTheFormatSection)
{
    struct Case {
        const char* format;
        std::string line;  // the HF_CMN_DM line, with TIME and TID in place of the stamps
    } cases[] = {
        {"ShowTime=1\r\nShowModule=0\r\nShowThread=1\r\n", "[TIME] {TID}: HF_CMN_DM says 42"},
        {"ShowTime=1\r\nShowModule=1\r\nShowThread=1\r\n", "[TIME] HF_CMN_DM {TID}: HF_CMN_DM says 42"},
        {"ShowModule=5\r\n", "HF_CMN_DM: HF_CMN_DM says 42"},
        {"ShowThread=1\r\n", "{TID}: HF_CMN_DM says 42"},
        {"ShowTime=0\r\n", "HF_CMN_DM says 42"},
    };
    for (const Case& c : cases) {
        LoggerProcess process(std::string("[Modules]\r\nHF_CMN_DM=2\r\n[Format]\r\n") + c.format);
        ASSERT_EQ(process.run("report"), 0);
        const std::wstring log = fromUtf16(process.read("HFTest.log"));
        // Narrowing to char is exact here because the line is plain ASCII.
        std::string line(log.begin(), log.begin() + log.find(L"\r\n"));
        unsigned hours = 99, minutes = 99, seconds = 99;
        // "[HH:MM:SS]" takes 10 characters, so characters 1 to 8 become TIME only when a real
        // stamp sits there.
        if (line.size() > 10 && std::sscanf(line.c_str(), "[%2u:%2u:%2u]", &hours, &minutes, &seconds) == 3 &&
            line[9] == ']' && hours < 24 && minutes < 60 && seconds < 60)
            line.replace(1, 8, "TIME");
        const size_t tid = line.find("{" + process.read("facts.txt") + "}");
        if (tid != std::string::npos)
            line.replace(tid + 1, process.read("facts.txt").size(), "TID");
        EXPECT_EQ(line, c.line) << c.format;
    }
}

TEST(SLogger, SettingsAreReadPerTag)
{
    // ShowModule is absent, so it reads as 0, which gives the flag digits "100" below.
    LoggerProcess process("[Modules]\r\nHF_CMN_DM=6844\r\nHF_SNMP_SDK=1\r\nHF_CMN_NET=0\r\n"
                          "[Format]\r\nShowTime=1\r\nShowThread=0\r\n");
    ASSERT_EQ(process.run("settings"), 0);
    EXPECT_EQ(process.read("facts.txt"),
              "HF_CMN_DM:6844:named:100\n"  // a value of 6844 reads as such
              "hf_cmn_dm:6844:named:100\n"  // its own logger; the key lookup ignores case
              "HF_SNMP_SDK:1:named:100\n"
              "HF_CMN_NET:0:-:100\n"  // mode 0: no module name
              "HF_USB_SDK:0:-:100\n"  // a missing key reads as 0
              "1\n0\n1\n");
}

TEST(SLogger, LongTextsStayWithinTheLine)
{
    LoggerProcess process("[Modules]\r\nHF_CMN_DM=2\r\n");
    ASSERT_EQ(process.run("bounds"), 0);
    const std::wstring log = fromUtf16(process.read("HFTest.log"));
    // The formatted line holds 1023 characters at most, CR LF included.
    const size_t lineEnd = log.find(L"\r\n");
    ASSERT_NE(lineEnd, std::wstring::npos);
    // 1021 x characters plus CR LF fill the 1023 allowed.
    EXPECT_EQ(lineEnd + 2, 1023u);
    EXPECT_EQ(log.substr(0, lineEnd), std::wstring(lineEnd, L'x'));
    // The line feeds expand to CR LF pairs until the text is full.
    const std::wstring rest = log.substr(lineEnd + 2);
    // 1022 characters are 511 CR LF pairs out of the 1500 line feeds, with no line end added to
    // the unformatted report.
    EXPECT_EQ(rest.size(), 1022u);
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
        ASSERT_EQ(rest.substr(i, 2), L"\r\n") << i;
}

TEST(SLogger, AssertionReports)
{
    LoggerProcess process("[Modules]\r\nHF_CMN_USB=2\r\n");
    ASSERT_EQ(process.run("assert"), 0);
    EXPECT_EQ(process.read("HFTest.log"),
              utf16(L"Expression  port != 0  failed!\nContext: opening \nOpen,\nPort.cpp(12)\r\n"
                    L"UNKNOWN CALLER,\nUNKNOWN FILE(7)\nreached\r\n"));
}

namespace {

// Each writer's lines arrive whole and in order: the count of lines.
size_t checkWholeLines(const std::wstring& log)
{
    const std::string text(log.begin(), log.end());
    const std::string dots(54, '.');
    // Maps each writer to its next expected line number; operator[] starts a new writer at 0.
    std::map<int, int> next;
    size_t lines = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated: " << text.substr(at);
            break;
        }
        const std::string one = text.substr(at, end - at);
        int writer = -1, index = -1, used = 0;
        // %n stores the offset after the space that follows the number and adds nothing to the
        // count, so 2 means both numbers were read.
        EXPECT_EQ(std::sscanf(one.c_str(), "writer %d line %d %n", &writer, &index, &used), 2) << one;
        EXPECT_EQ(one.substr(used), dots) << one;
        // Checks the order within a single writer only; lines of different writers may interleave.
        EXPECT_EQ(index, next[writer]++) << one;
        ++lines;
        at = end + 2;
    }
    return lines;
}

}  // namespace

TEST(SLogger, ConcurrentWritersLeaveWholeLines)
{
    LoggerProcess process("[Modules]\r\nHF_CMN_DM=2\r\nHF_CMN_NET=2\r\n");
    ASSERT_EQ(process.run("threads"), 0);
    EXPECT_EQ(checkWholeLines(fromUtf16(process.read("HFTest.log"))), 8u * 100u);
}

TEST(SLogger, ProcessesLoggingAtOnceLoseNoLine)
{
    LoggerProcess process("[Modules]\r\nHF_CMN_DM=2\r\n");
    ASSERT_TRUE(process.runTogether("processes", 4));
    EXPECT_EQ(checkWholeLines(fromUtf16(process.read("HFTest.log"))), 4u * 300u);
}

int main(int argc, char** argv)
{
    // Runs as a child only when called with exactly "--scenario <name>"; an unknown name exits
    // with 2, which the tests see as a failed run.
    if (argc == 3 && std::string(argv[1]) == "--scenario") {
        auto found = scenarios().find(argv[2]);
        if (found == scenarios().end())
            return 2;
        found->second();
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
