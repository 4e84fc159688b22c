// One open net-snmp single session towards one agent (or towards every
// agent that answers a broadcast), with the call-back that turns answers into
// SSNMPHost values for the response functor.
#pragma once

#include <set>
#include <vector>

#include "hfdll/Common/SDynamicBuffer.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/SNMPSDK/SSNMPHost.h"
#include "hfdll/SNMPSDK/SSNMPOidDesc.h"
#include "hfdll/SNMPSDK/SSNMPOidValue.h"
#include "hfdll/THFString.h"

struct snmp_session;
struct snmp_pdu;
struct variable_list;
struct netsnmp_transport_s;

namespace HalvernFramework::SNMPSDK {

class HFDLL_API SSNMPSession {
public:
    class CreateFailedException {};
    typedef int (*Callback)(int operation, snmp_session* session, int requestId, snmp_pdu* pdu, void* magic);

    // Timeouts in milliseconds. The host and the descriptors must outlive the session.
    SSNMPSession(const SSNMPHost& host, Callback callback, void* magic, const std::vector<SSNMPOidDesc>& descs,
                 const Inner::THFString<wchar_t>& community, unsigned long timeout);
    SSNMPSession(const SSNMPHost& host, ISSNMPFunctor& functor, const std::vector<SSNMPOidDesc>& descs,
                 const Inner::THFString<wchar_t>& community, unsigned long timeout);
    SSNMPSession(const SSNMPHost& host, const std::vector<SSNMPOidDesc>& descs,
                 const Inner::THFString<wchar_t>& community, unsigned long timeout);
    ~SSNMPSession();
    SSNMPSession(const SSNMPSession&) = delete;
    SSNMPSession& operator=(const SSNMPSession&) = delete;

    const SSNMPHost& getAddress() const { return m_host; }
    const Inner::THFString<wchar_t>& getCommunityName() const { return m_community; }
    const std::vector<SSNMPOidDesc>& getOidDescs() const { return m_descs; }
    void* getSession() { return m_session; }
    const void* getConstSession() const { return m_session; }
    bool isCallback() const { return m_callback; }
    bool isAbort() const { return m_abort; }
    void setAbort(bool abort) { m_abort = abort; }

    // Answers of the session's own call-back that reached the functor: one
    // per sender and request (forgetSenders starts a request); repeated
    // answers of a sender are dropped. Sessions with a caller's call-back
    // count nothing.
    bool countsAnswers() const { return m_countsAnswers; }
    unsigned long getAnswerCount() const { return m_answerCount; }
    void forgetSenders() { m_senders.clear(); }

    // Decodes var into value by value's type; false leaves value as it was.
    static bool getOidValue(const variable_list* var, SSNMPOidValue& value);

    // The type a variable's ASN.1 tag gives when no descriptor names it.
    static SSNMPOidDesc::OidValueType typeOfTag(const variable_list* var, const Inner::THFString<wchar_t>& oid);

private:
    void init(Callback callback, void* magic, unsigned long timeout);
    static int SessionCallback(int operation, snmp_session* session, int requestId, snmp_pdu* pdu, void* magic);
    static int handleAnswer(snmp_session* session, snmp_pdu* pdu, ISSNMPFunctor& functor);
    // The numeric source address of a received packet, from the transport's data.
    static bool formatAddress(netsnmp_transport_s* transport, const void* data, int length,
                              Inner::THFString<wchar_t>& out);

    static bool getOidStringValue(const Inner::THFString<wchar_t>& oid, const variable_list* var,
                                  Inner::THFString<wchar_t>& out);
    static bool getOidByteBufferValue(const variable_list* var, Common::SDynamicBuffer<unsigned char>& out);
    static bool getOidIntegerValue(const variable_list* var, long& out);

    void* m_session;
    const SSNMPHost& m_host;
    bool m_callback;
    bool m_abort;
    bool m_countsAnswers = false;
    unsigned long m_answerCount = 0;
    std::set<Inner::THFString<wchar_t>> m_senders;
    const std::vector<SSNMPOidDesc>& m_descs;
    Inner::THFString<wchar_t> m_community;
    Inner::THFString<char> m_peerName;
    Inner::THFString<char> m_communityName;
    Inner::THFString<char> m_localName;
};

}  // namespace HalvernFramework::SNMPSDK
