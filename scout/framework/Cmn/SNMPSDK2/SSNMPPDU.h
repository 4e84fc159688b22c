#pragma once

#include "scout/framework/Cmn/NetSDK/SEndpoint.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPVarBindList.h"

struct snmp_pdu;

namespace HalvernFramework::SNMPSDK2 {

// A net-snmp PDU, owned or wrapped, with its variable list.
class SSNMPPDU {
public:
    enum Type { UNSUPPORTED = 0, GET = 1, GETNEXT = 2, RESPONSE = 3, SET = 4, GETBULK = 5 };
    // The RFC 3416 error-status plus one; 0 for none.
    enum ErrorStatus {
        NO_ERROR_STATUS = 0,
        UNKNOWN_ERROR = 1,
        TOO_BIG = 2,
        NO_SUCH_NAME = 3,
        BAD_VALUE = 4,
        READ_ONLY = 5,
        GEN_ERR = 6,
        NO_ACCESS = 7,
        WRONG_TYPE = 8,
        WRONG_LENGTH = 9,
        WRONG_ENCODING = 10,
        WRONG_VALUE = 11,
        NO_CREATION = 12,
        INCONSISTENT_VALUE = 13,
        RESOURCE_UNAVAILABLE = 14,
        COMMIT_FAILED = 15,
        UNDO_FAILED = 16,
        AUTHORIZATION_ERROR = 17,
        NOT_WRITABLE = 18,
        INCONSISTENT_NAME = 19,
    };

    SSNMPPDU() : m_pdu(nullptr), m_owned(true) {}
    // A new PDU of the type (a type outside 1 to 5 gives command 0).
    explicit SSNMPPDU(Type type);
    // Wraps a PDU that net-snmp keeps.
    explicit SSNMPPDU(snmp_pdu* pdu);
    // An owned clone.
    SSNMPPDU(const SSNMPPDU& other);
    SSNMPPDU& operator=(const SSNMPPDU& other);
    ~SSNMPPDU() { reset(); }

    void reset();
    void adopt(snmp_pdu* pdu);

    bool isValid() const { return m_pdu != nullptr; }
    snmp_pdu* get() const { return m_pdu; }
    Type getType() const;
    long getRequestId() const;
    ErrorStatus getErrorStatus() const;
    long getErrorIndex() const;
    // The sender net-snmp recorded with a received PDU.
    bool getRemoteEndpoint(NetSDK::SEndpoint& out) const;

    void addVarBind(const SSNMPOid& oid, const SSNMPValue& value) { m_list.add(oid, value); }
    SSNMPVarBindList& getVarBinds() { return m_list; }
    const SSNMPVarBindList& getVarBinds() const { return m_list; }

private:
    void take(snmp_pdu* pdu, bool owned);

    snmp_pdu* m_pdu;
    bool m_owned;
    SSNMPVarBindList m_list;
};

}  // namespace HalvernFramework::SNMPSDK2
