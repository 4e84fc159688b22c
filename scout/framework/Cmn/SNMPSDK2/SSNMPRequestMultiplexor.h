#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPPDU.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSimpleTableWalk.h"

namespace HalvernFramework::SNMPSDK2 {

// Packs the OIDs of many GETNEXT questions into as few PDUs as possible and
// gives each question its own slice of the answer. It repairs what the agent
// rejects: the one OID an error names is dropped and the rest asked again; a
// PDU that is too big is asked again in two halves whose answers are joined.
// It sends nothing: the owner sends the PDUs it hands out and passes every
// answer back. One owner, one thread.
class SSNMPRequestMultiplexor : private SNoncopyable {
public:
    typedef SSNMPVarBindList::const_iterator VarBindIterator;

    class SCallback {
    public:
        virtual ~SCallback();
        virtual void onResponse(SSNMPRequestMultiplexor& multiplexor, VarBindIterator begin, VarBindIterator end) = 0;
        virtual void onError(SSNMPRequestMultiplexor& multiplexor, SSNMPPDU::ErrorStatus status,
                             const SSNMPOid& oid) = 0;
    };

    class STableCallback {
    public:
        virtual ~STableCallback();
        // True stops the walk.
        virtual bool onRow(SSNMPRequestMultiplexor& multiplexor, const SSNMPOid& rowIndex,
                           const SSNMPTableWalk::Row& row) = 0;
        // NO_ERROR_STATUS and an empty OID when the walk ended; else the
        // agent's error and the OID it rejected.
        virtual void onDone(SSNMPRequestMultiplexor& multiplexor, SSNMPPDU::ErrorStatus status,
                            const SSNMPOid& oid) = 0;
    };

    // One question: the OIDs it asks, in order.
    class SRequest : private SNoncopyable {
    public:
        SRequest(SSNMPRequestMultiplexor& owner, const std::vector<SSNMPOid>& oids) : m_owner(owner), m_oids(oids) {}
        virtual ~SRequest();
        // Its slice of an answer; true asks to be sent again.
        virtual bool handleResponse(VarBindIterator begin, VarBindIterator end) = 0;
        virtual void handleError(SSNMPPDU::ErrorStatus status, const SSNMPOid& oid) = 0;
        virtual bool isPartial() const { return false; }
        // The request this one is a piece of; empty unless partial.
        virtual void parent(SSharedPtr<SRequest>& out) const { out.reset(); }

        const std::vector<SSNMPOid>& oids() const { return m_oids; }

    protected:
        SSNMPRequestMultiplexor& m_owner;
        std::vector<SSNMPOid> m_oids;
    };

    SSNMPRequestMultiplexor();
    ~SSNMPRequestMultiplexor();

    // An empty list adds nothing. The callbacks are not owned and must
    // outlive the requests that name them.
    void addRequest(const std::vector<SSNMPOid>& oids, SCallback* callback);
    void addTableRequest(const std::vector<SSNMPOid>& columns, STableCallback* callback, uint32_t maxRows,
                         const SSNMPOid& startIndex, const SSNMPOid& endIndex);

    // Forgets every PDU handed out before and packs what is queued.
    void getRequests(std::list<SSNMPPDU>& out);
    // Dispatches an answer; out receives the PDUs to send next.
    void processResponse(const SSNMPPDU& response, std::list<SSNMPPDU>& out);
    void cancelRequest(long requestId);

private:
    typedef std::vector<SSharedPtr<SRequest>> RequestList;

    void pack(RequestList& requests, std::list<SSNMPPDU>& out);
    void requeue(const SSharedPtr<SRequest>& request);
    void split(const RequestList& requests, std::list<SSNMPPDU>& out);

    std::map<long, RequestList> m_pending;
    RequestList m_queue;
};

// Is the device a printer: the first object after the Printer MIB's root must
// lie under it and carry a value. Stays true when nothing answers.
class SSNMPPrinterCheckHandler : public SSNMPRequestMultiplexor::SCallback, private SNoncopyable {
public:
    SSNMPPrinterCheckHandler() : m_isPrinter(true) {}
    void request(SSNMPRequestMultiplexor& multiplexor);
    bool isPrinter() const { return m_isPrinter; }

    void onResponse(SSNMPRequestMultiplexor& multiplexor, SSNMPRequestMultiplexor::VarBindIterator begin,
                    SSNMPRequestMultiplexor::VarBindIterator end) override;
    void onError(SSNMPRequestMultiplexor& multiplexor, SSNMPPDU::ErrorStatus status, const SSNMPOid& oid) override;

private:
    bool m_isPrinter;
};

// The first 6-byte physical address among the first five interfaces.
class SSNMPMACAddressHandler : public SSNMPRequestMultiplexor::STableCallback, private SNoncopyable {
public:
    void request(SSNMPRequestMultiplexor& multiplexor);
    const HFString& macAddress() const { return m_macAddress; }

    bool onRow(SSNMPRequestMultiplexor& multiplexor, const SSNMPOid& rowIndex, const SSNMPTableWalk::Row& row) override;
    void onDone(SSNMPRequestMultiplexor& multiplexor, SSNMPPDU::ErrorStatus status, const SSNMPOid& oid) override;

private:
    HFString m_macAddress;
};

// The values that GETNEXT finds under each of a list of OIDs; an OID the agent
// rejects is dropped and the others asked again.
class SSNMPSimpleGetNextHandler : public SSNMPRequestMultiplexor::SCallback, private SNoncopyable {
public:
    explicit SSNMPSimpleGetNextHandler(const SSNMPOid& oid) : m_oids(1, oid) {}
    SSNMPSimpleGetNextHandler(const SSNMPOid* oids, unsigned count) : m_oids(oids, oids + count) {}
    void request(SSNMPRequestMultiplexor& multiplexor);
    const std::vector<SSNMPValue>& values() const { return m_values; }

    void onResponse(SSNMPRequestMultiplexor& multiplexor, SSNMPRequestMultiplexor::VarBindIterator begin,
                    SSNMPRequestMultiplexor::VarBindIterator end) override;
    void onError(SSNMPRequestMultiplexor& multiplexor, SSNMPPDU::ErrorStatus status, const SSNMPOid& oid) override;

private:
    std::vector<SSNMPOid> m_oids;
    std::vector<SSNMPValue> m_values;
};

// "00 1A 2B 3C 4D 5E" for an octet or bit string of exactly 6 bytes; else "".
HFString FormatMACAddress(const SSNMPValue& value);
// The text of an octet or bit string (UTF-8), trimmed of blanks and quotes;
// "" for other types, no bytes, or bytes that are all 0xFF.
HFString ValueToDisplayString(const SSNMPValue& value);
// Removes leading and trailing spaces, tabs and double quotes.
void TrimBlanksAndQuotes(HFString& text);

}  // namespace HalvernFramework::SNMPSDK2
