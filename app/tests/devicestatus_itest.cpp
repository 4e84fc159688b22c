// The device-list page's device details without its windows: a record's
// status text from a USB printer and from a network printer's
// status-monitor document, the direct USB enumeration and the network probe,
// against simulated USB printers and printer-sim test hosts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/CZELClientHelper.h"
#include "engine/util/UsbPrinterPorts.h"
#include "support/CStringPrinter.h"
#include "support/PrinterTestBed.h"
#include "support/ProbeResponder.h"
#include "tessel/clock.h"
#include "tessel/debug.h"
#include "win/handle.h"
#include "win/wtext.h"

namespace {

// Device ID given to the simulated USB printers; its MDL field matches the ModelID that SetUp
// writes to the ini.
const char kDeviceId[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200;FWV:1;";

::testing::Environment* const kWorkFolder = ::testing::AddGlobalTestEnvironment(new WorkFolderEnvironment);

CString Wide(const std::string& text)
{
    // The temporary wide string lives until the end of the full expression, so the CString is
    // built from it before it goes away.
    return tessel::platform::Utf8ToWide(text).c_str();
}

class DeviceDetails : public PrinterTestBed {
protected:
    void SetUp() override
    {
        PrinterTestBed::SetUp();
        // Every test starts with LX-4200 as the ini model, which the enumeration and the probe
        // filter on.
        WriteIni("ModelID=LX-4200\n");
    }
    void TearDown() override
    {
        // Undoes the time scale of 10 that NetworkProbe sets, before the base class tears down, so
        // later tests run at normal speed.
        tessel::platform::SetTimeScale(1);
        PrinterTestBed::TearDown();
    }
};

}  // namespace

TEST_F(DeviceDetails, StatusTextOfAUsbPrinter)
{
    Plug("USB0000001", kDeviceId, {0x04});
    wchar_t path[kDevicePathChars] = {};
    // Only the path written into the buffer is used; the returned handle is closed at once.
    CloseHandle(GetUSBControlPortName(L"", L"USB001", nullptr, path));
    CDlgDeviceList page;
    AppDeviceInfoRecord record;
    // Kind 1 takes the USB branch of UpdateDeviceStatusText; the network test uses 0.
    record.connectionKind = 1;
    record.portName = L"USB001";
    record.devicePath = path;
    page.UpdateDeviceStatusText(record);
    EXPECT_EQ(record.statusText, L"USB printer status is not available");
    EXPECT_EQ(record.status, 5) << "the printer's answer is not kept";

    // A device path that cannot be opened leaves statusText untouched, so whatever text was there
    // before survives.
    record.devicePath = L"\\\\?\\usb#gone";
    record.statusText = L"as it was";
    page.UpdateDeviceStatusText(record);
    EXPECT_EQ(record.statusText, L"as it was") << "a path that does not open keeps the text";
}

TEST_F(DeviceDetails, StatusTextFromANetworkPrintersStatusTable)
{
    // One element, TonerLow, whose Status and Mask are eight bracketed bytes; the SNMP value below
    // is 03 02 00 …, whose byte 1 (0x02) masked with FF equals the Status byte 0x02, so the
    // element's STRING is expected as the text.
    const std::string table =
        "<StatusMonitorInfo><Status>"
        "<TonerLow STRING=\"Toner is low\" GeneralMSG=\"\"><Status>[00][02][00][00][00][00][00][00]</Status>"
        "<Mask>[00][FF][00][00][00][00][00][00]</Mask></TonerLow>"
        "</Status></StatusMonitorInfo>";
    // The host serves the table at /GlanceBoard/GB.xml on port 80 and answers the SNMP object with
    // those eight bytes; an empty address means it did not start.
    const std::string address =
        StartHost({"--snmp", "--http-port", "80", "--bind-any", "--answer", "/GlanceBoard/GB.xml=200:" + table,
                   "--snmp-value", "1.3.6.1.4.1.32473.11.5.1.1.9.15.0=hex:0302000000000000"});
    ASSERT_FALSE(address.empty());
    CDlgDeviceList page;
    AppDeviceInfoRecord record;
    record.connectionKind = 0;
    record.modelName = L"LX-4200";
    record.ipAddress = Wide(address);
    page.UpdateDeviceStatusText(record);
    EXPECT_EQ(record.statusText, L"Toner is low");
    EXPECT_EQ(record.statusElement, L"TonerLow");
    EXPECT_EQ(record.rawStatus[0], 0x03);
    EXPECT_EQ(record.rawStatus[1], 0x02);

    // A printer without the document: the network default.
    AppDeviceInfoRecord silent;
    // No host answers at this address, so neither the document nor the SNMP value comes back.
    silent.ipAddress = L"10.77.0.250";
    silent.modelName = L"LX-4200";
    page.UpdateDeviceStatusText(silent);
    EXPECT_EQ(silent.statusText, L"Network printer status is not available");
}

TEST_F(DeviceDetails, DirectUsbEnumerationByPortDescription)
{
    // The first printer's description matches the model only when case is ignored and it answers a
    // version; the second is another model; the third matches but gives no version, so only the
    // first should be kept.
    Plug("USB0000001", kDeviceId, {0x01}, "HLX4200_V1.00.01.10");
    Plug("USB0000002", "MFG:Halvern;CMD:PJL;MDL:XP-9000;FWV:1;", {0x01}, "HXP9000_V2.00");
    Plug("USB0000003", kDeviceId, {0x01});  // no version answer
    SetPortValue("USB0000001", L"Port Description", L"Halvern lx-4200 Series");
    SetPortValue("USB0000002", L"Port Description", L"Halvern XP-9000 Series");
    SetPortValue("USB0000003", L"Port Description", L"Halvern LX-4200 Series");
    CDlgDeviceList page;
    // Three stale entries show that the enumeration replaces the list rather than appending to it.
    page.ScoutUSBPrinters.resize(3);
    page.EnumerateUSBPrintersDirect();
    ASSERT_EQ(page.ScoutUSBPrinters.size(), 1u) << "the description names the model (any case) and a version came";
    const AppDeviceInfoRecord& record = page.ScoutUSBPrinters[0];
    EXPECT_EQ(record.portName, L"USB001");
    EXPECT_EQ(record.serialNumber, L"USB0000001");
    EXPECT_EQ(record.firmwareVersion, L"HLX4200_V1.00.01.10");
    EXPECT_EQ(record.connectionKind, 1);

    // With an empty ini there is no ModelID, and the enumeration must clear the list.
    WriteIni("");
    page.EnumerateUSBPrintersDirect();
    EXPECT_TRUE(page.ScoutUSBPrinters.empty()) << "no model: nothing";
}

TEST_F(DeviceDetails, NetworkProbe)
{
    // No --model is given, so this host reports the ini model; the other host reports XP-9000 and
    // must be skipped.
    const std::string package = StartHost(
        {"--snmp", "--probe", "--firmware", "HLX4200_V1.00.01.10", "--serial", "NET001", "--mac", "02:00:00:00:78:01"});
    const std::string other = StartHost({"--snmp", "--probe", "--model", "Halvern XP-9000", "--firmware",
                                         "HXP9000_V2.00", "--serial", "NET002", "--mac", "02:00:00:00:78:02"});
    ASSERT_FALSE(package.empty() || other.empty());
    // A device that keeps repeating the package printer's reply, ten seconds
    // long: the printer is listed once, and the search ends at its end (five
    // receive time-outs of 100 ms here).
    tessel::platform::SetTimeScale(10);
    // 1000 replies of kProbePacketSize bytes, one every 10 ms, each repeating the package host's
    // reply, so the same printer answers many times.
    ProbeResponder streamer(std::vector<size_t>(1000, kProbePacketSize), "", std::chrono::milliseconds(10), package);
    ASSERT_TRUE(streamer.Bound());
    tessel::platform::DebugOutputCapture trace;
    CDlgDeviceList page;
    // Two stale entries show that the probe replaces the list.
    page.ScoutNetworkPrinters.resize(2);
    page.ProbeNetworkPrinters();
    EXPECT_FALSE(streamer.StreamEnded()) << "the search waited for the stream's end";
    ASSERT_EQ(page.ScoutNetworkPrinters.size(), 1u) << "only the printer of the ini model, once";
    const AppDeviceInfoRecord& record = page.ScoutNetworkPrinters[0];
    EXPECT_EQ(record.ipAddress, Wide(package));
    EXPECT_EQ(record.portName, Wide(package));
    EXPECT_EQ(record.vendorName, L"Halvern");
    EXPECT_EQ(record.firmwareVersion, L"HLX4200_V1.00.01.10");
    EXPECT_EQ(record.serialNumber, L"NET001");
    EXPECT_EQ(record.status, 2);
    // Exactly one loop-end trace line and one "is found" line show that the receive loop ended
    // once and the repeated replies were taken as one printer.
    size_t ends = 0;
    size_t found = 0;
    for (const std::wstring& line : trace.Messages()) {
        ends += line == L"End of While loop\n" ? 1 : 0;
        found += line.find(L"[Try/SNMP] [LX-4200] is found in") != std::wstring::npos ? 1 : 0;
    }
    EXPECT_EQ(ends, 1u);
    EXPECT_EQ(found, 1u);
}
