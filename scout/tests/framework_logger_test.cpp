// The framework logger over log4cplus: handles per category, levels, record
// contents, the hex dump, reconfiguration while other threads log, and
// log4cplus's own diagnostics, which stay off the standard error stream
// unless a configuration turns them on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/TestNetwork.h"
#include "support/framework_log_capture.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace HalvernFramework;
using framework_test::LogCapture;

namespace HalvernFramework::Probe {

// Logs one ERROR record under HF_PROBE and returns the line number of the HF_LOG call, so other
// tests can compare it with the recorded line. The subtraction holds only while the macro sits
// directly above the return.
int LogSite()
{
    HF_LOG(L"HF_PROBE", Logger::LEVEL_ERROR, L"[ERROR] probe %d", 7);
    return __LINE__ - 1;
}

}  // namespace HalvernFramework::Probe

// Asking twice for one category gives equal handles, and a category differing only in case gives a
// different one. A null category gives the same value as a default-constructed handle.
TEST(FrameworkLogger, OneHandlePerCategoryCaseSensitive)
{
    const Logger::SLogger first = Logger::GetLogger(L"HF_CMN");
    EXPECT_EQ(first, Logger::GetLogger(L"HF_CMN"));
    EXPECT_NE(first, Logger::GetLogger(L"hf_cmn"));
    EXPECT_NE(first, Logger::SLogger());
    EXPECT_EQ(Logger::GetLogger(nullptr), Logger::SLogger());
    Logger::SLogger().log(Logger::LEVEL_FATAL, "f", "g", 1, L"nothing");  // a null handle does nothing
}

TEST(FrameworkLogger, RecordsCarryCategoryFileFunctionLineAndUtf8Text)
{
    LogCapture capture;
    const int line = Probe::LogSite();
    // Calls log directly, with the file, function and line given by hand, and a wide format whose
    // %ls argument is itself wide text.
    Logger::GetLogger(L"HF_PROBE").log(Logger::LEVEL_INFO, "file.cpp", "F::g", 3, L"\x03A9 %ls", L"\x20AC");
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, "ERROR");
    EXPECT_EQ(records[0].category, "HF_PROBE");
    EXPECT_TRUE(records[0].file.ends_with("framework_logger_test.cpp")) << records[0].file;
    EXPECT_EQ(records[0].function, "HalvernFramework::Probe::LogSite");
    EXPECT_EQ(records[0].line, std::to_string(line));
    EXPECT_EQ(records[0].message, "[ERROR] probe 7");
    // These bytes are the UTF-8 encodings of U+03A9 and U+20AC. Wide text, including text
    // substituted through %ls, reaches the record converted to UTF-8.
    EXPECT_EQ(records[1].message, "\xCE\xA9 \xE2\x82\xAC");
}

TEST(FrameworkLogger, MessagesAreCutTo1023Characters)
{
    LogCapture capture;
    const std::wstring longText(2000, L'x');
    // The formatted text is 2000 characters long. Only its first 1023 reach the record, with no
    // marker added at the cut.
    Logger::GetLogger(L"HF_PROBE").log(Logger::LEVEL_WARN, "f", "g", 1, L"%ls", longText.c_str());
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, std::string(1023, 'x'));
}

TEST(FrameworkLogger, LevelsOutsideOneToFiveAreTrace)
{
    const Logger::SLogger logger = Logger::GetLogger(L"HF_LEVELS");
    {
        // With the capture at DEBUG, the five calls give two records. Levels 0, 7 and -1 are
        // treated as trace and filtered out, 1 is recorded as DEBUG and 5 as FATAL. isEnabledFor
        // applies the same mapping.
        LogCapture capture("DEBUG");
        for (int level : {0, 7, -1, 1, 5})
            logger.log(level, "f", "g", level, L"level %d", level);
        EXPECT_FALSE(logger.isEnabledFor(0));
        EXPECT_FALSE(logger.isEnabledFor(7));
        EXPECT_TRUE(logger.isEnabledFor(1));
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].level, "DEBUG");
        EXPECT_EQ(records[1].level, "FATAL");
    }
    {
        // With the capture lowered to TRACE, the out-of-range levels 0 and 7 now pass and are
        // recorded as TRACE. Their message text is left unchanged.
        LogCapture capture("TRACE");
        for (int level : {0, 7})
            logger.log(level, "f", "g", level, L"level %d", level);
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].level, "TRACE");
        EXPECT_EQ(records[1].message, "level 7");
    }
}

// The text starts with the byte count, followed by two lowercase hex digits per byte. The third
// argument caps how many bytes are shown: 3 bytes with a cap of 2 give "01 ab" plus "...". Zero
// bytes give the prefix alone, with no trailing space.
TEST(FrameworkLogger, HexDump)
{
    const unsigned char bytes[] = {0x01, 0xAB, 0x00};
    EXPECT_EQ(Logger::HexDump(bytes, 3, 200).view(), L"3 bytes: 01 ab 00");
    EXPECT_EQ(Logger::HexDump(bytes, 3, 2).view(), L"3 bytes: 01 ab...");
    EXPECT_EQ(Logger::HexDump(bytes, 0, 200).view(), L"0 bytes:");
}

TEST(FrameworkLogger, FunctionNamesFromCompilerSignatures)
{
    // The return type, the parameter list, a leading "static", an "{anonymous}::" segment and a
    // trailing "[with ...]" clause are all dropped. Template arguments inside the name, spaces
    // included, are kept.
    EXPECT_EQ(Logger::QualifiedFunctionName(
                  "HalvernFramework::NetSDK::SNetRes::E HalvernFramework::NetSDK::SSocket::bindSocket(const "
                  "HalvernFramework::NetSDK::SEndpoint&, bool)"),
              "HalvernFramework::NetSDK::SSocket::bindSocket");
    EXPECT_EQ(Logger::QualifiedFunctionName("HalvernFramework::NetSDK::SNetRes::E "
                                            "HalvernFramework::NetSDK::{anonymous}::ResolveInternal(const int&)"),
              "HalvernFramework::NetSDK::ResolveInternal");
    EXPECT_EQ(Logger::QualifiedFunctionName("static bool HalvernFramework::SInit::Initialize()"),
              "HalvernFramework::SInit::Initialize");
    EXPECT_EQ(Logger::QualifiedFunctionName("void A::f<std::pair<int, int> >::g(T) [with T = int]"),
              "A::f<std::pair<int, int> >::g");
    // For this absolute path only the part from "Cmn/" on is kept. This is the form records show
    // in their file field.
    EXPECT_STREQ(Logger::SourceFileName("/src/scout/framework/Cmn/NetSDK/SSocket.cpp"), "Cmn/NetSDK/SSocket.cpp");
}

TEST(FrameworkLogger, MissingOrBrokenConfigurationDoesNotFailTheCaller)
{
    LogCapture capture;
    // Neither a missing file nor one naming an unknown appender class and holding control bytes
    // may throw. A later log call must still return normally.
    Logger::ConfigureFromFile(HFString(L"/nonexistent/WinDebugAndFile.cfg"));
    const std::string broken = capture.writeConfiguration(
        "broken.cfg", "log4cplus.rootLogger=TRACE, X\nlog4cplus.appender.X=no::SuchAppender\n\x01\x02=\n");
    Logger::ConfigureFromFile(HFString(std::wstring(broken.begin(), broken.end()).c_str()));
    Logger::GetLogger(L"HF_PROBE").log(Logger::LEVEL_ERROR, "f", "g", 1, L"still fine");
}

// A process started from a folder without the configuration logs nothing
// and says nothing about it: no complaint about the file, none about loggers
// without appenders, however many sites log.
TEST(FrameworkLogger, MissingConfigurationMeansNoLogSilently)
{
    LogCapture capture;
    // Standard error is captured before configuring, so any complaint from the failed load is
    // caught along with those from the logging calls.
    testing::internal::CaptureStderr();
    Logger::ConfigureFromFile(HFString(L"./no-such-folder/WinDebugAndFile.cfg"));
    for (int i = 0; i < 3; ++i) {
        Probe::LogSite();
        HF_LOG(L"HF_CMN", Logger::LEVEL_FATAL, L"fatal %d", i);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    // With no configuration loaded, even FATAL is not enabled for a framework category. This is
    // why the loop above produced no records.
    EXPECT_FALSE(Logger::GetLogger(L"HF_CMN").isEnabledFor(Logger::LEVEL_FATAL));
    EXPECT_TRUE(capture.records().empty());
}

TEST(FrameworkLogger, ShippedConfigurationWritesItsLogFileInTheWorkingFolder)
{
    LogCapture capture;
    const std::filesystem::path before = std::filesystem::current_path();
    // The shipped configuration names its log file relative to the working folder, so the folder
    // is switched before configuring and restored afterwards.
    std::filesystem::current_path(capture.folder());
    // Prefixing the macro's string literal with L"" turns the concatenated path into a wide
    // literal.
    Logger::ConfigureFromFile(HFString(L"" FRAMEWORK_LOG_CONFIG));
    const int line = Probe::LogSite();
    // The capture's own configuration is loaded again before the working folder is restored. Later
    // logging then no longer goes to the shipped configuration's file.
    Logger::ConfigureFromFile(HFString(std::wstring(capture.logFile().begin(), capture.logFile().end()).c_str()));
    std::filesystem::current_path(before);

    std::ifstream file(capture.folder() + "/HalvernFramework.log");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("HF_PROBE"), std::string::npos) << text;
    // The shipped layout writes the source file and line as "file:line", using the line that
    // LogSite returned.
    EXPECT_NE(text.find("framework_logger_test.cpp:" + std::to_string(line)), std::string::npos) << text;
    EXPECT_NE(text.find("HalvernFramework::Probe::LogSite"), std::string::npos) << text;
    EXPECT_NE(text.find("[ERROR] probe 7"), std::string::npos) << text;
}

TEST(FrameworkLogger, ReconfiguringWhileOtherThreadsLog)
{
    LogCapture capture;
    const std::string quiet = capture.writeConfiguration(
        "quiet.cfg", "log4cplus.rootLogger=TRACE, N\nlog4cplus.appender.N=log4cplus::NullAppender\n");
    const HFString path(std::wstring(quiet.begin(), quiet.end()).c_str());
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    // Four threads log in two categories, chosen by t % 2, while the main thread reloads a
    // configuration whose appender discards everything. The test passes when it ends without a
    // crash or a hang.
    for (int t = 0; t < 4; ++t) {
        loggers.emplace_back([&stop, t] {
            const Logger::SLogger logger = Logger::GetLogger(t % 2 ? L"HF_A" : L"HF_B");
            // Each thread checks isEnabledFor before logging, as the HF_LOG sites do. Both the
            // check and the logging call race with the reconfiguration.
            for (int i = 0; !stop; ++i)
                if (logger.isEnabledFor(Logger::LEVEL_TRACE))
                    logger.log(Logger::LEVEL_TRACE, "f", "g", i, L"message %d from %d", i, t);
        });
    }
    for (int i = 0; i < 200; ++i)
        Logger::ConfigureFromFile(path);
    // The threads hold stop by reference, so they must all be joined before the function returns
    // and stop goes away.
    stop = true;
    for (std::thread& thread : loggers)
        thread.join();
}

// A configuration that log4cplus cannot follow: an appender of no known class.
TEST(FrameworkLogger, Log4cplusSaysWhatItCannotDoOnlyWhenTheConfigurationAsks)
{
    LogCapture capture;
    const struct {
        const char* name;
        const char* properties;
        bool said;
    } cases[] = {
        {"quiet mode off", "log4cplus.quietMode=false\n", true},
        {"internal debugging on", "log4cplus.configDebug=true\n", true},
        {"neither, after both", "", false},
    };
    // Every case rewrites the same unknown.cfg. The last case, without either setting, shows that
    // the earlier settings do not carry over to a later load.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = capture.writeConfiguration(
            "unknown.cfg",
            std::string(c.properties) + "log4cplus.rootLogger=INFO, X\nlog4cplus.appender.X=no::SuchAppender\n");
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        Logger::ConfigureFromFile(HFString(std::wstring(path.begin(), path.end()).c_str()));
        HF_LOG(L"HF_PROBE", Logger::LEVEL_ERROR, L"[ERROR] probe");
        // Both streams are joined, so the check holds whichever of them log4cplus writes its
        // "log4cplus:" lines to.
        const std::string said = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.find("log4cplus:") != std::string::npos, c.said) << said;
    }
}

// Programs that load the framework, run from a folder with or without the
// log configuration: the search dialog's gallery page (ScoutDlg loaded by
// name, as TesselApp's Add Printer opens it). Nothing of log4cplus's own
// reaches their standard error stream; the configuration, when found,
// writes its log.
TEST(FrameworkLogger, ProgramsSayNothingOfLog4cplusAndLogAsConfigured)
{
    // The dialog searches as it opens: in a network of the test's own.
    std::string why;
    // Without a network namespace the dialog's search cannot run in isolation, so the test is
    // skipped and the reason is reported.
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    const std::filesystem::path before = std::filesystem::current_path();
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "with the configuration" : "without a configuration");
        LogCapture capture;
        const std::string folder = capture.folder() + "/run";
        std::filesystem::create_directories(folder + "/runtime");
        // The folder used as XDG_RUNTIME_DIR is limited to its owner, which the XDG base directory
        // rules require of a runtime directory.
        std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
        if (configured)
            std::filesystem::copy_file(FRAMEWORK_LOG_CONFIG, folder + "/WinDebugAndFile.cfg");
        // Run from the folder, with a registry, a data folder and a runtime
        // folder (the dialog's modal guard) of its own.
        std::filesystem::current_path(folder);
        tessel::harness::ChildProcess gallery;
        gallery.SendStandardErrorTo(folder + "/stderr.txt");
        const bool started =
            gallery.Start({program, "--page", "search-dialog", "--snapshot", folder + "/dialog.png"},
                          {"TESSEL_REGISTRY=" + folder + "/registry.db", "XDG_DATA_HOME=" + folder + "/runtime",
                           "XDG_RUNTIME_DIR=" + folder + "/runtime"});
        // The working folder is restored right after Start and before the assertion. A failed
        // start therefore does not leave the rest of the test run inside the temporary folder.
        std::filesystem::current_path(before);
        ASSERT_TRUE(started);
        EXPECT_EQ(gallery.Wait(tessel::harness::kChildWaitMs), 0) << "the gallery page did not end well";

        std::ifstream errors(folder + "/stderr.txt");
        // rfind with position 0 is a prefix test: no stderr line may begin with "log4cplus:".
        for (std::string line; std::getline(errors, line);)
            EXPECT_NE(line.rfind("log4cplus:", 0), 0u) << line;
        std::ifstream log(folder + "/HalvernFramework.log");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        // " HF_" matches a framework category name as the layout writes it. Without a
        // configuration the log file must not be created at all.
        if (configured)
            EXPECT_NE(text.find(" HF_"), std::string::npos) << "the framework's records: " << text;
        else
            EXPECT_FALSE(std::filesystem::exists(folder + "/HalvernFramework.log"));
    }
}
