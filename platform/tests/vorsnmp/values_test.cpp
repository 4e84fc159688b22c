/*
 * These tests check the value types and the manager's checks without reaching any agent. They
 * cover parsing dotted object identifiers, octet strings and integers copied through the
 * SNMPDataType base, and parsing agent address text into a display form and a transport string.
 * The last test shows that the manager refuses requests before SNMPStartup, and refuses bad
 * requests or addresses with their own result codes, and that the startup use count goes back to
 * zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "VorSNMP.h"

TEST(VorSNMPValues, ObjectIdentifiersFromDottedText)
{
    // Size is the number of arcs, and 0 whenever the text is rejected.
    struct {
        const char* text;
        bool valid;
        size_t size;
    } cases[] = {
        {"1.3.6.1.2.1.1.5.0", true, 9},
        {".1.3.6.1.4.1.32473.11.5.1.1.9.15.0", true, 14},
        {"1.3.4294967295", true, 3},
        {"1.3.4294967296", false, 0},
        {"1", false, 0},
        {"", false, 0},
        {nullptr, false, 0},
        {"1..3", false, 0},
        {"1.3.", false, 0},
        {"1.3.x", false, 0},
        {"1.3.-6", false, 0},
        {" 1.3", false, 0},
    };
    for (const auto& c : cases) {
        OID oid(c.text);
        // A null text needs a printable label.
        EXPECT_EQ(oid.isValid(), c.valid) << (c.text ? c.text : "(null)");
        EXPECT_EQ(oid.size(), c.size) << (c.text ? c.text : "(null)");
    }
    OID name(".1.3.6.1.2.1.1.5.0");
    // The leading dot is dropped from the text form.
    EXPECT_EQ(name.toString(), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(name.getDataType(), SNMP_SYNTAX_OID);
    // The arcs are 1,3,6,1,2,1,1,5,0, so index 6 is the seventh arc, 1. An index past the end
    // reads 0 instead of failing.
    EXPECT_EQ(name[6], 1u);
    EXPECT_EQ(name[99], 0u);
    EXPECT_TRUE(name == OID("1.3.6.1.2.1.1.5.0"));
    std::string arcs;
    // This builds "1.1...1" with exactly 128 arcs.
    for (int i = 0; i < 128; ++i)
        arcs += i ? ".1" : "1";
    EXPECT_TRUE(OID(arcs.c_str()).isValid());
    EXPECT_FALSE(OID((arcs + ".1").c_str()).isValid()) << "more than 128 arcs";
}

TEST(VorSNMPValues, OctetStringsAndIntegersTakeCopiesOfValues)
{
    // The 0x00 byte must count toward the length and stay in toString.
    const unsigned char raw[] = {0x00, 0xAB, 0x0F, 0x7E, 0xFF};
    OctetString bytes(raw, sizeof raw);
    EXPECT_EQ(bytes.toHexString(), "00AB0F7EFF") << "two upper-case digits a byte, no separators";
    EXPECT_EQ(bytes.length(), 5u);
    EXPECT_EQ(bytes.toString(), std::string("\0\xAB\x0F\x7E\xFF", 5));
    EXPECT_EQ(OctetString("").toHexString(), "");
    // Null text gives the same empty value as "".
    EXPECT_EQ(OctetString(nullptr).toString(), "");

    // Through the base, as a binding's value is read.
    const SNMPDataType& value = bytes;
    EXPECT_EQ(value.getDataType(), SNMP_SYNTAX_OCTET_STRING);
    OctetString copy;
    // This is the same assignment a binding's value goes through.
    copy = value;
    EXPECT_EQ(copy.toHexString(), "00AB0F7EFF");
    Integer number(-5);
    EXPECT_EQ(number.toString(), "-5");
    // Assigning any other type leaves an empty octet string, and the type stays the same.
    copy = number;  // not an octet string: the empty one
    EXPECT_EQ(copy.getDataType(), SNMP_SYNTAX_OCTET_STRING);
    EXPECT_EQ(copy.length(), 0u);

    Integer taken;
    taken = static_cast<const SNMPDataType&>(Integer(72));
    EXPECT_EQ(taken.getValue(), 72);
    taken = bytes;
    // An integer assigned from an octet string becomes 0.
    EXPECT_EQ(taken.getValue(), 0);
    EXPECT_EQ(taken.getDataType(), SNMP_SYNTAX_INTEGER);

    // A bare base value is the null type with empty text.
    SNMPDataType nothing;
    EXPECT_EQ(nothing.getDataType(), SNMP_SYNTAX_NULL);
    EXPECT_EQ(nothing.toString(), "");
}

TEST(VorSNMPValues, AgentAddresses)
{
    struct {
        const char* text;
        bool valid;
        bool ipv6;
        const char* shown;
        const char* transport;
    } cases[] = {
        {"192.0.2.1", true, false, "192.0.2.1", "udp:192.0.2.1:161"},
        {"127.0.0.1:1161", true, false, "127.0.0.1", "udp:127.0.0.1:1161"},
        {"udp:127.0.0.1:1161", true, false, "127.0.0.1", "udp:127.0.0.1:1161"},
        {"::1", true, true, "::1", "udp6:[::1]:161"},
        {"[::1]:1161", true, true, "::1", "udp6:[::1]:1161"},
        {"udp6:[::1]:1161", true, true, "::1", "udp6:[::1]:1161"},
        {"fe80::1%eth0", true, true, "fe80::1%eth0", "udp6:[fe80::1%eth0]:161"},
        {"2001:DB8:0:0:0:0:0:1", true, true, "2001:db8::1", "udp6:[2001:db8::1]:161"},
        {"udp:[::1]:161", false, false, "", ""},
        {"udp6:127.0.0.1", false, false, "", ""},
        {"192.0.2.1:0", false, false, "", ""},
        {"192.0.2.1:65536", false, false, "", ""},
        {"192.0.2", false, false, "", ""},
        {"[::1]161", false, false, "", ""},
        {"fe80::1%", false, false, "", ""},
        {"printer.example", false, false, "", ""},
        {"", false, false, "", ""},
        {nullptr, false, false, "", ""},
    };
    for (const auto& c : cases) {
        NetworkAddress address(c.text);
        const char* label = c.text ? c.text : "(null)";
        EXPECT_EQ(address.isValid(), c.valid) << label;
        EXPECT_EQ(address.isIPv6(), c.ipv6) << label;
        EXPECT_EQ(address.toString(), c.shown) << label;
        EXPECT_EQ(address.toTransportString(), c.transport) << label;
    }
    // IPAddress accepts only IPv4 and IPv6Address only IPv6; the IPv6 value has the octet-string
    // type.
    EXPECT_EQ(IPAddress("10.1.2.3").getDataType(), SNMP_SYNTAX_IPADDRESS);
    EXPECT_FALSE(IPAddress("::1").isValid());
    EXPECT_TRUE(IPv6Address("::1").isValid());
    EXPECT_FALSE(IPv6Address("10.1.2.3").isValid());
    EXPECT_EQ(IPv6Address("::1").getDataType(), SNMP_SYNTAX_OCTET_STRING);

    IPAddress copied;
    // Copying through the base keeps only the address: the port 99 is lost and getPort reports
    // 161.
    copied = static_cast<const SNMPDataType&>(IPAddress("10.1.2.3:99"));
    EXPECT_EQ(copied.toString(), "10.1.2.3");
    EXPECT_EQ(copied.getPort(), 161) << "a value carries no port";
}

TEST(VorSNMPValues, RequestsThatCannotBeSent)
{
    SNMPManager manager;
    Target target;
    target.setAgentAddress("127.0.0.1:9");
    VarBind binding;
    binding.setOID(OID("1.3.6.1.2.1.1.5.0"));
    ReqRespPDU pdu;
    pdu.setVarBindList(&binding, 1);
    // Before any SNMPStartup, nothing is sent and this code comes back.
    EXPECT_EQ(manager.get(pdu, target), SNMP_RESULT_NOT_STARTED) << "without SNMPStartup";

    SNMPStartup();
    // Each SNMPStartup adds one to the use count.
    EXPECT_EQ(SNMPStartup::getUseCount(), 1);
    struct {
        const char* address;
        const char* oid;
        int count;
        int expected;
    } cases[] = {
        {"127.0.0.1:9", "1.3", 0, SNMP_RESULT_BAD_REQUEST},
        {"127.0.0.1:9", "1.3.x", 1, SNMP_RESULT_BAD_REQUEST},
        {"", "1.3.6.1.2.1.1.5.0", 1, SNMP_RESULT_BAD_ADDRESS},
        {"not an address", "1.3.6.1.2.1.1.5.0", 1, SNMP_RESULT_BAD_ADDRESS},
        {"10.1.2.3:99999", "1.3.6.1.2.1.1.5.0", 1, SNMP_RESULT_BAD_ADDRESS},
    };
    for (const auto& c : cases) {
        target.setAgentAddress(c.address);
        binding.setOID(OID(c.oid));
        pdu.setVarBindList(&binding, c.count);
        int rc = manager.get(pdu, target);
        EXPECT_EQ(rc, c.expected) << c.address << " " << c.oid;
        // Every code that get returned here has its own message.
        EXPECT_NE(std::string(SNMPManager::errorToString(rc)), "Unknown error");
    }
    // An index past the list gives a null value instead of failing.
    EXPECT_EQ(pdu.getVarBind(5).getValue().getDataType(), SNMP_SYNTAX_NULL) << "outside the list";
    SNMPCleanup();
    SNMPCleanup();  // one too many does nothing
    // The extra SNMPCleanup above must not push the count below zero.
    EXPECT_EQ(SNMPStartup::getUseCount(), 0);
    EXPECT_STREQ(SNMPManager::errorToString(2), "Agent error: noSuchName");
    EXPECT_STREQ(SNMPManager::errorToString(99), "Unknown error");
}
