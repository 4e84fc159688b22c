// The SNMP layer's start, result mapping, OIDs, values, binding lists and
// PDUs, with packets encoded and parsed back by net-snmp itself.
#include <gtest/gtest.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPPDU.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRes.h"
#include "support/framework_log_capture.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;

namespace {

// Walks net-snmp's USM user list through its next pointers and counts the entries; the start test
// uses it to check that a start adds exactly one user and that a later start adds no second one.
int CountUsers()
{
    int n = 0;
    for (usmUser* user = usm_get_userList(); user; user = user->next)
        ++n;
    return n;
}

// What a call writes to the standard error stream.
template <class F> std::string StandardError(F call)
{
    // mkstemp replaces the six X's with a unique suffix and opens the file; for the duration of
    // the call that descriptor stands in as descriptor 2.
    char path[] = "/tmp/framework-stderr-XXXXXX";
    const int file = mkstemp(path);
    // Flushing before the switch keeps earlier buffered error output out of the capture file.
    fflush(stderr);
    // The duplicate keeps the real standard error open, so it can be put back on descriptor 2
    // afterwards.
    const int saved = dup(2);
    dup2(file, 2);
    call();
    // A second flush pushes whatever the call left buffered into the file before descriptor 2 is
    // switched back.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    // The whole file is read back as text, and the file is then unlinked so no capture file is
    // left in /tmp.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    return text;
}

// Parses text into an OID and records a test failure naming the input if parsing is refused.
// Either way it returns the result, which stays default-constructed, and so empty, on failure.
SSNMPOid Oid(const wchar_t* text)
{
    SSNMPOid oid;
    EXPECT_TRUE(SSNMPOid::FromString(HFString(text), oid)) << testing::PrintToString(std::wstring(text));
    return oid;
}

}  // namespace

// First in this file: it sees the process's first start of net-snmp.
TEST(FrameworkSnmpLibrary, StartsOnceWithoutMibsAndStopsWithoutShuttingNetSnmpDown)
{
    // With MIBS set to ALL, a library that loads MIB modules would report modules it cannot find.
    // The checks below expect no such message and expect the variable to be left exactly as set.
    setenv("MIBS", "ALL", 1);  // would make a loading library search every module
    std::string errors = StandardError([] {
        EXPECT_TRUE(NetSnmpStart());
        // A second start while already started must still report success.
        EXPECT_TRUE(NetSnmpStart());
    });
    EXPECT_EQ(errors.find("Cannot find module"), std::string::npos) << errors;
    EXPECT_STREQ(std::getenv("MIBS"), "ALL");
    unsetenv("MIBS");

    EXPECT_STREQ(netsnmp_ds_get_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_APPTYPE), "");
    // Each of these library booleans must be on after a start: no configuration files, no
    // persistent state loaded or saved, alarms without signals, and quick printing.
    for (int setting :
         {NETSNMP_DS_LIB_DONT_READ_CONFIGS, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, NETSNMP_DS_LIB_DONT_PERSIST_STATE,
          NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, NETSNMP_DS_LIB_QUICK_PRINT})
        EXPECT_TRUE(netsnmp_ds_get_boolean(NETSNMP_DS_LIBRARY_ID, setting)) << setting;
    EXPECT_EQ(CountUsers(), 1);

    // Two stops balance the two starts above. The check after them shows that net-snmp itself has
    // not been shut down.
    NetSnmpStop();
    NetSnmpStop();
    EXPECT_STREQ(netsnmp_ds_get_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_APPTYPE), "");  // still up
    // Restarting after the stops must not register a second USM user.
    EXPECT_TRUE(NetSnmpStart());
    EXPECT_EQ(CountUsers(), 1);
    NetSnmpStop();
}

TEST(FrameworkSnmpResult, NetSnmpErrorsMapToResults)
{
    // Every code from -1 down to -69 defaults to UNKNOWN. Only the codes assigned below get a
    // specific result, so any newly mapped code must be added here.
    std::map<int, SSNMPRes::E> expected;
    for (int code = -1; code >= -69; --code)
        expected[code] = SSNMPRes::UNKNOWN;
    expected[0] = SSNMPRes::SUCCESS;
    expected[-24] = SSNMPRes::TIMEOUT;
    expected[-3] = SSNMPRes::ADDRESS_ERROR;
    for (int code : {-5, -7, -8, -9, -10, -11, -60})
        expected[code] = SSNMPRes::BAD_PDU;
    expected[-12] = SSNMPRes::IO_ERROR;
    for (int code : {-13, -29, -47, -64})
        expected[code] = SSNMPRes::PROTOCOL_ERROR;
    for (int code : {-30, -31, -32, -33, -34, -35, -36, -37, -39, -41, -42, -43, -44, -45, -46, -48, -49, -50, -63})
        expected[code] = SSNMPRes::SECURITY_ERROR;
    for (const auto& [code, result] : expected)
        EXPECT_EQ(SSNMPRes::FromNetSnmpError(code), result) << code;
    // Positive codes fall outside every group and also map to UNKNOWN.
    EXPECT_EQ(SSNMPRes::FromNetSnmpError(1), SSNMPRes::UNKNOWN);
    EXPECT_STREQ(SSNMPRes::ToString(SSNMPRes::SECURITY_ERROR), L"SECURITY_ERROR");
    // 9 lies outside the result enum, so ToString falls back to UNDEFINED.
    EXPECT_STREQ(SSNMPRes::ToString(9), L"UNDEFINED");
}

TEST(FrameworkSnmpOid, ParsesPrintsComparesAndRefusesWideSubIdentifiers)
{
    const SSNMPOid plain = Oid(L"1.3.6.1.2.1.1.1.0");
    // A leading dot is accepted and yields the same nine sub-identifiers.
    EXPECT_EQ(Oid(L".1.3.6.1.2.1.1.1.0"), plain);
    EXPECT_EQ(plain.size(), 9u);
    EXPECT_EQ(plain.toString().view(), L"1.3.6.1.2.1.1.1.0");
    // 4294967295 is the largest 32-bit value and is accepted. One more, 4294967296, is refused
    // below.
    EXPECT_EQ(Oid(L"1.3.4294967295").toString().view(), L"1.3.4294967295");

    // kept starts equal to plain, so the final check shows that each refused parse leaves its
    // target unchanged.
    SSNMPOid kept = plain;
    EXPECT_FALSE(SSNMPOid::FromString(HFString(L"1.3.4294967296"), kept));
    EXPECT_FALSE(SSNMPOid::FromString(HFString(L"sysDescr.0"), kept));
    EXPECT_FALSE(SSNMPOid::FromString(HFString(), kept));
    EXPECT_EQ(kept, plain);

    EXPECT_LT(Oid(L"1.3.6.1"), Oid(L"1.3.6.1.2"));
    EXPECT_LT(Oid(L"1.3.6.1.2"), Oid(L"1.3.6.2"));
    EXPECT_LT(Oid(L"1.3.6.9"), Oid(L"1.3.6.10"));
    EXPECT_GE(Oid(L"1.3.6.2"), Oid(L"1.3.6.1.2"));
    EXPECT_TRUE(Oid(L"1.3.6.1.2").startsWith(Oid(L"1.3.6.1")));
    EXPECT_FALSE(Oid(L"1.3.6.1").startsWith(Oid(L"1.3.6.1.2")));
    // The empty OID counts as a prefix of any OID.
    EXPECT_TRUE(Oid(L"1.3").startsWith(SSNMPOid()));
    EXPECT_EQ(SSNMPOid().toString().view(), L"");

    // The second argument is the number of leading sub-identifiers to drop. Dropping 7 from
    // 1.3.6.1.2.1.1.1.0 leaves the last two, 1.0, and dropping all 9 leaves an empty OID.
    EXPECT_EQ(SSNMPOid(plain, 7).toString().view(), L"1.0");
    EXPECT_TRUE(SSNMPOid(plain, 9).empty());
    SSNMPOid joined = Oid(L"1.3");
    joined += Oid(L"6.1");
    EXPECT_EQ(joined, Oid(L"1.3.6.1"));
    EXPECT_EQ(Oid(L"1") + Oid(L"2"), Oid(L"1.2"));
}

TEST(FrameworkSnmpOid, LongOidsBehaveLikeShortOnes)
{
    // 129 sub-identifiers, holding 1 to 129.
    std::vector<uint32_t> subIds(129);
    for (uint32_t i = 0; i < subIds.size(); ++i)
        subIds[i] = i + 1;
    const SSNMPOid longOid(subIds.data(), 129);
    SSNMPOid copy(longOid);
    EXPECT_EQ(copy, longOid);
    // The copy owns its own array rather than sharing the source's.
    EXPECT_NE(copy.data(), longOid.data());
    // Only the last sub-identifier changes, from 129 to 1000, so greater compares above longOid
    // and still begins with its first 128 sub-identifiers.
    subIds[128] = 1000;
    const SSNMPOid greater(subIds.data(), 129);
    EXPECT_LT(longOid, greater);
    EXPECT_TRUE(greater.startsWith(SSNMPOid(subIds.data(), 128)));
    EXPECT_TRUE(longOid.toString().view().ends_with(L".127.128.129"));
    // Assigning a two-element OID to one that held 129 must leave exactly 1.2.
    copy = SSNMPOid(subIds.data(), 2);  // back into the object's own storage
    EXPECT_EQ(copy.toString().view(), L"1.2");
    EXPECT_EQ(SSNMPValue::makeObjectIdentifier(longOid).toOid(), longOid);
}

TEST(FrameworkSnmpValue, NumbersStringsAndCopies)
{
    // The arguments are the low word 5 and the high word 1. toUInt32 returns the low word, and
    // toInt64 joins them as 1 × 2^32 + 5 = 4294967301, stored in 8 raw bytes.
    const SSNMPValue counter = SSNMPValue::makeCounter64(5, 1);
    EXPECT_EQ(counter.toUInt32(), 5u);
    EXPECT_EQ(counter.toInt64(), (int64_t(1) << 32) + 5);
    size_t length = 0;
    EXPECT_NE(counter.getRawData(length), nullptr);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(SSNMPValue::makeInteger(-2).toInt64(), -2);
    // The largest Gauge32 stays positive when widened to 64 bits; it is not sign-extended.
    EXPECT_EQ(SSNMPValue::makeGauge32(0xFFFFFFFFu).toInt64(), 0xFFFFFFFFll);
    const SSNMPValue integer = SSNMPValue::makeInteger(0x01020304);
    const void* raw = integer.getRawData(length);
    EXPECT_EQ(length, 4u);
    // The raw bytes of an integer read back as the same value in native order.
    EXPECT_EQ(*static_cast<const uint32_t*>(raw), 0x01020304u);
    EXPECT_TRUE(SSNMPValue::makeNoSuchInstance().isException());
    EXPECT_FALSE(SSNMPValue::makeNull().hasValue());
    EXPECT_EQ(SSNMPValue().getType(), SSNMPValue::Null);
    EXPECT_EQ(SSNMPValue::makeNull().getRawData(length), nullptr);

    // setOctetString stores the caller's pointer. The checks below show that only a copy owns its
    // bytes: after the first byte is changed, the copy still reads Printer while the original
    // reads Xrinter.
    char bytes[] = "Printer";
    SSNMPValue text;
    text.setOctetString(bytes, 7);
    EXPECT_EQ(text.getRawData(length), bytes);  // refers to the caller's bytes
    SSNMPValue copy(text);
    EXPECT_NE(copy.getRawData(length), bytes);  // copies own theirs
    bytes[0] = 'X';
    EXPECT_EQ(copy.toString().view(), L"Printer");
    EXPECT_EQ(text.toString().view(), L"Xrinter");
    // C0 80 is never valid UTF-8, so toString gives an empty string rather than a partial one.
    const unsigned char notUtf8[] = {0xC0, 0x80};
    text.setBitString(notUtf8, 2);
    EXPECT_EQ(text.getType(), SSNMPValue::BitString);
    EXPECT_TRUE(text.toString().empty());
    text.reset();
    EXPECT_EQ(text.getType(), SSNMPValue::Null);
}

namespace {

// A PDU encoded by net-snmp as an SNMPv2c message and parsed back.
class FrameworkSnmpWire : public ::testing::Test {
protected:
    // Every wire test starts the library, then prepares an SNMPv2c session with community public.
    // The length of 6 excludes the terminating zero.
    void SetUp() override
    {
        NetSnmpStart();
        snmp_sess_init(&session);
        session.version = SNMP_VERSION_2c;
        session.community = reinterpret_cast<u_char*>(community);
        session.community_len = 6;
    }
    // The stop balances the start made in SetUp.
    void TearDown() override { NetSnmpStop(); }

    // Builds a packet from a copy, so the version can be set without touching the caller's PDU.
    std::string Encode(const SSNMPPDU& pdu)
    {
        SSNMPPDU copy(pdu);
        copy.get()->version = session.version;  // a send takes it from the session
        size_t size = 4096;
        size_t offset = 0;
        // The buffer comes from malloc because snmp_build receives its address and size by
        // pointer. It is released with free once the bytes have been copied out.
        u_char* buffer = static_cast<u_char*>(malloc(size));
        const int result = snmp_build(&buffer, &size, &offset, &session, copy.get());
        EXPECT_EQ(result, 0) << snmp_api_errstring(session.s_snmp_errno);
        // Encoded back to front: the message ends the buffer.
        std::string packet(reinterpret_cast<char*>(buffer) + size - offset, offset);
        free(buffer);
        return packet;
    }

    // The caller owns the returned PDU, either by handing it to adopt or by freeing it with
    // snmp_free_pdu. The packet is copied first because snmp_parse takes writable bytes.
    snmp_pdu* Decode(const std::string& packet)
    {
        snmp_pdu* pdu = snmp_pdu_create(0);
        std::string bytes = packet;
        EXPECT_EQ(snmp_parse(nullptr, &session, pdu, reinterpret_cast<u_char*>(bytes.data()), bytes.size()), 0);
        return pdu;
    }

    // Seven characters including the terminator, matching the session's community length of 6.
    char community[7] = "public";
    netsnmp_session session;
};

}  // namespace

TEST_F(FrameworkSnmpWire, ValuesSurviveEncodingAndParsing)
{
    SSNMPPDU response(SSNMPPDU::RESPONSE);
    EXPECT_EQ(response.getType(), SSNMPPDU::RESPONSE);
    char printer[] = "Printer";
    SSNMPValue text;
    text.setOctetString(printer, 7);
    response.addVarBind(Oid(L"1.3.6.1.2.1.25.3.2.1.3.1"), text);
    response.addVarBind(Oid(L"1.3.6.1.2.1.4.20.1.1"), SSNMPValue::makeIpAddress(0xC0A8010Au));
    response.addVarBind(Oid(L"1.3.6.1.2.1.31.1.1.1.6.1"), SSNMPValue::makeCounter64(5, 1));
    response.addVarBind(Oid(L"1.3.6.1.2.1.1.2.0"),
                        SSNMPValue::makeObjectIdentifier(Oid(L"1.3.6.1.4.1.32473.4294967295")));
    response.addVarBind(Oid(L"1.3.6.1.2.1.1.7.0"), SSNMPValue::makeInteger(-72));
    response.addVarBind(Oid(L"1.3.6.1.2.1.1.3.0"), SSNMPValue::makeTimeTicks(4000000000u));
    response.addVarBind(Oid(L"1.3.6.1.2.1.2.2.1.5.1"), SSNMPValue::makeGauge32(1000000000u));
    response.addVarBind(Oid(L"1.3.6.1.2.1.2.2.1.10.1"), SSNMPValue::makeCounter32(7));
    response.addVarBind(Oid(L"1.3.6.1.9"), SSNMPValue::makeNoSuchObject());
    response.addVarBind(Oid(L"1.3.6.1.10"), SSNMPValue::makeEndOfMibView());
    response.addVarBind(Oid(L"1.3.6.1.11"), SSNMPValue::makeNull());
    // Raw net-snmp fields are set directly on the wrapped PDU. SNMP_ERR_NOSUCHNAME is 2 in the
    // SNMP standard.
    response.get()->errstat = SNMP_ERR_NOSUCHNAME;
    response.get()->errindex = 2;

    const std::string packet = Encode(response);
    // Tag 0x40 with length 4, followed by the address in network byte order, shows that the
    // address is encoded most significant byte first.
    EXPECT_NE(packet.find("\x40\x04\xC0\xA8\x01\x0A", 0, 6), std::string::npos);  // IpAddress 192.168.1.10

    SSNMPPDU parsed;
    parsed.adopt(Decode(packet));
    EXPECT_EQ(parsed.getType(), SSNMPPDU::RESPONSE);
    EXPECT_EQ(parsed.getErrorStatus(), SSNMPPDU::NO_SUCH_NAME);
    // The wrapper's status numbering differs from net-snmp's: noSuchName, 2 on the wire, reads as
    // NO_SUCH_NAME with the value 3.
    EXPECT_EQ(parsed.getErrorStatus(), 3);
    EXPECT_EQ(parsed.getErrorIndex(), 2);

    std::vector<SSNMPVarBind> bindings;
    for (const SSNMPVarBind& binding : parsed.getVarBinds())
        bindings.push_back(binding);
    // Parsing keeps all eleven bindings in the order they were added.
    ASSERT_EQ(bindings.size(), 11u);
    EXPECT_EQ(bindings[0].oid, Oid(L"1.3.6.1.2.1.25.3.2.1.3.1"));
    EXPECT_EQ(bindings[0].value.getType(), SSNMPValue::OctetString);
    EXPECT_EQ(bindings[0].value.toString().view(), L"Printer");
    size_t length = 0;
    bindings[0].value.getRawData(length);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(bindings[1].value.getType(), SSNMPValue::IpAddress);
    EXPECT_EQ(bindings[1].value.toUInt32(), 0xC0A8010Au);
    EXPECT_EQ(bindings[2].value.toUInt32(), 5u);
    EXPECT_EQ(bindings[2].value.toInt64(), (int64_t(1) << 32) + 5);
    EXPECT_EQ(bindings[3].value.toOid(), Oid(L"1.3.6.1.4.1.32473.4294967295"));
    EXPECT_EQ(bindings[4].value.toInt64(), -72);
    EXPECT_EQ(bindings[5].value.getType(), SSNMPValue::TimeTicks);
    EXPECT_EQ(bindings[5].value.toUInt32(), 4000000000u);
    EXPECT_EQ(bindings[6].value.getType(), SSNMPValue::Gauge32);
    EXPECT_EQ(bindings[7].value.getType(), SSNMPValue::Counter32);
    EXPECT_EQ(bindings[8].value.getType(), SSNMPValue::NoSuchObject);
    EXPECT_EQ(bindings[9].value.getType(), SSNMPValue::EndOfMibView);
    EXPECT_EQ(bindings[10].value.getType(), SSNMPValue::Null);

    // toMap orders by OID. Of the eleven OIDs the smallest is 1.3.6.1.2.1.1.2.0, because its
    // sub-identifiers 1.2 sort before 1.3 and 1.7 and before every 2.x, 4.x, 25.x and 31.x branch.
    const auto map = parsed.getVarBinds().toMap();
    ASSERT_EQ(map.size(), 11u);
    EXPECT_EQ(map.begin()->first, Oid(L"1.3.6.1.2.1.1.2.0"));
}

TEST_F(FrameworkSnmpWire, ACopyOfAWrappedResponseOutlivesIt)
{
    SSNMPPDU response(SSNMPPDU::RESPONSE);
    SSNMPValue text;
    char printer[] = "Printer";
    text.setOctetString(printer, 7);
    response.addVarBind(Oid(L"1.3.6.1.2.1.1.1.0"), text);
    response.addVarBind(Oid(L"1.3.6.1.2.1.1.1.0"), SSNMPValue::makeInteger(2));  // a second value of one OID
    // The decoded PDU holds the same OID twice, with an octet string first and an integer second.
    snmp_pdu* received = Decode(Encode(response));

    // Copies of the wrapper must hold their own data, because the raw PDU is freed at the end of
    // this block, before the copies are read.
    SSNMPPDU wrapped(received);
    SSNMPPDU copy(wrapped);
    SSNMPPDU assigned;
    assigned = wrapped;
    // Self-assignment must leave the bindings intact.
    assigned = assigned;
    wrapped.reset();
    snmp_free_pdu(received);

    for (const SSNMPPDU* pdu : {&copy, &assigned}) {
        ASSERT_TRUE(pdu->isValid());
        const auto map = pdu->getVarBinds().toMap();
        // Duplicate OIDs collapse to one map entry, and the first value is kept.
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map.begin()->second.toString().view(), L"Printer");  // the first value of the OID
    }
    // A binding list copied out of a PDU keeps its values after that PDU is reset.
    SSNMPVarBindList list(copy.getVarBinds());
    copy.reset();
    EXPECT_FALSE(copy.isValid());
    EXPECT_TRUE(copy.getVarBinds().empty());
    EXPECT_EQ(list.begin()->value.toString().view(), L"Printer");
}

TEST_F(FrameworkSnmpWire, PduKindsStatusesAndSenders)
{
    SSNMPPDU report;
    {
        // The direct net-snmp allocation is made under the library's mutex.
        SMutexLocker locker(s_snmp_mutex);
        report.adopt(snmp_pdu_create(SNMP_MSG_REPORT));
    }
    // REPORT is not one of the wrapper's kinds, so the PDU reads as UNSUPPORTED.
    EXPECT_EQ(report.getType(), SSNMPPDU::UNSUPPORTED);
    EXPECT_EQ(report.getErrorStatus(), SSNMPPDU::NO_ERROR_STATUS);  // unset
    EXPECT_EQ(report.getErrorIndex(), 0);
    // An out-of-range kind builds a PDU whose command is 0.
    EXPECT_EQ(SSNMPPDU(static_cast<SSNMPPDU::Type>(9)).get()->command, 0);
    EXPECT_EQ(SSNMPPDU().getType(), SSNMPPDU::UNSUPPORTED);
    // Statuses above 18, and negative ones, read as UNKNOWN_ERROR. 18 itself still maps to
    // INCONSISTENT_NAME.
    for (long status : {19L, 100L, -2L}) {
        report.get()->errstat = status;
        EXPECT_EQ(report.getErrorStatus(), SSNMPPDU::UNKNOWN_ERROR) << status;
    }
    report.get()->errstat = 18;
    EXPECT_EQ(report.getErrorStatus(), SSNMPPDU::INCONSISTENT_NAME);

    NetSDK::SEndpoint sender;
    // A PDU with no transport data has no sender.
    EXPECT_FALSE(report.getRemoteEndpoint(sender));
    struct Case {
        int family;
        int length;
        bool found;
    };
    // The data length must cover the family's address structure: 16 bytes for IPv4 and 28 for IPv6
    // are accepted, 12 and 20 are refused, and other families are refused at any length.
    for (const Case& c : {Case{AF_INET, 16, true}, Case{AF_INET, 12, false}, Case{AF_INET6, 28, true},
                          Case{AF_INET6, 20, false}, Case{AF_UNIX, 28, false}}) {
        // 64 zeroed bytes cover either family. sin6_port sits at the same offset as sin_port, so
        // writing the port 161 there serves both families.
        auto* data = static_cast<sockaddr_in6*>(calloc(1, 64));
        data->sin6_family = static_cast<sa_family_t>(c.family);
        data->sin6_port = htons(161);
        report.get()->transport_data = data;
        report.get()->transport_data_length = c.length;
        EXPECT_EQ(report.getRemoteEndpoint(sender), c.found) << c.family << " " << c.length;
        if (c.found) {
            EXPECT_EQ(sender.port(), 161);
        }
        // The block is freed and the pointer cleared before the next case, so the PDU never keeps
        // a freed pointer.
        free(report.get()->transport_data);
        report.get()->transport_data = nullptr;
    }
}

TEST_F(FrameworkSnmpWire, AVariableNetSnmpRefusesIsLoggedAndLeftOut)
{
    framework_test::LogCapture capture;
    SSNMPVarBindList list;
    SSNMPValue broken;
    // A null pointer with a nonzero length is refused by net-snmp.
    broken.setOctetString(nullptr, 5);
    list.add(Oid(L"1.3.6.1.2.1.1.5.0"), broken);
    EXPECT_TRUE(list.empty());
    const auto records = capture.matching("[ERROR] SNMP SSNMPVarBindList::add");
    ASSERT_EQ(records.size(), 1u);
    // The record text says ERROR, but it is logged at TRACE level and names the refused OID.
    EXPECT_EQ(records[0].level, "TRACE");
    EXPECT_NE(records[0].message.find("1.3.6.1.2.1.1.5.0"), std::string::npos);

    list.add(Oid(L"1.3.6.1.2.1.1.5.0"), SSNMPValue::makeInteger(1));
    SSNMPVarBindList other;
    // Whole-list append and range append each add the list's one binding, giving two.
    other.append(list);
    other.append(list.begin(), list.end());
    EXPECT_EQ(std::distance(other.begin(), other.end()), 2);
    // Assignment replaces the contents instead of adding to them.
    other = list;
    EXPECT_EQ(std::distance(other.begin(), other.end()), 1);
}
