/*
 * PrinterTestBed's SetUp skips unless the test gets its own network namespace, opens the two
 * device loggers, then runs the harness's printer setup. TearDown resets the global settings and
 * joins request workers before tearing that setup down. WorkFolderEnvironment keeps one static
 * TempFolder and points TMPDIR at it before the work folder is prepared.
 */
#include "support/PrinterTestBed.h"

#include <cstdlib>

#include "app/program/AppSettings.h"
#include "app/wizard/CZELClientHelper.h"
#include "hfdll/Logger/SLogger.h"
#include "sim/harness/PrinterSim.h"

void PrinterTestBed::SetUp()
{
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    HalvernFramework::Logger::SLogger::getInstance(L"HF_USB_SDK");
    HalvernFramework::Logger::SLogger::getInstance(L"HF_DISCOVERY_SDK");
    tessel::harness::UsbPrinters::SetUp();
}

void PrinterTestBed::TearDown()
{
    gAppSettings = AppSettings();
    CZELClientHelper::JoinRequestWorkers();
    tessel::harness::UsbPrinters::TearDown();
}

void PrinterTestBed::WriteIni(const std::string& lines)
{
    folder.Write("TesselApp.ini", "[TesselApp]\n" + lines);
    // The global settings only learn the INI's path after the file is written.
    gAppSettings.iniPath = folder.Path(L"TesselApp.ini").c_str();
}

std::string PrinterTestBed::StartHost(const std::vector<std::string>& options)
{
    std::string why;
    tessel::harness::TestHost* host = network.AddHost(&why);
    // A missing host is recorded as a failure, but the test goes on with an empty address.
    EXPECT_NE(host, nullptr) << why;
    if (!host)
        return std::string();
    // The process object is added to sims before it starts, so it is kept until the fixture ends
    // even when the start fails.
    sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
    if (!tessel::harness::StartPrinterSim(*sims.back(), options, host))
        return std::string();
    return host->IPv4();
}

TempFolder& WorkFolderEnvironment::Temp()
{
    static TempFolder temp;
    return temp;
}

void WorkFolderEnvironment::SetUp()
{
    // TMPDIR is overwritten and set before PrepareWorkFolder runs.
    setenv("TMPDIR", Temp().Native().c_str(), 1);
    ASSERT_TRUE(CZELClientHelper::PrepareWorkFolder());
}

void WorkFolderEnvironment::TearDown()
{
    CZELClientHelper::JoinRequestWorkers();
    CZELClientHelper::RemoveWorkFolder();
}

std::string WorkFolderEnvironment::Work()
{
    return Temp().Native() + "/ZEL";
}
