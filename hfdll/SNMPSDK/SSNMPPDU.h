// A request PDU of net-snmp with the OIDs added to it, or an empty holder
// that receives a response.
#pragma once

#include <vector>

#include "hfdll/HFDLLExport.h"
#include "hfdll/SNMPSDK/SSNMPOid.h"

struct snmp_pdu;

namespace HalvernFramework::SNMPSDK {

class SSNMPSession;

class HFDLL_API SSNMPPDU {
public:
    class CreateFailedException {};
    // net-snmp's PDU command code: 0xA0 GET, 0xA1 GETNEXT.
    typedef int Type;

    explicit SSNMPPDU(const SSNMPSession& session);
    SSNMPPDU(const SSNMPSession& session, Type type);
    // The net-snmp PDU is not freed: after a send it belongs to net-snmp.
    ~SSNMPPDU();
    SSNMPPDU(const SSNMPPDU&) = delete;
    SSNMPPDU& operator=(const SSNMPPDU&) = delete;

    // Frees the held PDU.
    void close();
    snmp_pdu* getPDU();
    const snmp_pdu* getConstPDU() const;
    snmp_pdu** get2PDU();
    bool isValid() const;

    void addNullValue(const SSNMPOid& oid);
    unsigned getNullValueCount() const;
    bool getNullValue(unsigned index, SSNMPOid& out) const;

private:
    struct Impl {
        snmp_pdu* pdu;
        const SSNMPSession* session;
        std::vector<SSNMPOid> oids;
    };
    Impl* m_impl;
};

}  // namespace HalvernFramework::SNMPSDK
