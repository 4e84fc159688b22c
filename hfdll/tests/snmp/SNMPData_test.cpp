// OIDs, descriptors, values, PDUs and the decoding of received variables.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/socket.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "hfdll/SNMPSDK/SSNMP.h"
#include "hfdll/SNMPSDK/SSNMPApp.h"
#include "hfdll/SNMPSDK/SSNMPOid.h"
#include "hfdll/SNMPSDK/SSNMPPDU.h"
#include "hfdll/SNMPSDK/SSNMPRequest.h"
#include "hfdll/SNMPSDK/SSNMPSession.h"
#include "support/TestText.h"

namespace HalvernFramework::SNMPSDK {
namespace {

typedef Inner::THFString<wchar_t> WString;
using snmptest::S;
using snmptest::W;

// Re-exports the protected GetSnmpName so that the application name can be read here.
struct AppAccess : SSNMPApp {
    using SSNMPApp::GetSnmpName;
};

// A received variable of the given type and bytes, freed with the test.
class Variable {
public:
    // Builds a one-element net-snmp variable list with a fixed OID and the given type and bytes.
    // m_var points into m_list, which the destructor frees, so get() must not outlive the
    // Variable.
    Variable(u_char type, const void* value, size_t length)
    {
        static const oid name[] = {1, 3, 6, 1, 2, 1, 1, 1, 0};
        m_var = snmp_varlist_add_variable(&m_list, name, OID_LENGTH(name), type, value, length);
    }
    ~Variable() { snmp_free_varbind(m_list); }
    const variable_list* get() const { return m_var; }

private:
    // Must start null, because snmp_varlist_add_variable appends to the list this points at.
    netsnmp_variable_list* m_list = nullptr;
    netsnmp_variable_list* m_var = nullptr;
};

// Makes an empty value for a fixed OID; the type given here is the type getOidValue decodes into.
SSNMPOidValue Typed(SSNMPOidDesc::OidValueType type)
{
    return SSNMPOidValue(SSNMPOidDesc(L"1.3.6.1.2.1.1.1.0", type));
}

TEST(SNMPOidTest, TextAndNumbersRoundTripAndBadTextsAreRefused)
{
    SSNMPOid oid(WString(L"1.3.6.1.2.1.1.1.0"));
    // Nine sub-identifiers; index 6 is the seventh, which is 1.
    EXPECT_EQ(oid.getSize(), 9u);
    EXPECT_EQ(oid.getConstOid()[6], 1ul);
    // Rebuilding from the numbers gives back the same text.
    SSNMPOid copy(oid.getConstOid(), oid.getSize());
    EXPECT_EQ(S(copy.getName()), L"1.3.6.1.2.1.1.1.0");

    // "1" followed by 127 ".1" makes 128 sub-identifiers, the most accepted; the longer text in
    // the next loop throws.
    std::wstring longest = L"1";
    for (int i = 1; i < 128; ++i)
        longest += L".1";
    EXPECT_EQ(SSNMPOid(WString(longest.c_str())).getSize(), 128u);
    // Refused: the empty text, 129 parts, 4294967296 (2^32, one past the largest 32-bit value), an
    // empty part, a leading or trailing dot, and a non-digit.
    for (std::wstring bad : {std::wstring(L""), longest + L".1", std::wstring(L"1.3.4294967296"), std::wstring(L"1..3"),
                             std::wstring(L"1.3."), std::wstring(L".1.3"), std::wstring(L"1.3.x")})
        EXPECT_THROW(SSNMPOid{WString(bad.c_str())}, SSNMPOid::CreateFailedException) << bad;
    // 4294967295, which is 2^32 − 1, is the largest sub-identifier accepted.
    EXPECT_EQ(SSNMPOid(WString(L"1.4294967295")).getConstOid()[1], 4294967295ul);

    // Sub-identifiers above 2^31 print unsigned.
    const unsigned long big[] = {1, 3, 3000000000ul};
    WString text;
    // 3000000000 is above 2^31 − 1 = 2147483647, so a signed conversion would print a negative
    // number.
    EXPECT_TRUE(SSNMPOid::byteOid2StringOid(big, 3, text));
    EXPECT_EQ(S(text), L"1.3.3000000000");
    // A length of zero fails and also clears text, which still held the previous result.
    EXPECT_FALSE(SSNMPOid::byteOid2StringOid(big, 0, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_THROW(SSNMPOid(big, 0), SSNMPOid::CreateFailedException);
}

TEST(SNMPOidValueTest, SettersKeepOnlyTheirOwnField)
{
    // Each setter switches the type and clears the other fields. After the byte buffer is set the
    // string is empty, after the integer is set the buffer is empty, and the name is kept
    // throughout.
    SSNMPOidValue value(SSNMPOidDesc(L"1.3.6", SSNMPOidDesc::OID_VALUE_INTEGER));
    value.setStringValue(WString(L"text"));
    Common::SDynamicBuffer<unsigned char> bytes;
    bytes.resize(2);
    value.setByteBufferValue(bytes);
    EXPECT_EQ(value.getType(), SSNMPOidDesc::OID_VALUE_BYTE_BUFFER);
    EXPECT_TRUE(value.getStringValue().isEmpty());
    value.setIntegerValue(-7);
    EXPECT_EQ(value.getByteBufferValue().size(), 0u);
    EXPECT_EQ(value.getIntegerValue(), -7);
    EXPECT_EQ(S(value.getName()), L"1.3.6");

    // A null name pointer gives an empty name rather than failing.
    SSNMPOidDesc desc(static_cast<const wchar_t*>(nullptr), SSNMPOidDesc::OID_VALUE_STRING);
    EXPECT_TRUE(desc.getName().isEmpty());
}

TEST(SNMPDecodeTest, OctetStringsDecodeFromTheirBytes)
{
    // Printable bytes and valid UTF-8 become text, unprintable bytes become spaced upper-case hex,
    // a trailing NUL is dropped, empty stays empty, and a 0xFF byte fails to decode.
    struct Case {
        std::string bytes;
        bool decodes;
        std::wstring text;
    } cases[] = {
        {"HLX-4200", true, L"HLX-4200"},
        {"Stra\xC3\x9F"
         "e 1",
         true, L"Stra\u00DFe 1"},
        {std::string("\x02\x00\x5E\x10\x20\x2A", 6), true, L"02 00 5E 10 20 2A"},
        {std::string("name\0", 5), true, L"name"},
        {"", true, L""},
        {"bad\xFF", false, L""},
    };
    for (const Case& c : cases) {
        Variable var(ASN_OCTET_STR, c.bytes.data(), c.bytes.size());
        SSNMPOidValue value = Typed(SSNMPOidDesc::OID_VALUE_STRING);
        // Each case starts from "before", so a failed decode shows that the value was left
        // untouched.
        value.setStringValue(WString(L"before"));
        EXPECT_EQ(SSNMPSession::getOidValue(var.get(), value), c.decodes) << c.bytes;
        EXPECT_EQ(S(value.getStringValue()), c.decodes ? c.text : L"before") << c.bytes;
    }
}

TEST(SNMPDecodeTest, BytesIntegersAndOtherTypes)
{
    // This test is the only holder of initialization, so the Deinitialize at the end must return
    // true.
    ASSERT_TRUE(SSNMP::Initialize());
    const char raw[] = {'\x01', '\xFF', '\x00'};
    Variable bytes(ASN_OCTET_STR, raw, sizeof raw);
    SSNMPOidValue value = Typed(SSNMPOidDesc::OID_VALUE_BYTE_BUFFER);
    ASSERT_TRUE(SSNMPSession::getOidValue(bytes.get(), value));
    ASSERT_EQ(value.getByteBufferValue().size(), 3u);
    // A byte buffer keeps every byte as received, including 0xFF and the trailing zero.
    EXPECT_EQ(value.getByteBufferValue()[1], 0xFF);

    long n = -42;
    Variable integer(ASN_INTEGER, &n, sizeof n);
    value = Typed(SSNMPOidDesc::OID_VALUE_INTEGER);
    ASSERT_TRUE(SSNMPSession::getOidValue(integer.get(), value));
    EXPECT_EQ(value.getIntegerValue(), -42);
    value = Typed(SSNMPOidDesc::OID_VALUE_STRING);
    // An integer read into a string-typed value becomes its decimal text, "-42".
    ASSERT_TRUE(SSNMPSession::getOidValue(integer.get(), value));
    EXPECT_EQ(S(value.getStringValue()), L"-42");

    // A value that is not an integer, or none at all, leaves the old number.
    for (const Variable* var : {&bytes}) {
        value = Typed(SSNMPOidDesc::OID_VALUE_INTEGER);
        value.setIntegerValue(5);
        EXPECT_FALSE(SSNMPSession::getOidValue(var->get(), value));
        EXPECT_EQ(value.getIntegerValue(), 5);
    }
    // An integer variable with no bytes also fails and keeps 5.
    Variable empty(ASN_INTEGER, nullptr, 0);
    value.setIntegerValue(5);
    EXPECT_FALSE(SSNMPSession::getOidValue(empty.get(), value));
    EXPECT_EQ(value.getIntegerValue(), 5);

    // An SNMPv2 exception is no value.
    Variable missing(SNMP_NOSUCHOBJECT, nullptr, 0);
    value = Typed(SSNMPOidDesc::OID_VALUE_STRING);
    EXPECT_FALSE(SSNMPSession::getOidValue(missing.get(), value));
    EXPECT_TRUE(SSNMP::Deinitialize());
}

TEST(SNMPAppTest, StartsOnceAndStopsOnTheLastRelease)
{
    // Before the first Initialize the application name is null.
    EXPECT_FALSE(SSNMP::IsInitialized());
    EXPECT_EQ(AppAccess::GetSnmpName(), nullptr);
    EXPECT_TRUE(SSNMP::Initialize());
    // Calls are counted: two Initialize calls need two Deinitialize calls, the first leaves it
    // initialized, and a third Deinitialize returns false.
    EXPECT_TRUE(SSNMP::Initialize());
    EXPECT_EQ(std::wstring(AppAccess::GetSnmpName()), L"Halvern_Framework_SNMP_SDK");
    EXPECT_TRUE(SSNMP::Deinitialize());
    EXPECT_TRUE(SSNMP::IsInitialized());
    EXPECT_TRUE(SSNMP::Deinitialize());
    EXPECT_FALSE(SSNMP::IsInitialized());
    EXPECT_FALSE(SSNMP::Deinitialize());

    {
        SSNMP first;  // starts net-snmp, as nothing had
        {
            // Constructing an SSNMP also takes a reference, and its destructor gives it back.
            SSNMP second;
            EXPECT_TRUE(SSNMP::IsInitialized());
        }
        EXPECT_TRUE(SSNMP::IsInitialized());  // the first still holds it
    }
    EXPECT_FALSE(SSNMP::IsInitialized());
}

// Sessions only open sockets here; nothing is sent.
TEST(SNMPSessionTest, VersionAndPeerFollowTheAddressFamily)
{
    // This client holds initialization so that sessions can open their sockets.
    SSNMP client;
    std::vector<SSNMPOidDesc> descs;
    struct Case {
        const wchar_t* address;
        long version;
        const char* peer;
    } cases[] = {
        {L"127.0.0.1", SNMP_VERSION_1, "127.0.0.1"},
        {L"::1", SNMP_VERSION_2c, "udp6:[::1]"},
        {L"fe80::1%1", SNMP_VERSION_2c, "udp6:[fe80::1]"},
    };
    // IPv4 uses version 1 and a bare peer name; IPv6 uses 2c with a udp6:[…] peer, and the %scope
    // suffix is left out of the peer name.
    for (const Case& c : cases) {
        SSNMPHost host(WString(c.address), WString());
        SSNMPSession session(host, descs, WString(L"public"), 1000);
        snmp_session* opened = snmp_sess_session(session.getSession());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->version, c.version) << c.peer;
        EXPECT_STREQ(opened->peername, c.peer);
        EXPECT_EQ(opened->retries, 1);
        // net-snmp counts the timeout in microseconds, so 1000 becomes 1000 × 1000 = 1000000,
        // which shows the session's argument is in milliseconds.
        EXPECT_EQ(opened->timeout, 1000000);
    }
}

TEST(SNMPPDUTest, KeepsTheOidsAddedAsNullValues)
{
    SSNMP client;
    std::vector<SSNMPOidDesc> descs;
    SSNMPHost host(WString(L"127.0.0.1"), WString());
    SSNMPSession session(host, descs, WString(L"public"), 1000);
    SSNMPPDU pdu(session, 0xA0);
    // A PDU with no variables is not valid, and asking for index 0 fails.
    EXPECT_FALSE(pdu.isValid());
    SSNMPOid out;
    EXPECT_FALSE(pdu.getNullValue(0, out));
    pdu.addNullValue(SSNMPOid(WString(L"1.3.6.1.2.1.1.5.0")));
    EXPECT_TRUE(pdu.isValid());
    EXPECT_EQ(pdu.getNullValueCount(), 1u);
    // An index equal to the count is out of range and fails.
    EXPECT_FALSE(pdu.getNullValue(1, out));
    ASSERT_TRUE(pdu.getNullValue(0, out));
    EXPECT_EQ(S(out.getName()), L"1.3.6.1.2.1.1.5.0");
    // close releases the PDU, after which getPDU returns null.
    pdu.close();
    EXPECT_EQ(pdu.getPDU(), nullptr);

    // Built from the session alone, the PDU holds nothing and is not valid.
    SSNMPPDU holder(session);
    EXPECT_FALSE(holder.isValid());
    EXPECT_EQ(holder.getNullValueCount(), 0u);
}

TEST(SNMPRequestTest, SyncRequestNeedsASessionWithoutCallback)
{
    struct Never : ISSNMPFunctor {
        bool operator()(const SSNMPHost&) override { return false; }
    } functor;
    SSNMP client;
    std::vector<SSNMPOidDesc> descs;
    SSNMPHost host(WString(L"127.0.0.1"), WString());
    // A session built with a functor is for asynchronous requests, and a synchronous request on it
    // throws.
    SSNMPSession session(host, functor, descs, WString(L"public"), 1000);
    EXPECT_THROW(SSNMPRequest(session, SSNMPRequest::REQUEST_SYNC), SSNMPRequest::CreateFailedException);
}

// Building a request only opens its socket; nothing is sent.
TEST(SNMPRequestTest, AsyncRequestEnablesBroadcastOnlyForTheBroadcastAddress)
{
    struct Never : ISSNMPFunctor {
        bool operator()(const SSNMPHost&) override { return false; }
    } functor;
    SSNMP client;
    std::vector<SSNMPOidDesc> descs;
    // Builds a session and request for the address, then reads SO_BROADCAST on the request's
    // socket as reported by the select info; it returns -1 if no socket is found.
    auto broadcastFlag = [&](const wchar_t* address, SSNMPRequest::Type type) {
        SSNMPHost host{WString(address), WString()};
        SSNMPSession session(host, functor, descs, WString(L"public"), 1000);
        SSNMPRequest request(session, type);
        fd_set sockets;
        FD_ZERO(&sockets);
        int count = 0, block = 1;
        timeval timeout{0, 0};
        snmp_sess_select_info(session.getSession(), &count, &sockets, &timeout, &block);
        int on = -1;
        socklen_t length = sizeof on;
        // The select info sets count to the highest descriptor plus one, so every descriptor below
        // it is tested for membership in the set.
        for (int fd = 0; fd < count; ++fd)
            if (FD_ISSET(fd, &sockets))
                getsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, &length);
        return on;
    };
    EXPECT_EQ(broadcastFlag(L"255.255.255.255", SSNMPRequest::REQUEST_ASYNC), 1);
    EXPECT_EQ(broadcastFlag(L"10.0.0.5", SSNMPRequest::REQUEST_ASYNC), 0);
    EXPECT_EQ(broadcastFlag(L"10.0.0.5", SSNMPRequest::REQUEST_BROADCAST), 1);
}

}  // namespace
}  // namespace HalvernFramework::SNMPSDK
