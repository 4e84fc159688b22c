#include "support/PrinterTestBed.h"

#include <cstdlib>

#include "app/wizard/AppSettings.h"
#include "app/wizard/CZELClientHelper.h"

void PrinterTestBed::SetUp()
{
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    UsbPrinters::SetUp();
}

void PrinterTestBed::TearDown()
{
    gAppSettings = AppSettings();
    CZELClientHelper::JoinRequestWorkers();
    UsbPrinters::TearDown();
}

void PrinterTestBed::WriteIni(const std::string& lines)
{
    folder.Write("TesselApp.ini", "[TesselApp]\n" + lines);
    gAppSettings.iniPath = folder.Path(L"TesselApp.ini").c_str();
}

std::string PrinterTestBed::StartHost(const std::vector<std::string>& options)
{
    std::string why;
    tessel::harness::TestHost* host = network.AddHost(&why);
    EXPECT_NE(host, nullptr) << why;
    if (!host)
        return std::string();
    sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
    std::vector<std::string> argv = {PRINTER_SIM};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!host->Spawn(*sims.back(), argv) || !sims.back()->WaitForLine("ready", 20000))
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
