// The settings dialog's copy of the framework logs without function names and
// starts no mDNS core.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scout/crypto/layer/CrAL.h"
#include "scout/framework/Cmn/Common/SInit.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/mDNSCore.h"

using namespace HalvernFramework;

TEST(FrameworkVariant, ConfigDeckRecordsCarryFileAndLineButNoFunction)
{
    // mkdtemp rewrites the XXXXXX suffix in place, so pattern must be a writable array; each run
    // gets a fresh folder for the log file.
    char pattern[] = "/tmp/framework-variant-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string configuration = folder + "/log.cfg";
    // Each record goes to records.log as file, line, bracketed function and message, so any
    // function name would appear between the brackets.
    std::ofstream(configuration) << "log4cplus.rootLogger=TRACE, F\n"
                                    "log4cplus.appender.F=log4cplus::FileAppender\n"
                                    "log4cplus.appender.F.File=" +
                                        folder +
                                        "/records.log\n"
                                        "log4cplus.appender.F.layout=log4cplus::PatternLayout\n"
                                        "log4cplus.appender.F.layout.ConversionPattern=%F|%L|[%M]|%m%n\n";
    Logger::ConfigureFromFile(HFString(std::wstring(configuration.begin(), configuration.end()).c_str()));
    HF_LOG(L"HF_CMN", Logger::LEVEL_ERROR, L"message %d", 1);
    // The expected line is the HF_LOG call's, so that call must stay directly above this one.
    const int line = __LINE__ - 1;

    std::ifstream file(folder + "/records.log");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("framework_variant_test.cpp|" + std::to_string(line) + "|[]|message 1"), std::string::npos)
        << text;
    std::filesystem::remove_all(folder);
}

TEST(FrameworkVariant, ConfigDeckStartsAndStopsWithoutTheMdnsCore)
{
    // With the core forced to fail its start, Initialize can succeed only if it never starts the
    // core.
    mDNSCore::SetStartFailureForTests(true);  // the core is never asked
    ASSERT_TRUE(SInit::Initialize());
    // The sixth count stays 0 while the other five are 1.
    const SInit::Counts started = {1, 1, 1, 1, 1, 0};
    EXPECT_TRUE(SInit::GetCounts() == started);
    SInit::Deinitialize();
    const SInit::Counts stopped = {0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(SInit::GetCounts() == stopped);
    // C_Initialize succeeding here shows the layer was closed by Deinitialize; C_Finalize then
    // balances this test's own start.
    EXPECT_EQ(C_Initialize(), CRAL_OK);  // finalised
    EXPECT_EQ(C_Finalize(), CRAL_OK);
    mDNSCore::SetStartFailureForTests(false);
}
