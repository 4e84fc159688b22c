// The request multiplexor with hand-made answers, its three handlers and the
// value text helpers.
#include <gtest/gtest.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <sstream>
#include <string>
#include <vector>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPRequestMultiplexor.h"
#include "support/framework_log_capture.h"
#include "support/framework_snmp_agents.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;
using framework_test::LogCapture;
using framework_test::Narrow;
using framework_test::Oid;

namespace {

// The texts compared in expectations: OIDs of a PDU, or one string per callback slice.
typedef std::vector<std::string> Texts;

// Builds SSNMPOid values from dotted texts, keeping their order.
std::vector<SSNMPOid> Oids(std::initializer_list<const char*> texts)
{
    std::vector<SSNMPOid> oids;
    for (const char* text : texts)
        oids.push_back(Oid(text));
    return oids;
}

std::string Text(const SSNMPOid& oid)
{
    return Narrow(oid.toString());
}

// The OIDs of a PDU's bindings.
Texts OidsOf(const SSNMPPDU& pdu)
{
    Texts texts;
    for (const SSNMPVarBind& binding : pdu.getVarBinds())
        texts.push_back(Text(binding.oid));
    return texts;
}

// An answer to a request: each OID asked with ".0" appended and an integer
// value, or the given bindings; with an error status and index.
SSNMPPDU Answer(const SSNMPPDU& request, int errorStatus = 0, int errorIndex = 0, int count = -1)
{
    // The answer copies the request id, so the multiplexor can find which PDU it answers.
    SSNMPPDU response(SSNMPPDU::RESPONSE);
    response.get()->reqid = request.getRequestId();
    response.get()->errstat = errorStatus;
    response.get()->errindex = errorIndex;
    // Because of &&'s short-circuit, n++ runs only when count is 0 or more. With the default of
    // -1, n stays 0 and every value is the integer 0. With count 5 and six bindings, n++ == 5
    // becomes true on the sixth binding, so five are answered.
    int n = 0;
    for (const SSNMPVarBind& binding : request.getVarBinds()) {
        if (count >= 0 && n++ == count)
            break;
        // Appending ".0" makes each answer OID differ from the one asked, as a GETNEXT reply
        // would. The slices can then be told apart from the request.
        response.addVarBind(binding.oid + Oid("0"), SSNMPValue::makeInteger(n));
    }
    return response;
}

SSNMPValue ByteValue(const std::string& bytes, SSNMPValue::Type type = SSNMPValue::OctetString)
{
    SSNMPValue value;
    if (type == SSNMPValue::OctetString)
        value.setOctetString(bytes.data(), static_cast<unsigned>(bytes.size()));
    else
        value.setBitString(bytes.data(), static_cast<unsigned>(bytes.size()));
    return SSNMPValue(value);  // owns its bytes
}

// Records each slice (its OIDs) and each error.
struct SRecorder : SSNMPRequestMultiplexor::SCallback {
    // Each call yields one string: the OIDs of that slice, joined by single spaces. The number of
    // strings in slices is therefore the number of onResponse calls.
    void onResponse(SSNMPRequestMultiplexor&, SSNMPRequestMultiplexor::VarBindIterator begin,
                    SSNMPRequestMultiplexor::VarBindIterator end) override
    {
        std::string slice;
        for (; begin != end; ++begin)
            slice += (slice.empty() ? "" : " ") + Text(begin->oid);
        slices.push_back(slice);
    }
    void onError(SSNMPRequestMultiplexor&, SSNMPPDU::ErrorStatus status, const SSNMPOid& oid) override
    {
        // Each error is kept as "<status> <oid>", with the status as the framework's enum value.
        errors.push_back(std::to_string(status) + " " + Text(oid));
    }
    Texts slices;
    Texts errors;
};

// Three requests of 2, 1 and 3 OIDs.
struct SThree {
    SSNMPRequestMultiplexor multiplexor;
    SRecorder first, second, third;
    std::list<SSNMPPDU> out;

    SThree()
    {
        multiplexor.addRequest(Oids({"1.3.6.1.1.1", "1.3.6.1.1.2"}), &first);
        multiplexor.addRequest(Oids({"1.3.6.1.2.1"}), &second);
        multiplexor.addRequest(Oids({"1.3.6.1.3.1", "1.3.6.1.3.2", "1.3.6.1.3.3"}), &third);
        multiplexor.addRequest({}, &first);  // nothing
        // getRequests runs once, right after the four requests are added, so out holds the PDUs
        // the tests treat as already sent.
        multiplexor.getRequests(out);
    }
};

}  // namespace

TEST(FrameworkMultiplexor, PacksRequestsIntoOnePduAndSlicesTheAnswer)
{
    SThree three;
    // All three requests fit in one PDU. The empty fourth request adds no binding, and its handler
    // gets no slice of its own.
    ASSERT_EQ(three.out.size(), 1u);
    const SSNMPPDU request = three.out.front();
    EXPECT_EQ(request.getType(), SSNMPPDU::GETNEXT);
    EXPECT_EQ(OidsOf(request),
              (Texts{"1.3.6.1.1.1", "1.3.6.1.1.2", "1.3.6.1.2.1", "1.3.6.1.3.1", "1.3.6.1.3.2", "1.3.6.1.3.3"}));
    std::list<SSNMPPDU> next;
    three.multiplexor.processResponse(Answer(request), next);
    // An answer with no error needs no further request, so next stays empty.
    EXPECT_TRUE(next.empty());
    EXPECT_EQ(three.first.slices, Texts{"1.3.6.1.1.1.0 1.3.6.1.1.2.0"});
    EXPECT_EQ(three.second.slices, Texts{"1.3.6.1.2.1.0"});
    EXPECT_EQ(three.third.slices, Texts{"1.3.6.1.3.1.0 1.3.6.1.3.2.0 1.3.6.1.3.3.0"});
}

TEST(FrameworkMultiplexor, AShortAnswerDropsEverything)
{
    LogCapture log;
    SThree three;
    SRecorder waiting;
    three.multiplexor.addRequest(Oids({"1.3.6.1.4.1"}), &waiting);
    std::list<SSNMPPDU> next;
    // Only five of the six bindings are answered. The first two requests (2 and 1 OIDs) fit; the
    // third needs three but only two remain, so it gets no slice.
    three.multiplexor.processResponse(Answer(three.out.front(), 0, 0, 5), next);
    EXPECT_TRUE(next.empty());
    EXPECT_EQ(three.first.slices.size(), 1u);  // the slices that fit were handed out
    EXPECT_EQ(three.second.slices.size(), 1u);
    EXPECT_TRUE(three.third.slices.empty());
    EXPECT_EQ(log.matching("SSNMPRequestMultiplexor::processResponse: short pdu received, skipping").size(), 1u);
    // The request added after the PDU was built also went with the short answer: no PDU is left to
    // send.
    three.multiplexor.getRequests(next);
    EXPECT_TRUE(next.empty());  // the waiting request went too
}

TEST(FrameworkMultiplexor, AnErrorIndexTellsItsOwnerAndAsksTheRestAgain)
{
    LogCapture log;
    SThree three;
    std::list<SSNMPPDU> next;
    // Error index 3 is 1-based and falls on the third binding, which belongs to the second
    // request. Only that request's handler gets onError, and the other five OIDs are asked again
    // in a single new PDU.
    three.multiplexor.processResponse(Answer(three.out.front(), SNMP_ERR_NOSUCHNAME, 3), next);
    EXPECT_EQ(three.second.errors, Texts{std::to_string(SSNMPPDU::NO_SUCH_NAME) + " 1.3.6.1.2.1"});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(OidsOf(next.front()), (Texts{"1.3.6.1.1.1", "1.3.6.1.1.2", "1.3.6.1.3.1", "1.3.6.1.3.2", "1.3.6.1.3.3"}));
    const auto fixing = log.matching("response error status is 3, error index is 3, fixing");
    ASSERT_EQ(fixing.size(), 1u);
    // Records made inside the multiplexor carry the full qualified function and the trimmed source
    // path, as QualifiedFunctionName and SourceFileName give them.
    EXPECT_EQ(fixing.front().function, "HalvernFramework::SNMPSDK2::SSNMPRequestMultiplexor::processResponse");
    EXPECT_EQ(fixing.front().file, "Cmn/SNMPSDK2/SSNMPRequestMultiplexor.cpp");

    // An index beyond every request sends everything again.
    std::list<SSNMPPDU> again;
    // Index 9 points past the five bindings. No handler can be blamed, so all five OIDs are sent
    // again and a "bad error index" record is written.
    three.multiplexor.processResponse(Answer(next.front(), SNMP_ERR_NOSUCHNAME, 9), again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(OidsOf(again.front()).size(), 5u);
    EXPECT_EQ(log.matching("response error status is 3, bad error index 9").size(), 1u);
}

TEST(FrameworkMultiplexor, ATooBigPduIsAskedInHalvesAndJoinedInEitherOrder)
{
    for (bool secondFirst : {false, true}) {
        SSNMPRequestMultiplexor multiplexor;
        SRecorder four, two;
        multiplexor.addRequest(Oids({"1.3.6.1.1.1", "1.3.6.1.1.2", "1.3.6.1.1.3", "1.3.6.1.1.4"}), &four);
        multiplexor.addRequest(Oids({"1.3.6.1.2.1", "1.3.6.1.2.2"}), &two);
        std::list<SSNMPPDU> out;
        multiplexor.getRequests(out);
        std::list<SSNMPPDU> halves;
        // tooBig splits the six bindings into 3 + 3, cutting across request borders. The four-OID
        // request is therefore spread over both halves.
        multiplexor.processResponse(Answer(out.front(), SNMP_ERR_TOOBIG, 0), halves);
        ASSERT_EQ(halves.size(), 2u);
        EXPECT_EQ(OidsOf(halves.front()), (Texts{"1.3.6.1.1.1", "1.3.6.1.1.2", "1.3.6.1.1.3"}));
        EXPECT_EQ(OidsOf(halves.back()), (Texts{"1.3.6.1.1.4", "1.3.6.1.2.1", "1.3.6.1.2.2"}));
        if (secondFirst)
            halves.reverse();
        std::list<SSNMPPDU> next;
        multiplexor.processResponse(Answer(halves.front()), next);
        EXPECT_TRUE(next.empty());
        // After only one half is answered, the four-OID request is still incomplete in either
        // order, so its handler has not been called.
        EXPECT_TRUE(four.slices.empty());
        multiplexor.processResponse(Answer(halves.back()), next);
        EXPECT_TRUE(next.empty());
        // Once both halves are in, the split request gets one slice in its original OID order,
        // whichever half arrived first.
        EXPECT_EQ(four.slices, Texts{"1.3.6.1.1.1.0 1.3.6.1.1.2.0 1.3.6.1.1.3.0 1.3.6.1.1.4.0"}) << secondFirst;
        EXPECT_EQ(two.slices, Texts{"1.3.6.1.2.1.0 1.3.6.1.2.2.0"});
    }
}

TEST(FrameworkMultiplexor, HalvesCutAgainAndAFailedHalfJoinsWithNothing)
{
    SSNMPRequestMultiplexor multiplexor;
    SRecorder five;
    multiplexor.addRequest(Oids({"1.3.6.1.1.1", "1.3.6.1.1.2", "1.3.6.1.1.3", "1.3.6.1.1.4", "1.3.6.1.1.5"}), &five);
    std::list<SSNMPPDU> out, halves, quarters, next;
    multiplexor.getRequests(out);
    // The first part takes the smaller share: five bindings split 2 + 3. The three-binding half
    // then splits again, 1 + 2.
    multiplexor.processResponse(Answer(out.front(), SNMP_ERR_TOOBIG, 0), halves);
    ASSERT_EQ(halves.size(), 2u);  // 2 + 3
    multiplexor.processResponse(Answer(halves.back(), SNMP_ERR_TOOBIG, 0), quarters);
    ASSERT_EQ(quarters.size(), 2u);  // 1 + 2
    multiplexor.processResponse(Answer(quarters.back()), next);
    // The two-OID half fails at its index 2, so only 1.3.6.1.1.2 is reported. The three OIDs
    // answered through the quarters still come as one slice, without the OIDs of the failed half.
    multiplexor.processResponse(Answer(halves.front(), SNMP_ERR_NOSUCHNAME, 2), next);
    EXPECT_EQ(five.errors, Texts{std::to_string(SSNMPPDU::NO_SUCH_NAME) + " 1.3.6.1.1.2"});
    multiplexor.processResponse(Answer(quarters.front()), next);
    EXPECT_EQ(five.slices, Texts{"1.3.6.1.1.3.0 1.3.6.1.1.4.0 1.3.6.1.1.5.0"});
}

TEST(FrameworkMultiplexor, DroppedAnswersTellNoHandler)
{
    LogCapture log;
    SSNMPRequestMultiplexor multiplexor;
    SRecorder one;
    multiplexor.addRequest(Oids({"1.3.6.1.1.1"}), &one);
    std::list<SSNMPPDU> out, next;
    multiplexor.getRequests(out);
    // One binding cannot be halved, so tooBig ends up handled as a general error: the answer is
    // dropped, logged at DEBUG, and no new PDU is made.
    multiplexor.processResponse(Answer(out.front(), SNMP_ERR_TOOBIG, 0), next);
    EXPECT_TRUE(next.empty());  // one OID cannot be split
    const auto general = log.matching("response error status is 2, error index is 0, general error, skipping");
    ASSERT_EQ(general.size(), 1u);  // the framework's code of tooBig
    EXPECT_EQ(general.front().level, "DEBUG");

    multiplexor.addRequest(Oids({"1.3.6.1.1.1"}), &one);
    multiplexor.getRequests(out);
    // A genErr with index 0 names no binding. The answer is dropped in the same way, without
    // telling the handler.
    multiplexor.processResponse(Answer(out.front(), SNMP_ERR_GENERR, 0), next);
    EXPECT_TRUE(next.empty());

    // A cancelled id, and ids handed out before the last getRequests.
    multiplexor.addRequest(Oids({"1.3.6.1.1.1"}), &one);
    multiplexor.getRequests(out);
    const SSNMPPDU cancelled = out.front();
    // Once an id is cancelled, its answer finds no request and is skipped with the "request id not
    // found" record.
    multiplexor.cancelRequest(cancelled.getRequestId());
    multiplexor.processResponse(Answer(cancelled), next);
    multiplexor.addRequest(Oids({"1.3.6.1.1.1"}), &one);
    multiplexor.getRequests(out);
    const SSNMPPDU forgotten = out.front();
    // A second getRequests makes the PDU taken from the first unknown. Its answer is skipped as
    // well, which accounts for the second of the two records counted below.
    multiplexor.getRequests(out);
    multiplexor.processResponse(Answer(forgotten), next);
    EXPECT_TRUE(next.empty());
    EXPECT_TRUE(one.slices.empty());
    EXPECT_TRUE(one.errors.empty());
    EXPECT_EQ(log.matching("SSNMPRequestMultiplexor::processResponse: request id not found, skipping").size(), 2u);
}

TEST(FrameworkMultiplexor, PrinterCheck)
{
    struct Case {
        const char* oid;
        SSNMPValue value;
        int errorStatus;
        bool printer;
    } cases[] = {
        {"1.3.6.1.2.1.43.5.1.1.1.1", SSNMPValue::makeInteger(1), 0, true},
        {"1.3.6.1.2.1.44.1", SSNMPValue::makeInteger(1), 0, false},
        {"1.3.6.1.2.1.43", SSNMPValue::makeEndOfMibView(), 0, false},
        {"1.3.6.1.2.1.43.1", SSNMPValue::makeNoSuchObject(), 0, false},
        {"1.3.6.1.2.1.43.1", SSNMPValue::makeInteger(1), SNMP_ERR_NOSUCHNAME, false},
    };
    // A fresh multiplexor and handler per case. Each case answers the handler's single GETNEXT
    // with one binding, and sets error index 1 when there is an error status.
    for (const Case& c : cases) {
        SSNMPRequestMultiplexor multiplexor;
        SSNMPPrinterCheckHandler check;
        check.request(multiplexor);
        std::list<SSNMPPDU> out, next;
        multiplexor.getRequests(out);
        ASSERT_EQ(OidsOf(out.front()), Texts{"1.3.6.1.2.1.43"});
        SSNMPPDU response(SSNMPPDU::RESPONSE);
        response.get()->reqid = out.front().getRequestId();
        response.get()->errstat = c.errorStatus;
        response.get()->errindex = c.errorStatus ? 1 : 0;
        response.addVarBind(Oid(c.oid), c.value);
        multiplexor.processResponse(response, next);
        // Only an integer under the asked OID without an error counts as a printer. An OID beyond
        // it, endOfMibView, noSuchObject or an error status all give false.
        EXPECT_EQ(check.isPrinter(), c.printer) << c.oid;
    }
    EXPECT_TRUE(SSNMPPrinterCheckHandler().isPrinter());  // nothing answered
}

TEST(FrameworkMultiplexor, MacAddressFromTheFirstRowThatHasOne)
{
    SSNMPRequestMultiplexor multiplexor;
    SSNMPMACAddressHandler mac;
    mac.request(multiplexor);
    std::list<SSNMPPDU> out;
    multiplexor.getRequests(out);
    ASSERT_EQ(OidsOf(out.front()), Texts{"1.3.6.1.2.1.2.2.1.6"});
    // The first row's value is empty, so the handler asks for the next row. The second row holds
    // six bytes, and the handler stops there.
    const std::string rows[] = {"", std::string("\x00\x1a\x2b\x3c\x4d\x5e", 6)};
    for (unsigned row = 1; row <= 2; ++row) {
        ASSERT_EQ(out.size(), 1u) << row;
        SSNMPPDU response(SSNMPPDU::RESPONSE);
        response.get()->reqid = out.front().getRequestId();
        response.addVarBind(Oid(("1.3.6.1.2.1.2.2.1.6." + std::to_string(row)).c_str()), ByteValue(rows[row - 1]));
        std::list<SSNMPPDU> next;
        multiplexor.processResponse(response, next);
        // Swapping makes the follow-up request built by processResponse the one answered in the
        // next round. After the last round, out is what the handler asked for after the second
        // row.
        out.swap(next);
    }
    EXPECT_TRUE(out.empty());  // stopped after the second row
    // The MAC is written as uppercase hex pairs separated by single spaces.
    EXPECT_EQ(Narrow(mac.macAddress()), "00 1A 2B 3C 4D 5E");
}

TEST(FrameworkMultiplexor, GetNextHandlerKeepsValuesUnderItsOidsAndDropsRejectedOnes)
{
    const SSNMPOid asked[] = {Oid("1.3.6.1.2.1.1.5"), Oid("1.3.6.1.2.1.1.6"), Oid("1.3.6.1.2.1.1.7")};
    SSNMPRequestMultiplexor multiplexor;
    SSNMPSimpleGetNextHandler handler(asked, 3);
    handler.request(multiplexor);
    std::list<SSNMPPDU> out, next;
    multiplexor.getRequests(out);
    // Error index 2 rejects the second OID. The retry asks only for the first and third.
    multiplexor.processResponse(Answer(out.front(), SNMP_ERR_NOSUCHNAME, 2), next);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(OidsOf(next.front()), (Texts{"1.3.6.1.2.1.1.5", "1.3.6.1.2.1.1.7"}));
    SSNMPPDU response(SSNMPPDU::RESPONSE);
    response.get()->reqid = next.front().getRequestId();
    response.addVarBind(Oid("1.3.6.1.2.1.1.5.0"), ByteValue("name"));
    response.addVarBind(Oid("1.3.6.1.2.1.2.1.0"), SSNMPValue::makeInteger(2));  // beyond 1.7
    // The first binding lies under 1.3.6.1.2.1.1.5 and is kept. The second has walked past
    // everything asked and is not stored, so exactly one value remains.
    multiplexor.processResponse(response, out);
    ASSERT_EQ(handler.values().size(), 1u);
    EXPECT_EQ(Narrow(handler.values()[0].toString()), "name");
}

TEST(FrameworkMultiplexor, ValueTexts)
{
    // Six bytes give hex pairs whether the value is an octet string or a bit string. Five bytes or
    // an integer give an empty text.
    EXPECT_EQ(Narrow(FormatMACAddress(ByteValue(std::string("\x00\x1a\x2b\x3c\x4d\x5e", 6)))), "00 1A 2B 3C 4D 5E");
    EXPECT_EQ(Narrow(FormatMACAddress(ByteValue("\xf0\x0f\x01\x10\xaa\xbb", SSNMPValue::BitString))),
              "F0 0F 01 10 AA BB");
    EXPECT_EQ(Narrow(FormatMACAddress(ByteValue("12345"))), "");
    EXPECT_EQ(Narrow(FormatMACAddress(SSNMPValue::makeInteger(6))), "");

    struct Case {
        SSNMPValue value;
        std::wstring text;
    } cases[] = {
        {ByteValue("\xff\xff\xff"), L""},
        {ByteValue(""), L""},
        {ByteValue("\" Lobby printer \"  \t"), L"Lobby printer"},
        {ByteValue("\xc3\xa9tage"), L"\x00e9tage"},
        {ByteValue("x"), L"x"},
        {ByteValue("\xfe\xffOffice"), L"Office"},  // not UTF-8 at its start: two bytes are dropped
        {ByteValue("\xfe\xff\xff"), L""},
        {SSNMPValue::makeInteger(5), L""},
    };
    // Text that is not valid UTF-8 (all 0xFF) gives an empty result. Surrounding quotes and
    // blanks, tabs included, are trimmed, and UTF-8 is decoded. A non-text value gives an empty
    // result as well.
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(ValueToDisplayString(c.value).c_str()), c.text);

    HFString text(L" \t\"\"");
    // The trim continues until nothing is left when the text holds only blanks and quotes.
    TrimBlanksAndQuotes(text);
    EXPECT_TRUE(text.empty());
}
