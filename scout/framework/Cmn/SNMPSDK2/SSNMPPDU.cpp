/*
 * Wraps a net-snmp PDU, and m_owned decides whether reset frees it; a PDU wrapped by the pointer
 * constructor is never freed here. Every call that creates, clones or frees a PDU takes
 * s_snmp_mutex and starts the library first. take is the only place that sets the pointer and
 * attaches the variable list to the PDU's variables. reset detaches the list before freeing, so
 * the list is not left on a freed PDU. Copies are deep clones that the copy owns.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPPDU.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"

namespace HalvernFramework::SNMPSDK2 {

namespace {

// Maps the wrapper's types to net-snmp command codes; getType maps them back.
int Command(SSNMPPDU::Type type)
{
    switch (type) {
    case SSNMPPDU::GET:
        return SNMP_MSG_GET;
    case SSNMPPDU::GETNEXT:
        return SNMP_MSG_GETNEXT;
    case SSNMPPDU::RESPONSE:
        return SNMP_MSG_RESPONSE;
    case SSNMPPDU::SET:
        return SNMP_MSG_SET;
    case SSNMPPDU::GETBULK:
        return SNMP_MSG_GETBULK;
    default:
        return 0;
    }
}

// A null PDU clones to null, so copying an empty wrapper gives an empty one without calling the
// library.
snmp_pdu* Clone(snmp_pdu* pdu)
{
    if (!pdu)
        return nullptr;
    SMutexLocker locker(s_snmp_mutex);
    EnsureNetSnmpStarted();
    return snmp_clone_pdu(pdu);
}

}  // namespace

SSNMPPDU::SSNMPPDU(Type type) : m_pdu(nullptr), m_owned(true)
{
    snmp_pdu* pdu;
    {
        SMutexLocker locker(s_snmp_mutex);
        EnsureNetSnmpStarted();
        pdu = snmp_pdu_create(Command(type));
    }
    take(pdu, true);
}

SSNMPPDU::SSNMPPDU(snmp_pdu* pdu) : m_pdu(nullptr), m_owned(true)
{
    take(pdu, false);
}

SSNMPPDU::SSNMPPDU(const SSNMPPDU& other) : m_pdu(nullptr), m_owned(true)
{
    take(Clone(other.m_pdu), true);
}

SSNMPPDU& SSNMPPDU::operator=(const SSNMPPDU& other)
{
    if (this == &other)
        return *this;
    // Cloning before reset leaves this PDU intact until the clone exists.
    snmp_pdu* clone = Clone(other.m_pdu);
    reset();
    take(clone, true);
    return *this;
}

void SSNMPPDU::take(snmp_pdu* pdu, bool owned)
{
    m_pdu = pdu;
    m_owned = owned;
    m_list.attach(pdu ? &pdu->variables : nullptr);
}

void SSNMPPDU::reset()
{
    // The list is detached before the PDU is freed.
    m_list.attach(nullptr);
    if (m_pdu && m_owned) {
        SMutexLocker locker(s_snmp_mutex);
        EnsureNetSnmpStarted();
        snmp_free_pdu(m_pdu);
    }
    m_pdu = nullptr;
    m_owned = true;
}

void SSNMPPDU::adopt(snmp_pdu* pdu)
{
    reset();
    take(pdu, true);
}

SSNMPPDU::Type SSNMPPDU::getType() const
{
    if (!m_pdu)
        return UNSUPPORTED;
    switch (m_pdu->command) {
    case SNMP_MSG_GET:
        return GET;
    case SNMP_MSG_GETNEXT:
        return GETNEXT;
    case SNMP_MSG_RESPONSE:
        return RESPONSE;
    case SNMP_MSG_SET:
        return SET;
    case SNMP_MSG_GETBULK:
        return GETBULK;
    default:
        return UNSUPPORTED;
    }
}

long SSNMPPDU::getRequestId() const
{
    return m_pdu ? m_pdu->reqid : 0;
}

SSNMPPDU::ErrorStatus SSNMPPDU::getErrorStatus() const
{
    // Both 0 and -1 read as no error. For example, errstat 2 gives 3 (NO_SUCH_NAME), and anything
    // above 18 gives UNKNOWN_ERROR.
    if (!m_pdu || m_pdu->errstat == 0 || m_pdu->errstat == -1)
        return NO_ERROR_STATUS;
    if (m_pdu->errstat >= 1 && m_pdu->errstat <= 18)
        return static_cast<ErrorStatus>(m_pdu->errstat + 1);
    return UNKNOWN_ERROR;
}

long SSNMPPDU::getErrorIndex() const
{
    if (!m_pdu || m_pdu->errindex == -1)
        return 0;
    return m_pdu->errindex;
}

bool SSNMPPDU::getRemoteEndpoint(NetSDK::SEndpoint& out) const
{
    // UDP transport data start with the sender's socket address.
    if (!m_pdu || !m_pdu->transport_data || m_pdu->transport_data_length < 16)
        return false;
    const sockaddr* address = static_cast<const sockaddr*>(m_pdu->transport_data);
    if (address->sa_family == AF_INET)
        return NetSDK::SEndpoint::FromRaw(address, sizeof(sockaddr_in), out);
    if (address->sa_family == AF_INET6 && m_pdu->transport_data_length >= static_cast<int>(sizeof(sockaddr_in6)))
        return NetSDK::SEndpoint::FromRaw(address, sizeof(sockaddr_in6), out);
    return false;
}

}  // namespace HalvernFramework::SNMPSDK2
