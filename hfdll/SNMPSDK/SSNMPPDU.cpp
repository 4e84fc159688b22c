/*
 * Wraps one net-snmp PDU together with the session it belongs to and the OIDs added to it, making
 * each net-snmp call under the application lock. The session-only constructor leaves the PDU null
 * for a caller to fill through get2PDU; the typed one creates it and throws CreateFailedException
 * if net-snmp cannot.
 */
#include "hfdll/SNMPSDK/SSNMPPDU.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "hfdll/Common/SReport.h"
#include "hfdll/SNMPSDK/SSNMPApp.h"

namespace HalvernFramework::SNMPSDK {

SSNMPPDU::SSNMPPDU(const SSNMPSession& session) : m_impl(new Impl{nullptr, &session, {}})
{
}

SSNMPPDU::SSNMPPDU(const SSNMPSession& session, Type type) : m_impl(nullptr)
{
    snmp_pdu* pdu;
    {
        SSNMPAppLock lock;
        pdu = snmp_pdu_create(type);
    }
    if (!pdu) {
        Inner::Report(L"HF_SNMP_SDK", L"SSNMPPDUImpl: ::snmp_pdu_create() failed");
        // m_impl is still null here, and since the constructor throws, the destructor does not
        // run.
        throw CreateFailedException();
    }
    m_impl = new Impl{pdu, &session, {}};
}

SSNMPPDU::~SSNMPPDU()
{
    delete m_impl;
}

void SSNMPPDU::close()
{
    if (!m_impl || !m_impl->pdu)
        return;
    SSNMPAppLock lock;
    snmp_free_pdu(m_impl->pdu);
    m_impl->pdu = nullptr;
}

snmp_pdu* SSNMPPDU::getPDU()
{
    return m_impl ? m_impl->pdu : nullptr;
}

const snmp_pdu* SSNMPPDU::getConstPDU() const
{
    return m_impl ? m_impl->pdu : nullptr;
}

snmp_pdu** SSNMPPDU::get2PDU()
{
    return m_impl ? &m_impl->pdu : nullptr;
}

bool SSNMPPDU::isValid() const
{
    // A PDU with no variable list, such as one with nothing added yet, counts as not valid.
    return m_impl && m_impl->pdu && m_impl->pdu->variables;
}

void SSNMPPDU::addNullValue(const SSNMPOid& oid)
{
    if (!m_impl || !m_impl->pdu)
        return;
    SSNMPAppLock lock;
    snmp_add_null_var(m_impl->pdu, oid.getConstOid(), oid.getSize());
    // The copy kept here lets getNullValue return the OIDs by index, in the order they were added.
    m_impl->oids.push_back(oid);
}

unsigned SSNMPPDU::getNullValueCount() const
{
    return m_impl ? static_cast<unsigned>(m_impl->oids.size()) : 0;
}

bool SSNMPPDU::getNullValue(unsigned index, SSNMPOid& out) const
{
    if (index >= getNullValueCount())
        return false;
    out = m_impl->oids[index];
    return true;
}

}  // namespace HalvernFramework::SNMPSDK
