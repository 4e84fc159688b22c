// What the SNMP layer reports, read from the debugger output that this
// folder's "Debug.ini" turns on for its module. Nothing here sends a packet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hfdll/SNMPSDK/SSNMP.h"
#include "hfdll/SNMPSDK/SSNMPSession.h"
#include "support/Reports.h"
#include "tessel/debug.h"
#include "win/debug.h"

namespace HalvernFramework::SNMPSDK {
namespace {

typedef Inner::THFString<wchar_t> WString;

class SNMPReports : public ::testing::Test {
protected:
    // True when any captured debugger message contains the text, so a check matches a report
    // whatever its prefix.
    bool saw(const std::wstring& text) const { return snmptest::Saw(capture, text); }

    tessel::platform::DebugOutputCapture capture;
};

TEST_F(SNMPReports, StartAndStop)
{
    {
        // The inner scope ends the client, so its start-up and shut-down reports are both captured
        // before the checks.
        SSNMP client;
    }
    EXPECT_TRUE(saw(L"WARNING! SNMP has been initialized for using in single thread!"));
    EXPECT_TRUE(saw(L"SSNMPApp: init successful"));
    EXPECT_TRUE(saw(L"SSNMPApp: deinit successful"));
    // The client already shut the layer down, so a further Deinitialize finds no instance, returns
    // false and reports it.
    EXPECT_FALSE(SSNMP::Deinitialize());
    EXPECT_TRUE(saw(L"ERROR: SSNMPApp::Deinitialize: instance is NULL already"));
}

TEST_F(SNMPReports, RequestFailuresNameTheirCause)
{
    SSNMP client;
    std::vector<SSNMPOidDesc> bad = {SSNMPOidDesc(L"", SSNMPOidDesc::OID_VALUE_STRING)};
    std::vector<SSNMPHost> hosts;
    // The empty OID cannot be created: the session opens and closes again, and the request fails
    // with the exception reported.
    EXPECT_FALSE(client.requestAsync(false, L"127.0.0.1", bad, hosts, true, 100));
    EXPECT_TRUE(saw(L"SSNMPSession opened for address []/[127.0.0.1]"));
    EXPECT_TRUE(saw(L"SSNMP::requestAsync: ERROR: SSNMPOid::CreateFailedException"));
    EXPECT_TRUE(saw(L"SSNMPSession closed"));

    SSNMP::OidValueMap values;
    EXPECT_FALSE(client.requestSync(L"", bad, values, 100));
    EXPECT_TRUE(saw(L"SSNMP::requestSync: can't convert '' 2 IP"));

    SSNMPHost nowhere{WString(L""), WString(L"")};
    // Empty host name and address make the constructor throw after it reports the failed DNS
    // conversion.
    EXPECT_THROW(SSNMPSession(nowhere, bad, WString(L"public"), 100), SSNMPSession::CreateFailedException);
    EXPECT_TRUE(saw(L"ERROR: SSNMPSession::init: Cannot convert dns () to ip address"));
}

}  // namespace
}  // namespace HalvernFramework::SNMPSDK
