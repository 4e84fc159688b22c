// Network discovery against printer-sim and snmpd agents on test hosts of a
// network of the test's own.
#include <gtest/gtest.h>

#include <set>

#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "hfdll/DiscoverySDK/SNetDiscovery.h"
#include "hfdll/SNMPSDK/SSNMP.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/SnmpdAgent.h"
#include "support/TestText.h"

namespace HalvernFramework::DiscoverySDK {
namespace {

using Common::Net::SNetDeviceInfo;
using tessel::harness::ChildProcess;
using tessel::harness::TestHost;
typedef Inner::THFString<wchar_t> WString;
using snmptest::S;
using snmptest::W;

class NetDiscoveryTest : public tessel::harness::NetnsTest {
protected:
    // Each test runs on a network of its own set up by NetnsTest. When the base marks the test
    // skipped, SetUp returns before initialising SNMP.
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(SNMPSDK::SSNMP::Initialize());
    }
    void TearDown() override
    {
        // Deinitialises only when Initialize succeeded, so a skipped test does no SNMP teardown.
        if (SNMPSDK::SSNMP::IsInitialized())
            SNMPSDK::SSNMP::Deinitialize();
    }

    // A current printer, an older one without the maker's serial-number
    // object, and a Linux host's snmpd.
    void ThreeAgents()
    {
        // The three hosts' addresses follow the order in which they are added, which the expected
        // address sets rely on.
        printer = AddHost();
        older = AddHost();
        linux = AddHost();
        ASSERT_TRUE(printer && older && linux);
        ASSERT_TRUE(tessel::harness::StartPrinterSim(
            sims[0],
            {"--snmp", "--serial", "SN-1", "--device-id", "MFG:Halvern Printing;MDL:TQ-2020;CMD:PCL;MODE:PRN,SCN;",
             "--mac", "02:00:00:00:00:2a", "--location", "Raum \xC3\xA4", "--sys-name", "\"front\""},
            printer));
        ASSERT_TRUE(tessel::harness::StartPrinterSim(sims[1],
                                                     {"--snmp", "--serial", "OLD-7", "--no-private-serial",
                                                      "--device-id", "MFG:Halvern;MDL:DWG-300;", "--sys-name", "old"},
                                                     older));
        // GTEST_SKIP only leaves this helper, so every test checks IsSkipped after calling it.
        if (!tessel::harness::SnmpdAgent::Installed())
            GTEST_SKIP() << "snmpd is not installed";
        std::string why;
        ASSERT_TRUE(snmpd.Start(linux, {}, &why)) << why;
    }

    TestHost* printer = nullptr;
    TestHost* older = nullptr;
    TestHost* linux = nullptr;
    ChildProcess sims[2];
    tessel::harness::SnmpdAgent snmpd;
};

TEST_F(NetDiscoveryTest, FindDeviceByIPFillsWhatTheMaskSelects)
{
    ThreeAgents();
    if (IsSkipped())
        return;
    SNetDiscovery discovery;
    discovery.setProtocol(SNetDiscovery::PROTOCOL_IPV6);  // not consulted for one address
    SNetDeviceInfo info;
    // The vendor from the device ID is cut to its first word. The description is the simulator's
    // own system text, not taken from the device ID.
    ASSERT_TRUE(discovery.findDeviceByIP(W(printer->IPv4()).c_str(), info, 0xFB));
    EXPECT_EQ(S(info.getIpAddress()), L"10.77.0.2");
    EXPECT_EQ(S(info.getModelName()), L"TQ-2020");
    EXPECT_EQ(S(info.getVendorName()), L"Halvern");
    EXPECT_EQ(S(info.getSerialNumber()), L"SN-1");
    EXPECT_EQ(S(info.getDescription()), L"Halvern LX-4200 network printer");
    EXPECT_EQ(S(info.getSysName()), L"front");
    EXPECT_EQ(S(info.getSysLocation()), L"Raum \u00E4");
    EXPECT_EQ(info.getIfNumber(), 1);
    EXPECT_EQ(S(info.getMacAddress()), L"02 00 00 00 00 2A");

    // The older printer lacks the maker's serial number: SNMPv2c reports
    // that object missing and a second request reads the Printer MIB's.
    SNetDeviceInfo old;
    // The same discovery object also reaches the older printer over IPv6.
    ASSERT_TRUE(discovery.findDeviceByIP(W(older->IPv6()).c_str(), old, 0x09));
    EXPECT_EQ(S(old.getSerialNumber()), L"OLD-7");
    EXPECT_EQ(S(old.getModelName()), L"DWG-300");

    // Any answering agent conforms to "everything"; a scanner must say so.
    SNetDeviceInfo any;
    // snmpd has no device ID, so it is found only with a mask that does not ask for one, such as
    // 0x12.
    EXPECT_TRUE(discovery.findDeviceByIP(W(linux->IPv6()).c_str(), any, 0x12));
    EXPECT_EQ(S(any.getSysName()), L"snmpd-host");
    SNetDiscovery scanners(0x2, SNetDiscovery::PROTOCOL_BOTH);
    SNetDeviceInfo untouched;
    untouched.setSysName(L"kept");
    // With the device ID asked for (0x13) and scanners sought, snmpd fails, and the description
    // keeps its sys name.
    EXPECT_FALSE(scanners.findDeviceByIP(W(linux->IPv6()).c_str(), untouched, 0x13));
    EXPECT_EQ(S(untouched.getSysName()), L"kept");
    // The printer's mode lists SCN, so the scanner search succeeds over IPv6.
    EXPECT_TRUE(scanners.findDeviceByIP(W(printer->IPv6()).c_str(), untouched, 0x01));
    // SNMPv1 answers a request for a missing object with an error: no device.
    EXPECT_FALSE(discovery.findDeviceByIP(W(linux->IPv4()).c_str(), untouched, 0x01));
}

TEST_F(NetDiscoveryTest, BroadcastSearchListsEveryAgentWithAddressFixUp)
{
    ThreeAgents();
    if (IsSkipped())
        return;
    SNetDiscovery discovery;
    std::vector<SNetDeviceInfo> found;
    discovery.getDevices(found, true, 0x12);
    std::set<std::wstring> addresses, linkLocals;
    for (const SNetDeviceInfo& info : found) {
        std::wstring address = S(info.getIpAddress());
        // A zone suffix after % is dropped, so addresses compare without their interface part.
        addresses.insert(address.substr(0, address.find(L'%')));
        std::wstring linkLocal = S(info.getLinkLocalIpAddress());
        if (!linkLocal.empty())
            linkLocals.insert(linkLocal.substr(0, linkLocal.find(L'%')));
    }
    // Equal sizes mean that no address appears twice in found.
    EXPECT_EQ(found.size(), addresses.size());
    EXPECT_EQ(addresses, (std::set<std::wstring>{L"10.77.0.2", L"10.77.0.3", L"10.77.0.4", L"fe80::2", L"fe80::3",
                                                 L"fe80::4", L"fd77::2", L"fd77::3", L"fd77::4"}));
    EXPECT_EQ(linkLocals, (std::set<std::wstring>{L"fe80::2", L"fe80::3", L"fe80::4"}));

    // Device IDs wanted: only the printer that scans conforms when scanners
    // are sought (snmpd has no device ID: over SNMPv1 its answer is an
    // error, over v2c it lacks the object).
    for (SNetDiscovery::Protocol protocol : {SNetDiscovery::PROTOCOL_IPV4, SNetDiscovery::PROTOCOL_IPV6}) {
        SNetDiscovery scanners(0x2, protocol);
        // found is reused. The single expected model shows that entries from the earlier search do
        // not remain.
        scanners.getDevices(found, true, 0x01);
        std::set<std::wstring> models;
        for (const SNetDeviceInfo& info : found)
            models.insert(S(info.getModelName()));
        EXPECT_EQ(models, (std::set<std::wstring>{L"TQ-2020"})) << protocol;
    }
}

TEST_F(NetDiscoveryTest, FindDeviceByEtalonAndByFunctor)
{
    ThreeAgents();
    if (IsSkipped())
        return;
    SNetDiscovery discovery(L"public", SNetDiscovery::PROTOCOL_IPV4);
    SNetDeviceInfo etalon(W(older->IPv4()).c_str(), 9100);
    // Port 9100 does not survive: the etalon is overwritten with the found description, which has
    // the default port.
    ASSERT_TRUE(discovery.findDevice(etalon, 0x10));
    EXPECT_EQ(S(etalon.getSysName()), L"old");
    EXPECT_EQ(etalon.getPort(), SNetDeviceInfo().getPort());

    // A serial number that the mask never fills never matches.
    SNetDeviceInfo bySerial;
    bySerial.setSerialNumber(L"SN-1");
    EXPECT_FALSE(discovery.findDevice(bySerial, 0x10));

    struct Seek : ISNetSearchFunctor {
        bool operator()(const SNetDeviceInfo& info) override { return S(info.getSysName()) == L"snmpd-host"; }
    } seek;
    // The functor picks the snmpd host by its sys name.
    EXPECT_TRUE(discovery.findDevice(seek, 0x10));
    struct Count : ISNetForEachFunctor {
        void operator()(const SNetDeviceInfo&) override { ++n; }
        int n = 0;
    } count;
    discovery.forEachDevice(count, false, 0x10);
    EXPECT_EQ(count.n, 6) << "each agent answers on the default route and from the bridge's address";
}

TEST_F(NetDiscoveryTest, NoAnswerLeavesTheListAsTheProtocolSays)
{
    // This test never calls ThreeAgents, so no agent answers. The list starts with one default
    // entry: IPv4 leaves it as it was, while BOTH clears it.
    std::vector<SNetDeviceInfo> found(1);
    SNetDiscovery(15, SNetDiscovery::PROTOCOL_IPV4).getDevices(found, true, 0x10);
    EXPECT_EQ(found.size(), 1u);
    SNetDiscovery(15, SNetDiscovery::PROTOCOL_BOTH).getDevices(found, true, 0x10);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace HalvernFramework::DiscoverySDK
