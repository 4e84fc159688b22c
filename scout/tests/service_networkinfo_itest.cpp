// The wrapper's SNMP queries of one network printer, against printer-sim and
// snmpd in test hosts and against a peer that answers oddly.
#include <gtest/gtest.h>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/VendorName.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/SnmpPeer.h"
#include "sim/harness/SnmpdAgent.h"
#include "support/ScoutDlgHost.h"

namespace scout_test {
namespace {

using tessel::harness::ChildProcess;
using tessel::harness::SnmpdAgent;
using tessel::harness::SnmpPeer;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;

// The standard interface table's MAC column; its rows .1 and .2 are interfaces 1 and 2, and
// GetMacAddressByWalk walks from this root.
const wchar_t* const kColumn = L"1.3.6.1.2.1.2.2.1.6";
// The snmpd agent is configured to answer this object with an empty octet string, so the wrapper
// gets a status answer with no byte in it.
const char* const kStatus = "1.3.6.1.4.1.32473.11.5.1.1.9.15.0";

std::wstring Wide(const std::string& text)
{
    // Each char is widened on its own, with no UTF-8 decoding; that is enough for the dotted IPv4
    // addresses it is given.
    return std::wstring(text.begin(), text.end());
}

// Printers whose status bytes and interface tables differ, and snmpd without
// a Printer MIB: its sysDescr an INTEGER and an empty status byte.
class NetworkInfo : public ScoutDlgHost {
protected:
    // Runs once per suite. Any failure leaves its reason in s_skip and returns early, and every
    // test's SetUp then skips with that reason.
    static void SetUpTestSuite()
    {
        std::string why;
        if (!TestNetwork::EnterOwnNamespace(&why)) {
            s_skip = why;
            return;
        }
        s_network = new TestNetwork;
        // Each row adds printer-sim arguments for one host. Printer(n) indexes by row position:
        // row 1 drops interface 2's MAC, row 2 answers five bytes there, and row 3 has three
        // interfaces with rows 1 and 2 dropped.
        const std::vector<std::vector<std::string>> printers = {
            {"--status-byte", "07", "--if-number", "2", "--mac", "02:00:00:00:00:10", "--ext-device-id", "EXT-ID",
             "--snmp-value", "1.3.6.1.4.1.32473.11.5.11.81.10.1.5.0=kind nine", "--snmp-value",
             "1.3.6.1.4.1.32473.11.5.1.12.2.5.0=other kinds"},
            {"--status-byte", "03", "--if-number", "2", "--mac", "02:00:00:00:00:20", "--snmp-drop",
             "1.3.6.1.2.1.2.2.1.6.2"},
            {"--status-byte", "01", "--if-number", "2", "--mac", "02:00:00:00:00:30", "--snmp-value",
             "1.3.6.1.2.1.2.2.1.6.2=hex:0102030405"},
            {"--status-byte", "08", "--if-number", "3", "--mac", "02:00:00:00:00:40", "--snmp-drop",
             "1.3.6.1.2.1.2.2.1.6.1", "--snmp-drop", "1.3.6.1.2.1.2.2.1.6.2"},
        };
        for (const auto& extra : printers) {
            TestHost* host = s_network->AddHost(&why);
            // The process is stored before it starts, so TearDownTestSuite deletes it even when
            // the start fails.
            s_sims.push_back(new ChildProcess);
            std::vector<std::string> arguments = {"--snmp"};
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            // A null host from AddHost also skips the whole suite; why carries the message from
            // whichever call failed.
            if (!host || !tessel::harness::StartPrinterSim(*s_sims.back(), arguments, host)) {
                s_skip = "printer-sim did not start: " + why;
                return;
            }
            s_printers.push_back(host->IPv4());
        }
        // snmpd is optional. When it is missing or fails to start, s_snmpdAddress stays empty and
        // only the snmpd halves of the tests skip.
        if (SnmpdAgent::Installed()) {
            TestHost* host = s_network->AddHost(&why);
            tessel::harness::SnmpdOptions options;
            // sysDescr is overridden to the INTEGER 42, which EachKindReadsItsObject expects back
            // as the text "42".
            options.extraConfig = {"override 1.3.6.1.2.1.1.1.0 integer 42",
                                   std::string("override ") + kStatus + " octet_str \"\""};
            s_snmpd = new SnmpdAgent;
            if (host && s_snmpd->Start(host, options, &why))
                s_snmpdAddress = host->IPv4();
        }
    }
    static void TearDownTestSuite()
    {
        // The processes and the agent are deleted before the network that holds their hosts.
        for (ChildProcess* sim : s_sims)
            delete sim;
        s_sims.clear();
        delete s_snmpd;
        s_snmpd = nullptr;
        delete s_network;
        s_network = nullptr;
    }
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so the base SetUp does not run for a skipped suite.
        if (!s_skip.empty())
            GTEST_SKIP() << s_skip;
        ScoutDlgHost::SetUp();
        SetVendorName(L"");
    }

    CString Printer(size_t n) const { return Wide(s_printers.at(n)).c_str(); }

    static inline std::string s_skip;
    static inline TestNetwork* s_network = nullptr;
    static inline std::vector<ChildProcess*> s_sims;
    static inline std::vector<std::string> s_printers;
    static inline SnmpdAgent* s_snmpd = nullptr;
    static inline std::string s_snmpdAddress;
};

TEST_F(NetworkInfo, TheStatusByteGivesTheStatusText)
{
    HFWrapper wrapper;
    const struct {
        size_t printer;
        const wchar_t* status;
        int result;
    } cases[] = {{0, L"Error", 1}, {1, L"Warning", 1}, {2, L"Normal", 1}, {3, L"unchanged", 1}};
    for (const auto& c : cases) {
        CString status = L"unchanged";
        EXPECT_EQ(wrapper.GetNetworkInfo(Printer(c.printer), &status, 5), c.result) << c.printer;
        EXPECT_EQ(status, c.status) << c.printer;
    }
    // The session came from the vendor's record, which now holds SNMPv1 "public".
    auto record = HalvernFramework::SNMPSDK2::SSNMPConfigStorageFactory::CreateDefault(L"");
    ASSERT_TRUE(record);
    // Checked after the printer calls, which wrote the record's SNMP version as 1.
    EXPECT_EQ(record->getVersion(), 1u);
    if (s_snmpdAddress.empty())
        GTEST_SKIP() << "snmpd is not installed";
    CString status = L"unchanged";
    // The empty status octets give result 0 and leave the text untouched.
    EXPECT_EQ(wrapper.GetNetworkInfo(Wide(s_snmpdAddress).c_str(), &status, 5), 0);
    EXPECT_EQ(status, L"unchanged");
}

TEST_F(NetworkInfo, EachKindReadsItsObject)
{
    HFWrapper wrapper;
    CString text = L"old";
    EXPECT_EQ(wrapper.GetNetworkInfo(Printer(0), L"ignored", &text, 2), 1);
    EXPECT_EQ(text, L"EXT-ID");
    EXPECT_EQ(wrapper.GetNetworkInfo(Printer(0), L"ignored", &text, 7), 1);
    EXPECT_EQ(text, L"HLX4200000001");
    EXPECT_EQ(wrapper.GetNetworkInfo(Printer(0), L"ignored", &text, 9), 1);
    EXPECT_EQ(text, L"kind nine");
    EXPECT_EQ(wrapper.GetNetworkInfo(Printer(0), L"ignored", &text, 12), 1);
    EXPECT_EQ(text, L"other kinds");
    // The four-argument form empties the text first.
    EXPECT_EQ(wrapper.GetNetworkInfo(Printer(0), L"ignored", &text, 8), 0);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(wrapper.GetNetworkInfo(Printer(0), L"ignored", &text, 0), 1);
    EXPECT_GE(text.Find(L"MDL:Halvern LX-4200;"), 0);
    CString ext;
    EXPECT_EQ(wrapper.GetExtInfo(&ext, Printer(0)), 1);
    EXPECT_EQ(ext, L"EXT-ID");
    EXPECT_EQ(wrapper.GetExtInfo(&ext, Printer(1)), 1);  // answered, without the object
    EXPECT_EQ(ext, L"EXT-ID");
    if (s_snmpdAddress.empty())
        GTEST_SKIP() << "snmpd is not installed";
    // An INTEGER answer is written as its decimal text.
    EXPECT_EQ(wrapper.GetNetworkInfo(Wide(s_snmpdAddress).c_str(), L"ignored", &text, 6), 0);
    EXPECT_EQ(text, L"42");
}

TEST_F(NetworkInfo, MacAddressesComeOnlyFromSixBytesOfTheFirstTwoInterfaces)
{
    HFWrapper wrapper;
    const struct {
        size_t printer;
        const wchar_t* kind11;
        const wchar_t* walked;
    } cases[] = {
        {0, L"020000000011", L"020000000010"},  // interface 2 first for the kind, interface 1 first in the walk
        {1, L"020000000020", L"020000000020"},  // no address on interface 2
        {2, L"020000000030", L"020000000030"},  // five bytes on interface 2
        {3, L"", L""},                          // only interface 3
    };
    for (const auto& c : cases) {
        CString mac = L"old";
        // Kind 11 returns 0 both when it finds an address and when it writes an empty one.
        EXPECT_EQ(wrapper.GetNetworkInfo(Printer(c.printer), L"", &mac, 11), 0);
        EXPECT_EQ(mac, c.kind11) << c.printer;
        EXPECT_EQ(wrapper.GetMacAddressByWalk(Printer(c.printer), L"", kColumn), c.walked) << c.printer;
    }
    // A row with five bytes gives an empty result; GetMacAddressByOid does not fall back to
    // another interface.
    EXPECT_EQ(wrapper.GetMacAddressByOid(Printer(2), L"", L"1.3.6.1.2.1.2.2.1.6.2"), L"");
    EXPECT_EQ(wrapper.GetMacAddressByOid(Printer(0), L"", L"1.3.6.1.2.1.2.2.1.6.2"), L"020000000011");
}

TEST_F(NetworkInfo, ASilentHostIsAskedOncePerTryAndChangesNothing)
{
    // With no answer rules, the peer never replies and only counts the requests it receives.
    SnmpPeer silent("127.0.0.1", 161, {});
    ASSERT_TRUE(silent.Started());
    HFWrapper wrapper;
    CString text = L"old";
    EXPECT_EQ(wrapper.GetNetworkInfo(L"127.0.0.1", L"", &text, 0), 0);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(silent.Requests(), 2);  // one retry
    // The status is asked once; interface 2, then interface 1 with a retry.
    EXPECT_EQ(wrapper.GetNetworkInfo(L"127.0.0.1", &text, 5), 0);
    // The status query has no retry, so the count goes from 2 to 3.
    EXPECT_EQ(silent.Requests(), 3);
    text = L"old";
    EXPECT_EQ(wrapper.GetNetworkInfo(L"127.0.0.1", &text, 11), 0);
    EXPECT_EQ(text, L"");
    // Interface 2 is asked once and interface 1 twice, taking the count from 3 to 6.
    EXPECT_EQ(silent.Requests(), 6);
}

TEST_F(NetworkInfo, AnAnswerWithoutBindingsIsAFailedRequest)
{
    SnmpPeer peer("127.0.0.1", 161, {{"127.0.0.1", SnmpPeer::Kind::NoBindings}});
    ASSERT_TRUE(peer.Started());
    HFWrapper wrapper;
    CString text = L"old";
    EXPECT_EQ(wrapper.GetNetworkInfo(L"127.0.0.1", &text, 6), 0);
    // Kind 6 keeps the old text when it fails, while kind 11 below empties it.
    EXPECT_EQ(text, L"old");
    EXPECT_EQ(wrapper.GetNetworkInfo(L"127.0.0.1", &text, 11), 0);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(wrapper.GetExtInfo(&text, L"127.0.0.1"), 0);
    EXPECT_EQ(wrapper.GetMacAddressByWalk(L"127.0.0.1", L"", kColumn), L"");
    // This shows the peer was asked, so the failures come from its answers and not from silence.
    EXPECT_GT(peer.Requests(), 0);
}

}  // namespace
}  // namespace scout_test
