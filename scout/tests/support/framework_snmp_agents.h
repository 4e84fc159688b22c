// SNMP agents for the framework's session tests: printer-sim and Debian's
// snmpd inside test hosts, both knowing the same SNMPv3 users, and small
// helpers to build requests.
#pragma once

#include <string>
#include <vector>

#include "scout/framework/Cmn/NetSDK/SEndpoint.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPPDU.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"
#include "sim/harness/SnmpdAgent.h"
#include "sim/harness/TestNetwork.h"

namespace framework_test {

struct V3User {
    const char* name;
    int auth;  // SUSMSecurityParams::AuthProtocol
    const char* authPassphrase;
    int priv;  // SUSMSecurityParams::PrivProtocol, -1: authNoPriv
    const char* privPassphrase;
};
// MD5/DES authPriv, SHA/AES authPriv and SHA authNoPriv.
extern const V3User kV3Users[3];

// The sysLocation both agents answer.
extern const char* const kLocation;

// Starts printer-sim in the host with the users and kLocation; false when it
// did not come up.
bool StartPrinterSimWithUsers(const tessel::harness::TestHost& host, tessel::harness::ChildProcess& sim,
                              const std::vector<std::string>& extra = {});
// snmpd's options with the users and kLocation.
tessel::harness::SnmpdOptions SnmpdWithUsers();

// Settings of a user for the framework's sessions.
HalvernFramework::SNMPSDK2::SSNMPv3USMSessionSettings V3Settings(const V3User& user, uint32_t timeout = 1000,
                                                                 uint32_t retries = 1);

// Bytes to the characters U+0000 to U+00FF, and back.
HalvernFramework::HFString Wide(const std::string& text);
std::string Narrow(const HalvernFramework::HFString& text);
HalvernFramework::NetSDK::SIPAddress Address(const std::string& text);
HalvernFramework::NetSDK::SEndpoint Endpoint(const std::string& address, unsigned short port = 0);
HalvernFramework::SNMPSDK2::SSNMPOid Oid(const char* text);
// A request of the type for the OIDs, each with a Null value.
HalvernFramework::SNMPSDK2::SSNMPPDU Request(HalvernFramework::SNMPSDK2::SSNMPPDU::Type type,
                                             const std::vector<const char*>& oids);
// The text of the first binding's value; "" when there is none.
std::string FirstText(const HalvernFramework::SNMPSDK2::SSNMPPDU& pdu);

}  // namespace framework_test
