// Requests to a peer on loopback that sends damaged answers and junk before
// its real answer: net-snmp's complaints about them reach the debugger
// output, never standard error.
#include <gtest/gtest.h>

#include <string>

#include "VorSNMP.h"
#include "sim/harness/SnmpPeer.h"
#include "sim/harness/StderrCapture.h"
#include "tessel/debug.h"

namespace {

using Kind = tessel::harness::SnmpPeer::Kind;

// Each of the ten requests is sent with its own manager and target. The damaged answers and the
// junk have to be handled inside the library. The test does not need every request answered, only
// some of them.
TEST(VorSNMPDamagedAnswers, StayOffStandardError)
{
    tessel::harness::SnmpPeer peer(
        "127.0.0.1", 0,
        {{"127.0.0.1", Kind::Damaged, 0, 2, 20}, {"127.0.0.1", Kind::Junk, 1, 2, 20}, {"127.0.0.1", Kind::Answer, 100}},
        7);
    // Without a running peer there is no port to send to, so the test stops here.
    ASSERT_TRUE(peer.Started());
    // Both captures are made before SNMPStartup and outlive SNMPCleanup, so anything printed while
    // the library is in use is caught.
    tessel::platform::DebugOutputCapture debugOutput;
    tessel::harness::StderrCapture stderrText;
    SNMPStartup();
    int answered = 0;
    for (int i = 0; i < 10; ++i) {
        SNMPManager manager;
        Target target;
        target.setAgentAddress(("udp:127.0.0.1:" + std::to_string(peer.Port())).c_str());
        target.setReadCommunity("public");
        target.setTimeout(1);
        // A one-second time-out with no retries sends each request exactly once, which is what
        // Requests() == 10 counts.
        target.setRetryCount(0);
        ReqRespPDU pdu;
        VarBind binding;
        OID oid("1.3.6.1.2.1.1.5.0");
        binding.setOID(oid);
        pdu.setVarBindList(&binding, 1);
        // get returns 0 when an answer arrives, so each answered request adds one.
        answered += manager.get(pdu, target) == 0;
    }
    SNMPCleanup();
    EXPECT_EQ(peer.Requests(), 10);
    EXPECT_GT(answered, 0);
    EXPECT_EQ(stderrText.Text(), "");
    bool complained = false;
    for (const std::wstring& line : debugOutput.Messages())
        complained = complained || line.find(L"Bad PDU type received") != std::wstring::npos ||
                     line.find(L"bad type returned") != std::wstring::npos;
    EXPECT_TRUE(complained);
}

}  // namespace
