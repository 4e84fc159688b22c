/*
 * Collects GETNEXT questions, both one-shot ones and table walks, and packs every queued OID into
 * one GETNEXT PDU per batch, remembered under that PDU's request id. When an answer comes back,
 * its bindings are cut into consecutive slices in request order, and each request gets one slice.
 * A request whose handler returns true goes back on the queue, and the next pack sends it again.
 * An error that names an OID fails just that request and queues the others again. A general
 * too-big error sends the batch again as two PDUs, and a request cut by the boundary becomes two
 * partial halves that are joined before their parent sees the answer. Callers add requests, call
 * getRequests, then pass each answer to processResponse.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRequestMultiplexor.h"

#include <algorithm>
#include <iterator>

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStringConverters.h"

namespace HalvernFramework::SNMPSDK2 {

typedef SSNMPRequestMultiplexor::VarBindIterator VarBindIterator;

namespace {

const uint32_t kPrinterMib[] = {1, 3, 6, 1, 2, 1, 43};
const uint32_t kIfPhysAddress[] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 6};
// The OID length is taken from the array size, so the OID always matches its table.
const SSNMPOid kPrinterMibOid(kPrinterMib, sizeof(kPrinterMib) / sizeof(kPrinterMib[0]));
const SSNMPOid kIfPhysAddressOid(kIfPhysAddress, sizeof(kIfPhysAddress) / sizeof(kIfPhysAddress[0]));

// A one-shot question whose whole slice goes to the caller's callback.
class SSimpleRequest : public SSNMPRequestMultiplexor::SRequest {
public:
    SSimpleRequest(SSNMPRequestMultiplexor& owner, const std::vector<SSNMPOid>& oids,
                   SSNMPRequestMultiplexor::SCallback* callback)
        : SRequest(owner, oids), m_callback(callback)
    {
    }
    bool handleResponse(VarBindIterator begin, VarBindIterator end) override
    {
        m_callback->onResponse(m_owner, begin, end);
        // False means the request is finished after one answer and is never queued again.
        return false;
    }
    void handleError(SSNMPPDU::ErrorStatus status, const SSNMPOid& oid) override
    {
        m_callback->onError(m_owner, status, oid);
    }

private:
    SSNMPRequestMultiplexor::SCallback* m_callback;
};

// Forwards the walk's rows and end to the table callback, for one answer.
class STableWalkCallback : public SSNMPTableWalk::SCallback {
public:
    STableWalkCallback(SSNMPRequestMultiplexor& owner, SSNMPRequestMultiplexor::STableCallback* callback)
        : m_owner(owner), m_callback(callback)
    {
    }
    bool onRow(const SSNMPOid& rowIndex, const SSNMPTableWalk::Row& row) override
    {
        // The callback's true stops the walk, as the table callback's contract says.
        return m_callback->onRow(m_owner, rowIndex, row);
    }
    // The end of a walk is reported as NO_ERROR_STATUS with an empty OID, which tells it apart
    // from an agent error passed through handleError.
    void onEnd() override { m_callback->onDone(m_owner, SSNMPPDU::NO_ERROR_STATUS, SSNMPOid()); }

private:
    SSNMPRequestMultiplexor& m_owner;
    SSNMPRequestMultiplexor::STableCallback* m_callback;
};

// Its OIDs are the walk's next row; asked again until the walk ends.
class STableRequest : public SSNMPRequestMultiplexor::SRequest {
public:
    // Starts with no OIDs: start fills m_oids with the walk's first columns, so it must run before
    // the request is queued.
    STableRequest(SSNMPRequestMultiplexor& owner, SSNMPRequestMultiplexor::STableCallback* callback)
        : SRequest(owner, std::vector<SSNMPOid>()), m_callback(callback)
    {
    }
    void start(const std::vector<SSNMPOid>& columns, uint32_t maxRows, const SSNMPOid& startIndex,
               const SSNMPOid& endIndex)
    {
        m_walk.start(columns, m_oids, maxRows, startIndex, endIndex);
    }
    bool handleResponse(VarBindIterator begin, VarBindIterator end) override
    {
        // The adapter lives only for this call and binds the walk's row and end events to this
        // request's owner and callback.
        STableWalkCallback adapter(m_owner, m_callback);
        m_walk.processResponse(begin, end, adapter, m_oids);
        // The walk leaves the OIDs of its next row in m_oids. If it has more to ask, true makes
        // processResponse queue it again; an empty list ends it.
        return !m_oids.empty();
    }
    void handleError(SSNMPPDU::ErrorStatus status, const SSNMPOid& oid) override
    {
        m_callback->onDone(m_owner, status, oid);
    }

private:
    SSNMPRequestMultiplexor::STableCallback* m_callback;
    SSNMPSimpleTableWalk m_walk;
};

// What the two pieces of a split request share: which has answered and what
// it got. Shared by both pieces, so neither holds the other.
struct SSplit {
    // Index 0 is the first half and 1 the second, matching how SPartialRequest picks its slot from
    // m_secondHalf.
    bool answered[2] = {false, false};
    SSNMPVarBindList stored[2];
};

// One half of a request that was too big for the agent.
class SPartialRequest : public SSNMPRequestMultiplexor::SRequest {
public:
    SPartialRequest(SSNMPRequestMultiplexor& owner, const std::vector<SSNMPOid>& oids,
                    const SSharedPtr<SSNMPRequestMultiplexor::SRequest>& parent, const SSharedPtr<SSplit>& split,
                    bool secondHalf)
        : SRequest(owner, oids), m_parent(parent), m_split(split), m_secondHalf(secondHalf)
    {
    }
    // The first half to answer only stores its slice and returns false, so it is not queued again.
    // The second half joins both slices and answers for the parent. Example: OIDs a,b,c split as
    // [a] and [b,c]. If [b,c] answers first, its values are stored. When [a] answers, the parent
    // gets a',b',c'.
    bool handleResponse(VarBindIterator begin, VarBindIterator end) override
    {
        SSplit& split = *m_split;
        const int mine = m_secondHalf ? 1 : 0;
        split.answered[mine] = true;
        if (!split.answered[1 - mine]) {
            // The slot is cleared before storing, so only this answer's bindings are held.
            split.stored[mine].clear();
            split.stored[mine].append(begin, end);
            return false;
        }
        // The halves in request order, whichever answered first.
        SSNMPVarBindList joined;
        if (m_secondHalf) {
            joined.append(split.stored[0]);
            joined.append(begin, end);
        } else {
            joined.append(begin, end);
            joined.append(split.stored[1]);
        }
        // The parent's verdict decides re-asking; requeue climbs from this half to the parent, so
        // the whole question is asked again.
        return m_parent->handleResponse(joined.begin(), joined.end());
    }
    void handleError(SSNMPPDU::ErrorStatus status, const SSNMPOid& oid) override
    {
        // An error goes straight to the parent, with no joining, and this half's slot is then
        // marked as answered.
        m_parent->handleError(status, oid);
        m_split->answered[m_secondHalf ? 1 : 0] = true;
    }
    bool isPartial() const override { return true; }
    // Used by requeue to climb from a half to the whole request.
    void parent(SSharedPtr<SSNMPRequestMultiplexor::SRequest>& out) const override { out = m_parent; }

private:
    SSharedPtr<SSNMPRequestMultiplexor::SRequest> m_parent;
    SSharedPtr<SSplit> m_split;
    bool m_secondHalf;
};

// The number of bindings a batch of requests puts into one PDU.
size_t CountOids(const std::vector<SSharedPtr<SSNMPRequestMultiplexor::SRequest>>& requests)
{
    size_t total = 0;
    for (const auto& request : requests)
        total += request->oids().size();
    return total;
}

}  // namespace

#define MUX_LOG(level, ...) HF_LOG(L"HF_SNMP_SDK2", level, __VA_ARGS__)

SSNMPRequestMultiplexor::SCallback::~SCallback() = default;
SSNMPRequestMultiplexor::STableCallback::~STableCallback() = default;
SSNMPRequestMultiplexor::SRequest::~SRequest() = default;

SSNMPRequestMultiplexor::SSNMPRequestMultiplexor() = default;
SSNMPRequestMultiplexor::~SSNMPRequestMultiplexor() = default;

// An empty list adds nothing. The callback is kept as a raw pointer in a new SSimpleRequest at the
// back of the queue.
void SSNMPRequestMultiplexor::addRequest(const std::vector<SSNMPOid>& oids, SCallback* callback)
{
    if (oids.empty())
        return;
    m_queue.push_back(SSharedPtr<SRequest>(new SSimpleRequest(*this, oids, callback)));
}

void SSNMPRequestMultiplexor::addTableRequest(const std::vector<SSNMPOid>& columns, STableCallback* callback,
                                              uint32_t maxRows, const SSNMPOid& startIndex, const SSNMPOid& endIndex)
{
    if (columns.empty())
        return;
    // start runs before queueing so that the request's OIDs hold the walk's first row when pack
    // reads them.
    STableRequest* request = new STableRequest(*this, callback);
    request->start(columns, maxRows, startIndex, endIndex);
    m_queue.push_back(SSharedPtr<SRequest>(request));
}

void SSNMPRequestMultiplexor::getRequests(std::list<SSNMPPDU>& out)
{
    // Clearing m_pending forgets every batch handed out before, so a late answer to one of them is
    // logged as an unknown id and skipped.
    out.clear();
    m_pending.clear();
    pack(m_queue, out);
}

void SSNMPRequestMultiplexor::cancelRequest(long requestId)
{
    // The batch's requests are dropped with their record; a later answer with this id is skipped,
    // and no callback is told.
    m_pending.erase(requestId);
}

// One GETNEXT PDU for the requests, remembered under its request id; the list is emptied.
void SSNMPRequestMultiplexor::pack(RequestList& requests, std::list<SSNMPPDU>& out)
{
    if (requests.empty())
        return;
    // The bindings follow the order of the requests and, within each, the order of its OIDs.
    // processResponse slices answers by this same order.
    out.emplace_back(SSNMPPDU::GETNEXT);
    SSNMPPDU& pdu = out.back();
    for (const SSharedPtr<SRequest>& request : requests)
        for (const SSNMPOid& oid : request->oids())
            pdu.addVarBind(oid, SSNMPValue::makeNull());
    // operator[] makes the entry. The swap moves the batch in, and clear then empties the caller's
    // list, usually m_queue.
    RequestList& entry = m_pending[pdu.getRequestId()];
    entry.swap(requests);
    requests.clear();
}

// Partial halves are never queued themselves: the chain is climbed to the whole request, so the
// next PDU asks all of its OIDs.
void SSNMPRequestMultiplexor::requeue(const SSharedPtr<SRequest>& request)
{
    SSharedPtr<SRequest> whole = request;
    while (whole->isPartial()) {
        SSharedPtr<SRequest> up;
        whole->parent(up);
        whole = up;
    }
    m_queue.push_back(whole);
}

void SSNMPRequestMultiplexor::split(const RequestList& requests, std::list<SSNMPPDU>& out)
{
    const size_t total = CountOids(requests);
    // With fewer than two bindings there is nothing to halve, so the batch, already out of
    // m_pending, is not sent again.
    if (total < 2)
        return;
    // Whole requests fill the first PDU while they fit in half of the bindings (rounded down).
    // Example: counts 2 and 2 give total 4 and left 2; the first request fits, left becomes 0, and
    // the second goes whole to the second PDU.
    size_t left = total / 2;
    RequestList first, second;
    size_t i = 0;
    for (; i < requests.size() && requests[i]->oids().size() <= left; ++i) {
        left -= requests[i]->oids().size();
        first.push_back(requests[i]);
    }
    // A remainder with requests left means the boundary falls inside request i. Example: counts 3
    // and 2 give left 2, so request 0 becomes halves of 2 and 1 OIDs, and the first PDU asks 2
    // while the second asks 3.
    if (left > 0 && i < requests.size()) {
        const SSharedPtr<SRequest>& straddling = requests[i++];
        const std::vector<SSNMPOid>& oids = straddling->oids();
        SSharedPtr<SSplit> shared(new SSplit);
        first.push_back(SSharedPtr<SRequest>(new SPartialRequest(
            *this, std::vector<SSNMPOid>(oids.begin(), oids.begin() + left), straddling, shared, false)));
        second.push_back(SSharedPtr<SRequest>(new SPartialRequest(
            *this, std::vector<SSNMPOid>(oids.begin() + left, oids.end()), straddling, shared, true)));
    }
    second.insert(second.end(), requests.begin() + i, requests.end());
    // Each half becomes its own PDU under its own request id.
    pack(first, out);
    pack(second, out);
}

void SSNMPRequestMultiplexor::processResponse(const SSNMPPDU& response, std::list<SSNMPPDU>& out)
{
    out.clear();
    const auto found = m_pending.find(response.getRequestId());
    // An unknown id leaves out empty and packs nothing, so queued requests wait for the next
    // answer or getRequests.
    if (found == m_pending.end()) {
        MUX_LOG(Logger::LEVEL_ERROR, L"SSNMPRequestMultiplexor::processResponse: request id not found, skipping");
        return;
    }
    RequestList requests;
    // The batch is taken out of m_pending before any handler runs.
    requests.swap(found->second);
    m_pending.erase(found);

    const SSNMPPDU::ErrorStatus status = response.getErrorStatus();
    const long index = response.getErrorIndex();
    // A general error with index 0 names no OID. The batch is not queued again: only a too-big
    // error sends it again, split in two, and other general errors drop it without telling its
    // callbacks.
    if (status != SSNMPPDU::NO_ERROR_STATUS && index == 0) {
        MUX_LOG(Logger::LEVEL_DEBUG,
                L"SSNMPRequestMultiplexor::processResponse: response error status is %d, error index is 0, general "
                L"error, skipping",
                static_cast<int>(status));
        // The queue is packed first, so in out the queue's PDU comes before the two split PDUs.
        pack(m_queue, out);
        if (status == SSNMPPDU::TOO_BIG)
            split(requests, out);
        return;
    }

    if (status == SSNMPPDU::NO_ERROR_STATUS) {
        const SSNMPVarBindList& varbinds = response.getVarBinds();
        VarBindIterator cursor = varbinds.begin();
        for (const SSharedPtr<SRequest>& request : requests) {
            VarBindIterator sliceEnd = cursor;
            // A request's slice is as many bindings as it asked OIDs, counted on from the end of
            // the previous slice.
            for (size_t n = 0; n < request->oids().size(); ++n, ++sliceEnd) {
                if (sliceEnd == varbinds.end()) {
                    MUX_LOG(Logger::LEVEL_ERROR,
                            L"SSNMPRequestMultiplexor::processResponse: short pdu received, skipping");
                    // A short answer discards the whole queue, including requests queued again
                    // earlier in this loop, and returns with out empty.
                    m_queue.clear();
                    return;
                }
            }
            if (request->handleResponse(cursor, sliceEnd))
                requeue(request);
            cursor = sliceEnd;
        }
        // Packing after dispatch sends requests queued again, and those that callbacks added
        // meanwhile, together in one PDU.
        pack(m_queue, out);
        return;
    }

    MUX_LOG(Logger::LEVEL_ERROR,
            L"SSNMPRequestMultiplexor::processResponse: response error status is %d, error index is %d, fixing",
            static_cast<int>(status), static_cast<int>(index));
    // The error index counts bindings from 1 across the whole PDU. Example: requests of 2 and 3
    // OIDs with index 4: the first covers 1–2 and the second 3–5, so the second gets its OID at
    // 4−3=1.
    long position = 1;
    bool covered = false;
    for (const SSharedPtr<SRequest>& request : requests) {
        const long count = static_cast<long>(request->oids().size());
        if (position <= index && index < position + count) {
            covered = true;
            // The named request gets its rejected OID and is not queued again. Every other request
            // in the batch is asked again.
            request->handleError(status, request->oids()[static_cast<size_t>(index - position)]);
        } else {
            requeue(request);
        }
        position += count;
    }
    // An index outside the batch fails no request: all of them are queued again, and the error is
    // logged.
    if (!covered)
        MUX_LOG(Logger::LEVEL_ERROR,
                L"SSNMPRequestMultiplexor::processResponse: response error status is %d, bad error index %d",
                static_cast<int>(status), static_cast<int>(index));
    pack(m_queue, out);
}

void SSNMPPrinterCheckHandler::request(SSNMPRequestMultiplexor& multiplexor)
{
    // One GETNEXT on the root. The answer is the first object after it, judged in onResponse.
    multiplexor.addRequest(std::vector<SSNMPOid>(1, kPrinterMibOid), this);
}

void SSNMPPrinterCheckHandler::onResponse(SSNMPRequestMultiplexor&, SSNMPRequestMultiplexor::VarBindIterator begin,
                                          SSNMPRequestMultiplexor::VarBindIterator end)
{
    // The device counts as no printer when the answer is empty, the next object lies outside the
    // root, or it holds an exception value. Otherwise m_isPrinter keeps its initial true.
    if (begin == end || !begin->oid.startsWith(kPrinterMibOid) || begin->value.isException())
        m_isPrinter = false;
}

void SSNMPPrinterCheckHandler::onError(SSNMPRequestMultiplexor&, SSNMPPDU::ErrorStatus, const SSNMPOid&)
{
    m_isPrinter = false;
}

void SSNMPMACAddressHandler::request(SSNMPRequestMultiplexor& multiplexor)
{
    // A walk of one column, at most 5 rows, with empty start and end indexes.
    multiplexor.addTableRequest(std::vector<SSNMPOid>(1, kIfPhysAddressOid), this, 5, SSNMPOid(), SSNMPOid());
}

bool SSNMPMACAddressHandler::onRow(SSNMPRequestMultiplexor&, const SSNMPOid&, const SSNMPTableWalk::Row& row)
{
    const auto cell = row.find(kIfPhysAddressOid);
    if (cell == row.end())
        return false;
    // False keeps walking when a row has no cell or its value is not a 6-byte address, so a later
    // row may still give one.
    m_macAddress = FormatMACAddress(cell->second);
    return !m_macAddress.empty();
}

// Nothing to do at the end: the result is whatever onRow stored, or empty.
void SSNMPMACAddressHandler::onDone(SSNMPRequestMultiplexor&, SSNMPPDU::ErrorStatus, const SSNMPOid&)
{
}

void SSNMPSimpleGetNextHandler::request(SSNMPRequestMultiplexor& multiplexor)
{
    if (!m_oids.empty())
        multiplexor.addRequest(m_oids, this);
}

void SSNMPSimpleGetNextHandler::onResponse(SSNMPRequestMultiplexor&, SSNMPRequestMultiplexor::VarBindIterator begin,
                                           SSNMPRequestMultiplexor::VarBindIterator end)
{
    // Binding i is paired with OID i, and a value is kept only if its OID lies under the asked
    // one. values() can therefore be shorter than the OID list, and its positions need not match
    // it.
    for (size_t i = 0; begin != end && i < m_oids.size(); ++begin, ++i)
        if (begin->oid.startsWith(m_oids[i]))
            m_values.push_back(begin->value);
}

void SSNMPSimpleGetNextHandler::onError(SSNMPRequestMultiplexor& multiplexor, SSNMPPDU::ErrorStatus,
                                        const SSNMPOid& oid)
{
    // Only the first match is erased. If the named OID is not in the list, the same list is asked
    // again unchanged.
    const auto rejected = std::find(m_oids.begin(), m_oids.end(), oid);
    if (rejected != m_oids.end())
        m_oids.erase(rejected);
    if (!m_oids.empty())
        multiplexor.addRequest(m_oids, this);
}

HFString FormatMACAddress(const SSNMPValue& value)
{
    if (value.getType() != SSNMPValue::OctetString && value.getType() != SSNMPValue::BitString)
        return HFString();
    size_t length = 0;
    const auto* bytes = static_cast<const unsigned char*>(value.getRawData(length));
    if (length != 6)
        return HFString();
    HFString text;
    for (size_t i = 0; i < length; ++i) {
        wchar_t pair[4];
        // Each byte becomes two upper-case hex digits written nibble by nibble; the buffer of 4
        // holds both plus the terminator. Example: 0x0A gives "0A".
        HFStringRoutines::Snprintf(pair, 4, L"%X%X", bytes[i] >> 4, bytes[i] & 0x0F);
        // Bytes are separated by single spaces, so six bytes give 17 characters with no leading or
        // trailing blank.
        if (i)
            text += L" ";
        text += pair;
    }
    return text;
}

HFString ValueToDisplayString(const SSNMPValue& value)
{
    if (value.getType() != SSNMPValue::OctetString && value.getType() != SSNMPValue::BitString)
        return HFString();
    size_t length = 0;
    const auto* bytes = static_cast<const unsigned char*>(value.getRawData(length));
    // Empty data, or data made only of 0xFF bytes, counts as no text.
    if (length == 0 || std::all_of(bytes, bytes + length, [](unsigned char b) { return b == 0xFF; }))
        return HFString();
    HFString text;
    // A single byte or valid UTF-8 goes through the value's own conversion. Otherwise length is at
    // least 2 here, the first two bytes are skipped, and the rest is read as UTF-8.
    if (length == 1 || HFStringRoutines::isLegalUTF8Sequence(bytes, bytes + length))
        text = value.toString();
    else
        HalvernFramework::Inner::Utf8ToWide(reinterpret_cast<const char*>(bytes + 2), length - 2, text);
    TrimBlanksAndQuotes(text);
    return text;
}

void TrimBlanksAndQuotes(HFString& text)
{
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'"'; };
    const wchar_t* begin = text.c_str();
    const wchar_t* end = begin + text.length();
    // Both ends move inward. Text made only of blanks and quotes ends empty. Example: L"
    // \"abc\"\t" becomes L"abc".
    while (begin != end && blank(*begin))
        ++begin;
    while (end != begin && blank(end[-1]))
        --end;
    text = HFString(begin, static_cast<size_t>(end - begin));
}

}  // namespace HalvernFramework::SNMPSDK2
