// Network printers found and asked over SNMP: printer-sim in a test host of
// a network of the test's own.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/util/DeviceListUtil.h"
#include "engine/util/SNMPHelper.h"
#include "engine/util/SysUtil.h"
#include "engine/util/ZIZNetDeviceInfo.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "tessel/spooler.h"
#include "win/winspool.h"

namespace sp = tessel::platform::spooler;
using tessel::harness::ChildProcess;
using tessel::harness::TempRegistry;
using tessel::harness::TestHost;

namespace {

// Device-ID text handed to the simulator; FoundAtItsAddressWithStatusAndTexts expects
// record.deviceId to come back equal to it, character for character.
const char kNetDeviceId[] = "MFG:Halvern;CMD:PJL;MDL:XP-1000;CLS:PRINTER;DES:Halvern XP-1000;";

// Each test builds a fresh fixture, so every test gets its own TempRegistry, and AddHost from
// NetnsTest supplies hosts on the test's network.
class NetPrinters : public tessel::harness::NetnsTest {
protected:
    // printer-sim in a new host, with the maker's status and extension objects.
    TestHost* StartPrinter(ChildProcess& sim, const std::string& status, const std::string& serial = "SN-NET1")
    {
        // AddHost can return null; the caller then gets nullptr back, and its ASSERT_TRUE(host)
        // ends the test.
        TestHost* host = AddHost();
        if (!host)
            return nullptr;
        // The status OID answers with the caller's raw bytes, and the extension OID answers with a
        // fixed text that GetTextBySNMP and extInfo are later compared against.
        const std::vector<std::string> args = {"--snmp",
                                               "--serial",
                                               serial,
                                               "--model",
                                               "XP-1000 Series",
                                               "--device-id",
                                               kNetDeviceId,
                                               "--snmp-value",
                                               std::string(kStatusOid) + "=" + status,
                                               "--snmp-value",
                                               std::string(kExtensionTextOid) + "=Tray 2 fitted"};
        // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
        // returning void. A failed start still returns the host, so the test fails later at its
        // own checks.
        EXPECT_TRUE(tessel::harness::StartPrinterSim(sim, args, host));
        return host;
    }

    // Builds the CString from the narrow text through CString's char* constructor.
    static CString Wide(const std::string& text) { return CString(text.c_str()); }

    TempRegistry registry;
};

}  // namespace

TEST_F(NetPrinters, FoundAtItsAddressWithStatusAndTexts)
{
    ChildProcess sim;
    // Nine status bytes, more than the eight recorded, so rawStatus[7] holds the eighth byte,
    // 0x17.
    TestHost* host = StartPrinter(sim, "\x06\x11\x12\x13\x14\x15\x16\x17\x18");
    ASSERT_TRUE(host);
    DeviceInfoRecord stored;
    // Passing &stored makes FindDevice also fill this second record, which is checked below.
    ZIZNetDeviceInfo info(&stored);
    DeviceInfoRecord record;
    record.ipAddress = Wide(host->IPv4());
    int useCaller = 1;
    ASSERT_TRUE(info.FindDevice(&record, &useCaller));
    EXPECT_EQ(record.found, 1);
    EXPECT_EQ(record.connectionKind, 0);
    EXPECT_STREQ(record.serialNumber, L"SN-NET1");
    EXPECT_STREQ(record.deviceId, Wide(kNetDeviceId));
    EXPECT_STREQ(record.modelName, L"XP-1000");
    EXPECT_STREQ(record.printerName, L"Halvern XP-1000 Series");
    EXPECT_EQ(record.status, 4);
    EXPECT_EQ(record.rawStatus[7], 0x17);
    EXPECT_STREQ(stored.serialNumber, L"SN-NET1");
    EXPECT_EQ(stored.status, 4);
    EXPECT_STREQ(info.GetTextBySNMP(), L"Tray 2 fitted");

    // Found once: later calls copy, even with the printer silent.
    sim.Stop();
    DeviceInfoRecord again;
    again.ipAddress = record.ipAddress;
    ASSERT_TRUE(info.FindDevice(&again, &useCaller));
    EXPECT_STREQ(again.serialNumber, L"SN-NET1");
    DeviceInfoRecord copy;
    // CopyDeviceInfo returns 1 and fills the copy from what the earlier find kept, without asking
    // the stopped simulator.
    EXPECT_EQ(info.CopyDeviceInfo(&copy), 1);
    EXPECT_STREQ(copy.printerName, L"Halvern XP-1000 Series");

    // A printer that does not answer: status 5, still a valid status.
    int status = 0;
    EXPECT_TRUE(info.GetDeviceStatus(&status, false));
    EXPECT_EQ(status, 5);
    CString text = L"kept";
    // The failed query leaves the caller's text as "kept" but empties the text GetTextBySNMP
    // returns.
    EXPECT_FALSE(info.QueryTextBySNMP(&text));
    EXPECT_STREQ(text, L"kept");
    EXPECT_STREQ(info.GetTextBySNMP(), L"");
}

TEST_F(NetPrinters, StatusWithANewLookUpIsThePrinters)
{
    ChildProcess sim;
    // A single status byte: status still comes out as 3, but rawStatus keeps its zeroes.
    TestHost* host = StartPrinter(sim, "\x02");
    ASSERT_TRUE(host);
    ZIZNetDeviceInfo info;
    DeviceInfoRecord record;
    record.ipAddress = Wide(host->IPv4());
    int useCaller = 1;
    ASSERT_TRUE(info.FindDevice(&record, &useCaller));
    EXPECT_EQ(record.status, 3);
    EXPECT_EQ(record.rawStatus[0], 0) << "fewer than eight bytes leave the status bytes";
    int status = 0;
    // Both calls ask the running simulator and agree on 3.
    EXPECT_TRUE(info.GetDeviceStatus(&status, true));
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(info.QueryDeviceStatus(&status, false));
    EXPECT_EQ(status, 3);
}

TEST_F(NetPrinters, NoFlagsNobodyThereAndNoAddress)
{
    ChildProcess sim;
    TestHost* host = StartPrinter(sim, "\x08");
    ASSERT_TRUE(host);
    DeviceInfoRecord record;
    record.ipAddress = Wide(host->IPv4());
    // 9 is preset so the test can see whether QueryStatusBySNMP writes the status at all.
    record.status = 9;
    ZIZNetDeviceInfo info(&record);
    EXPECT_TRUE(info.QueryStatusBySNMP(&record));
    EXPECT_EQ(record.status, 9) << "no flag leaves the status";
    BYTE bytes[8] = {};
    // SNMPHelper, given the same bytes, writes 5 where ZIZNetDeviceInfo left 9.
    EXPECT_TRUE(SNMPHelper().GetDeviceStatusBySNMP(&record, bytes, sizeof bytes));
    EXPECT_EQ(record.status, 5) << "the maker's library reads no flag as 5";

    // A host with no simulator, so nothing answers at its address.
    TestHost* empty = AddHost();
    ASSERT_TRUE(empty);
    DeviceInfoRecord stored;
    ZIZNetDeviceInfo nobody(&stored);
    DeviceInfoRecord missing;
    missing.ipAddress = Wide(empty->IPv4());
    missing.status = 2;
    int useCaller = 1;
    // The failed find still writes status 5 into both the queried record and the stored one.
    EXPECT_FALSE(nobody.FindDevice(&missing, &useCaller));
    EXPECT_EQ(missing.status, 5);
    EXPECT_EQ(stored.status, 5);

    DeviceInfoRecord noAddress;
    noAddress.status = 7;
    // The record with no address is both the stored and the queried record; the find fails before
    // any look-up and leaves 7 in place.
    ZIZNetDeviceInfo unaddressed(&noAddress);
    EXPECT_FALSE(unaddressed.FindDevice(&noAddress, &useCaller));
    EXPECT_EQ(noAddress.status, 7);
}

TEST_F(NetPrinters, InstalledNetworkPrintersThatAnswer)
{
    ChildProcess sim;
    TestHost* host = StartPrinter(sim, "\x01\x21\x22\x23\x24\x25\x26\x27");
    ASSERT_TRUE(host);
    // No simulator runs here; the Quiet port reaches it through its IPAddress text only.
    TestHost* silent = AddHost();
    ASSERT_TRUE(silent);
    ASSERT_EQ(sp::InstallStandardMonitors(), ERROR_SUCCESS);
    // The answering port carries its address in HostName, and its name is IP_ followed by the
    // address.
    sp::Port answering(L"IP_" + std::wstring(Wide(host->IPv4()).GetString()), sp::kStandardTcpIpMonitor);
    answering.texts = {{L"HostName", std::wstring(Wide(host->IPv4()).GetString())}};
    ASSERT_EQ(sp::AddPort(answering), ERROR_SUCCESS);
    sp::Port quiet(L"Quiet", sp::kStandardTcpIpMonitor);
    quiet.texts = {{L"IPAddress", std::wstring(Wide(silent->IPv4()).GetString())}};
    ASSERT_EQ(sp::AddPort(quiet), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Office", L"Halvern XP-1000 Series", answering.name}), ERROR_SUCCESS);
    ASSERT_EQ(sp::AddPrinter({L"Basement", L"Halvern XP-1000 Series", L"Quiet"}), ERROR_SUCCESS);

    std::vector<DeviceInfoRecord> usb;
    std::vector<DeviceInfoRecord> network;
    // Only Office, whose port answers SNMP, lands in the network list. Basement's silent port
    // leaves it out, and nothing is on a USB port.
    SysUtil().GetInstalledPrintersByConnection(&usb, &network);
    EXPECT_TRUE(usb.empty());
    ASSERT_EQ(network.size(), 1u);
    EXPECT_STREQ(network[0].deviceName, L"Office");
    EXPECT_STREQ(network[0].serialNumber, L"SN-NET1");
    EXPECT_EQ(network[0].status, 2);
    // The second byte of the simulator's status bytes, copied into the record.
    EXPECT_EQ(network[0].rawStatus[1], 0x21);
    EXPECT_STREQ(network[0].extInfo, L"Tray 2 fitted");
    // Called at the end of the test so DeviceListUtil's static instance does not carry these
    // printers into later tests.
    DeviceListUtil::ReleaseInstance();
}
