/*
 * Gives printer-sim and snmpd the same three SNMPv3 users and sysLocation, builds framework
 * session settings for those users, and wraps the framework's string, address, OID and PDU types
 * for short test code. The users in kV3Users are turned into printer-sim command-line options,
 * into snmpd configuration lines and into SUSMSecurityParams, so all three agree. The parse
 * helpers record a test failure instead of stopping when text does not parse.
 */
#include "support/framework_snmp_agents.h"

#include <gtest/gtest.h>

#include "sim/harness/PrinterSim.h"

namespace framework_test {

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;

const V3User kV3Users[3] = {
    {"md5des", SUSMSecurityParams::HMAC_MD5_96, "md5desAuth", SUSMSecurityParams::CBC_DES, "md5desPriv"},
    {"shaaes", SUSMSecurityParams::HMAC_SHA_96, "shaaesAuth", SUSMSecurityParams::CFB128_AES_128, "shaaesPriv"},
    {"shaonly", SUSMSecurityParams::HMAC_SHA_96, "shaonlyAuth", -1, ""},
};

const char* const kLocation = "Room 4.12";

namespace {

std::string AuthName(const V3User& user)
{
    // Any protocol other than HMAC-MD5-96 is named SHA.
    return user.auth == SUSMSecurityParams::HMAC_MD5_96 ? "MD5" : "SHA";
}

std::string PrivName(const V3User& user)
{
    // Any protocol other than CBC-DES is named AES.
    return user.priv == SUSMSecurityParams::CBC_DES ? "DES" : "AES";
}

}  // namespace

bool StartPrinterSimWithUsers(const tessel::harness::TestHost& host, tessel::harness::ChildProcess& sim,
                              const std::vector<std::string>& extra)
{
    std::vector<std::string> argv = {"--snmp", "--location", kLocation};
    for (const V3User& user : kV3Users) {
        // One option per user, for example "md5des:MD5:md5desAuth:DES:md5desPriv"; the authNoPriv
        // user gives only "shaonly:SHA:shaonlyAuth".
        std::string option = std::string(user.name) + ":" + AuthName(user) + ":" + user.authPassphrase;
        if (user.priv >= 0)
            option += ":" + PrivName(user) + ":" + user.privPassphrase;
        argv.insert(argv.end(), {"--v3-user", option});
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    return tessel::harness::StartPrinterSim(sim, argv, &host);
}

tessel::harness::SnmpdOptions SnmpdWithUsers()
{
    tessel::harness::SnmpdOptions options;
    options.sysLocation = kLocation;
    for (const V3User& user : kV3Users) {
        std::string create = std::string("createUser ") + user.name + " " + AuthName(user) + " " + user.authPassphrase;
        if (user.priv >= 0)
            create += " " + PrivName(user) + " " + user.privPassphrase;
        options.extraConfig.push_back(create);
        // The read-only access level matches each user's security: priv for the two authPriv
        // users, auth for shaonly.
        options.extraConfig.push_back(std::string("rouser ") + user.name + (user.priv >= 0 ? " priv" : " auth"));
    }
    return options;
}

SSNMPv3USMSessionSettings V3Settings(const V3User& user, uint32_t timeout, uint32_t retries)
{
    SSNMPv3USMSessionSettings settings;
    settings.timeout = timeout;
    settings.retries = retries;
    // A negative priv chooses the authentication-only constructor, so no privacy passphrase is
    // passed.
    settings.usm = user.priv >= 0 ? SUSMSecurityParams(Wide(user.name), user.auth, user.priv, Wide(user.authPassphrase),
                                                       Wide(user.privPassphrase))
                                  : SUSMSecurityParams(Wide(user.name), user.auth, Wide(user.authPassphrase));
    return settings;
}

HFString Wide(const std::string& text)
{
    std::wstring wide;
    // Each byte maps to the code point of the same value, so a byte above 0x7F still stays one
    // character.
    for (unsigned char c : text)
        wide += static_cast<wchar_t>(c);
    return HFString(wide.c_str());
}

std::string Narrow(const HFString& text)
{
    const std::wstring wide(text.c_str());
    // Each wide character is cut to one char, the inverse of Wide for characters up to U+00FF.
    return std::string(wide.begin(), wide.end());
}

NetSDK::SIPAddress Address(const std::string& text)
{
    NetSDK::SIPAddress address;
    // A text that does not parse fails the test and returns a default-constructed address.
    EXPECT_TRUE(NetSDK::SIPAddress::FromString(Wide(text), address)) << text;
    return address;
}

NetSDK::SEndpoint Endpoint(const std::string& address, unsigned short port)
{
    return NetSDK::SEndpoint(Address(address), port);
}

SSNMPOid Oid(const char* text)
{
    SSNMPOid oid;
    // As with Address, an OID that does not parse fails the test and gives a default-constructed
    // OID.
    EXPECT_TRUE(SSNMPOid::FromString(Wide(text), oid)) << text;
    return oid;
}

SSNMPPDU Request(SSNMPPDU::Type type, const std::vector<const char*>& oids)
{
    SSNMPPDU pdu(type);
    for (const char* oid : oids)
        pdu.addVarBind(Oid(oid), SSNMPValue::makeNull());
    return pdu;
}

std::string FirstText(const SSNMPPDU& pdu)
{
    // An invalid PDU and one without bindings both give the empty string.
    if (!pdu.isValid() || pdu.getVarBinds().empty())
        return "";
    return Narrow(pdu.getVarBinds().begin()->value.toString());
}

}  // namespace framework_test
