// Target printer detection against printer-sim: network printers in test
// hosts of the test's own network, USB printers on printer-sim's USB face.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/discovery/SNMPDeviceQueries.h"
#include "app/program/AppSettings.h"
#include "app/wizard/CZELClientHelper.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "support/CStringPrinter.h"
#include "support/ProbeResponder.h"
#include "tessel/clock.h"
#include "tessel/debug.h"
#include "tessel/registry.h"
#include "testing/temp_folder.h"
#include "win/wtext.h"

using tessel::harness::ChildProcess;
using tessel::harness::NetnsTest;
using tessel::harness::TestHost;

namespace {

// TesselApp.ini with the model filter, and a registry of the test's own.
class DetectionTest : public NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        tessel::platform::SetRegistryDatabase((folder.Native() + "/registry.db").c_str());
        UseModelFilter("LX-4200");
    }
    void TearDown() override
    {
        tessel::platform::SetTimeScale(1);
        tessel::platform::SetRegistryDatabase(nullptr);
        gAppSettings = AppSettings();
        NetnsTest::TearDown();
    }

    void UseModelFilter(const std::string& model)
    {
        folder.Write("TesselApp.ini", model.empty() ? "[TesselApp]\n" : "[TesselApp]\nModelID=" + model + "\n");
        gAppSettings.iniPath = folder.Path(L"TesselApp.ini").c_str();
    }

    // printer-sim in a new test host; its address.
    std::string StartPrinter(ChildProcess& printer, std::vector<std::string> options = {})
    {
        TestHost* host = AddHost();
        if (!host)
            return std::string();
        std::vector<std::string> arguments = {"--snmp", "--probe", "--firmware", "HLX4200_V1.00.01.10"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        if (!tessel::harness::StartPrinterSim(printer, arguments, host))
            return std::string();
        return host->IPv4();
    }

    static size_t Count(const std::vector<std::wstring>& lines, const std::wstring& text)
    {
        size_t n = 0;
        for (const std::wstring& line : lines)
            n += line.find(text) != std::wstring::npos ? 1 : 0;
        return n;
    }

    TempFolder folder;
};

std::wstring WideText(const std::string& text)
{
    return tessel::platform::Utf8ToWide(text);
}

CString Wide(const std::string& text)
{
    return WideText(text).c_str();
}

}  // namespace

TEST_F(DetectionTest, FindsTheNetworkPrinterOfTheModelAfterTheProbe)
{
    ChildProcess printer;
    // A location of 70 characters, some of two bytes in UTF-8: 64 are shown.
    const std::string location = "Lab 2, B\xC3\xBCro 7, second floor beside the east stairs, desk 42 ABCDEFGHIJ";
    const std::string address = StartPrinter(printer, {"--location", location});
    ASSERT_FALSE(address.empty());
    tessel::platform::DebugOutputCapture trace;
    CZELClientHelper helper;
    AppDeviceInfoRecord record;
    ASSERT_TRUE(helper.FindNetworkDevice(Wide(address), &record));
    EXPECT_EQ(record.ipAddress, Wide(address));
    EXPECT_EQ(record.portName, Wide(address));
    EXPECT_EQ(record.connectionKind, 0);
    EXPECT_EQ(record.found, 1);
    EXPECT_EQ(record.modelName, L"Halvern LX-4200");
    EXPECT_EQ(record.serialNumber, L"HLX4200000001");
    EXPECT_EQ(record.firmwareVersion, L"HLX4200_V1.00.01.10");
    // The probe's reply triggered the check; its address shows in the trace.
    EXPECT_EQ(
        Count(trace.Messages(), L"[Try/SNMP] [LX-4200] is found in [Halvern LX-4200 : " + WideText(address) + L"]"),
        1u);

    EXPECT_TRUE(helper.CheckNetworkDevice(Wide(address)));
    EXPECT_EQ(helper.GetFirmwareVersion(&record), L"HLX4200_V1.00.01.10");
    helper.GetPrinterLocation(&record);
    EXPECT_EQ(record.location, L"Lab 2, B\u00fcro 7, second floor beside the east stairs, desk 42 ABCD");
}

TEST_F(DetectionTest, AnotherModelOrNoAddressIsNotFound)
{
    ChildProcess printer;
    const std::string address = StartPrinter(printer);
    ASSERT_FALSE(address.empty());
    CZELClientHelper helper;
    AppDeviceInfoRecord record;
    UseModelFilter("LX-9000");
    EXPECT_FALSE(helper.FindNetworkDevice(Wide(address), &record));

    // Without an address every reply is only traced.
    UseModelFilter("LX-4200");
    tessel::platform::DebugOutputCapture trace;
    EXPECT_FALSE(helper.FindNetworkDevice(L"", &record));
    EXPECT_EQ(Count(trace.Messages(), L"1 [Try/SNMP] SNMP is Error for " + WideText(address)), 1u);

    helper.GetPrinterLocation(&record);
    EXPECT_EQ(record.ipAddress, L"");
    EXPECT_EQ(record.location, L"Not Configured");
    EXPECT_FALSE(helper.CheckNetworkDevice(L""));
}

// Only whole replies of the probe count: a short datagram triggers no check.
TEST_F(DetectionTest, OnlyWholeProbeRepliesCount)
{
    TestHost* host = AddHost();
    ASSERT_NE(host, nullptr);
    ChildProcess printer;
    ASSERT_TRUE(printer.Start({"/proc/self/exe"}, {std::string("TESSEL_TEST_CHILD=") + kProbeResponderMode},
                              host->NamespaceFd()));
    ASSERT_EQ(printer.Hear(), "ready");
    tessel::platform::DebugOutputCapture trace;
    CZELClientHelper helper;
    AppDeviceInfoRecord record;
    EXPECT_FALSE(helper.FindNetworkDevice(L"", &record));
    EXPECT_EQ(Count(trace.Messages(), L"[Try/SNMP] SNMP is Error for"), 1u);
}

// A device that keeps answering the probe, short datagrams and its whole
// reply in turn: the search ends at its end, and the device's reply is taken
// once (traced once without an address; with one it triggers at most one
// check of the printer asked for, besides the first, pending one).
TEST_F(DetectionTest, AStreamAtTheProbePortEndsTheSearchAndCountsOnce)
{
    ChildProcess printer;
    const std::string address = StartPrinter(printer);
    ASSERT_FALSE(address.empty());
    UseModelFilter("LX-9000");           // the printer asked for is not of the package's model
    tessel::platform::SetTimeScale(10);  // receive time-outs of 100 ms (TearDown sets it back)
    std::vector<size_t> sizes;
    for (int i = 0; i < 500; ++i)
        sizes.insert(sizes.end(), {1, kProbePacketSize});
    const struct {
        std::string target;
        std::wstring counted;
        size_t most;
    } cases[] = {
        {"", L"1 [Try/SNMP] SNMP is Error for 10.77.0.77", 1},
        {address, L"1 for New OID is OSNMP_SUCCESS", 3},  // pending, the printer's reply, the stream's
    };
    for (const auto& c : cases) {
        ProbeResponder streamer(sizes, "", std::chrono::milliseconds(10), "10.77.0.77");  // ten seconds
        ASSERT_TRUE(streamer.Bound());
        tessel::platform::DebugOutputCapture trace;
        CZELClientHelper helper;
        AppDeviceInfoRecord record;
        EXPECT_FALSE(helper.FindNetworkDevice(Wide(c.target), &record)) << c.target;
        EXPECT_FALSE(streamer.StreamEnded()) << c.target << ": the search waited for the stream's end";
        const size_t count = Count(trace.Messages(), c.counted);
        EXPECT_GE(count, 1u) << c.target;
        EXPECT_LE(count, c.most) << c.target;
    }
}

// A printer that reports another address as its own is not the printer asked for.
TEST_F(DetectionTest, FirmwareVersionOnlyFromThePrinterAsked)
{
    ChildProcess printer;
    const std::string address = StartPrinter(printer, {"--ip-address", "10.77.0.99"});
    ASSERT_FALSE(address.empty());
    CString version = L"unchanged";
    GetNetworkFirmwareVersion(Wide(address), L"", L"", &version, L"");
    EXPECT_EQ(version, L"unchanged");
}

TEST_F(DetectionTest, UsbPrinterByItsPortNameInAnyCase)
{
    const std::string socketPath = folder.Native() + "/usb.sock";
    ChildProcess printer;
    ASSERT_TRUE(
        tessel::harness::StartPrinterSim(printer, {"--usb-socket", socketPath, "--firmware", "HLX4200_V1.00.01.10"}));
    setenv("TESSEL_USB_SIM", socketPath.c_str(), 1);

    CZELClientHelper helper;
    AppDeviceInfoRecord record;
    ASSERT_TRUE(helper.FindUSBDevice(L"USB001", &record));
    EXPECT_EQ(record.portName, L"USB001");
    EXPECT_EQ(record.connectionKind, 1);
    EXPECT_EQ(record.modelName, L"Halvern LX-4200");
    EXPECT_EQ(record.deviceName, record.printerName);
    EXPECT_EQ(record.firmwareVersion, L"HLX4200_V1.00.01.10");
    EXPECT_TRUE(helper.FindUSBDevice(L"usb001", &record));

    // Another port: the record of the last printer of the model looked at.
    EXPECT_FALSE(helper.FindUSBDevice(L"USB002", &record));
    EXPECT_EQ(record.portName, L"USB001");

    helper.GetPrinterLocation(&record);
    EXPECT_EQ(record.location, L"Not Available");
    EXPECT_EQ(helper.GetFirmwareVersion(&record), L"HLX4200_V1.00.01.10");

    UseModelFilter("");
    record.portName = L"kept";
    EXPECT_FALSE(helper.FindUSBDevice(L"USB001", &record));
    EXPECT_EQ(record.portName, L"");
}
