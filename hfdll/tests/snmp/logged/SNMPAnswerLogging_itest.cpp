// What the SNMP layer reports about the answers it gets, and net-snmp's own
// complaints about damaged ones, from a peer in the test's own network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hfdll/SNMPSDK/SSNMP.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/SnmpPeer.h"
#include "sim/harness/StderrCapture.h"
#include "support/Reports.h"
#include "tessel/debug.h"

namespace HalvernFramework::SNMPSDK {
namespace {

using Kind = tessel::harness::SnmpPeer::Kind;

class SNMPAnswerReports : public tessel::harness::NetnsTest {
protected:
    bool saw(const std::wstring& text) const { return snmptest::Saw(capture, text); }

    tessel::platform::DebugOutputCapture capture;
};

TEST_F(SNMPAnswerReports, SourcesRepeatsAndDamagedAnswers)
{
    tessel::harness::SnmpPeer peer("127.0.0.1", 161,
                                   {{"127.0.0.1", Kind::Damaged, 0, 5, 30}, {"127.0.0.1", Kind::Answer, 200, 50, 3}});
    ASSERT_TRUE(peer.Started());
    tessel::harness::StderrCapture stderrText;
    SSNMP client;
    std::vector<SSNMPHost> hosts;
    const std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(L"1.3.6.1.2.1.1.5.0", SSNMPOidDesc::OID_VALUE_STRING)};
    EXPECT_TRUE(client.requestAsync(false, L"127.0.0.1", descs, hosts, true, 300));
    EXPECT_EQ(hosts.size(), 1u);
    EXPECT_TRUE(saw(L"SSNMPSession::SessionCallback: formatted address: UDP: [127.0.0.1]:161"));
    EXPECT_TRUE(saw(L"SSNMPSession::SessionCallback: ipaddress = 127.0.0.1"));
    EXPECT_TRUE(saw(L"SSNMPSession::SessionCallback: answer repeated, dropped"));
    // net-snmp's complaints about the damaged answers go to the debugger
    // output, as every line it logs, and never to standard error.
    EXPECT_TRUE(saw(L"Bad PDU type received") || saw(L"bad type returned"));
    EXPECT_EQ(stderrText.Text(), "");
}

}  // namespace
}  // namespace HalvernFramework::SNMPSDK
