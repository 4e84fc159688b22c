#include "hfdll/SNMPSDK/SSNMPRequest.h"

// net-snmp's structures hold the C library's fd_set: its headers come before
// win/winsock.h, whose fd_set is the original's.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>

#include <algorithm>
#include <type_traits>

#include "hfdll/Common/SReport.h"
#include "hfdll/SNMPSDK/SSNMPApp.h"
#include "hfdll/SNMPSDK/SSNMPOid.h"
#include "win/clock.h"
#include "win/winsock.h"

namespace HalvernFramework::SNMPSDK {

namespace {

static_assert(!std::is_same_v<decltype(netsnmp_large_fd_set::lfs_set), fd_set>,
              "net-snmp's headers must come before win/winsock.h");

// A set of net-snmp's own, for the calls that take one.
class LargeSet {
public:
    LargeSet() { netsnmp_large_fd_set_init(&m_set, 0); }
    ~LargeSet() { netsnmp_large_fd_set_cleanup(&m_set); }
    LargeSet(const LargeSet&) = delete;
    LargeSet& operator=(const LargeSet&) = delete;
    netsnmp_large_fd_set* get() { return &m_set; }

private:
    netsnmp_large_fd_set m_set;
};

}  // namespace

SSNMPRequest::SSNMPRequest(SSNMPSession& session, Type type)
    : m_session(session), m_block(1), m_type(type), m_answered(false)
{
    if (type == REQUEST_SYNC) {
        if (session.isCallback()) {
            Inner::Report(kSnmpReportModule, L"ERROR: SSNMPRequest: Session has callback, but type for sync request.");
            throw CreateFailedException();
        }
        return;
    }
    collectSockets();
    if (type == REQUEST_BROADCAST ||
        (type == REQUEST_ASYNC && isBroadcastIpAddress(session.getAddress().getIpAddress()))) {
        if (!prepareToBroadcast()) {
            Inner::Report(kSnmpReportModule, L"ERROR: SSNMPRequest: prepareToBroadcast failed");
            throw CreateFailedException();
        }
    }
}

// The sockets net-snmp waits on for the session (no limit on their numbers).
void SSNMPRequest::collectSockets()
{
    m_sockets.clear();
    LargeSet sockets;
    timeval timeout{0, 2000};
    int count = 0;
    snmp_sess_select_info2(m_session.getSession(), &count, sockets.get(), &timeout, &m_block);
    for (int fd = 0; fd < count; ++fd)
        if (NETSNMP_LARGE_FD_ISSET(fd, sockets.get()))
            m_sockets.push_back(fd);
}

bool SSNMPRequest::isBroadcastIpAddress(const Inner::THFString<wchar_t>& address)
{
    return address.compare(Inner::THFString<wchar_t>(L"255.255.255.255")) == 0;
}

bool SSNMPRequest::prepareToBroadcast()
{
    if (m_sockets.empty())
        return false;
    const int on = 1;
    if (::setsockopt(m_sockets.front(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        Inner::Report(kSnmpReportModule, L"ERROR: SSNMPRequest: ::setsockopt(,SO_BROADCAST,) failed");
        return false;
    }
    return true;
}

bool SSNMPRequest::executeAsync(SSNMPPDU& pdu, unsigned long timeout)
{
    if (m_type == REQUEST_SYNC) {
        pdu.close();
        return false;
    }
    m_session.forgetSenders();
    snmp_pdu* request = pdu.getPDU();
    if (!request || snmp_sess_send(m_session.getSession(), request) == 0) {
        pdu.close();
        Inner::Report(kSnmpReportModule, L"ERROR: SSNMPRequest: ::snmp_send() failed");
        return false;
    }
    // Sent: the PDU is net-snmp's now.
    if (snmp_pdu** slot = pdu.get2PDU())
        *slot = nullptr;
    if (m_sockets.empty())
        return true;
    // Only a new answer (one the functor gets) breaks the silence: repeated
    // answers, answers with an error and datagrams that answer nothing do
    // not. And whatever the peers send, the exchange ends at the bound.
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG end = start + std::max<ULONGLONG>(timeout, exchangeBound());
    ULONGLONG silentUntil = start + timeout;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const ULONGLONG until = std::min(end, silentUntil);
        if (now >= until)
            return true;
        collectSockets();
        fd_set readable;
        FD_ZERO(&readable);
        for (int fd : m_sockets)
            FD_SET(fd, &readable);
        const ULONGLONG wait = until - now;
        timeval pause{static_cast<long>(wait / 1000), static_cast<long>(wait % 1000) * 1000};
        const int ready = ::select(0, &readable, nullptr, nullptr, &pause);
        if (ready < 0) {
            Inner::Report(kSnmpReportModule, L"ERROR: SSNMPRequest: ::select() failed");
            return false;
        }
        if (ready == 0)
            return true;
        LargeSet answered;
        for (int fd : m_sockets)
            if (FD_ISSET(fd, &readable))
                NETSNMP_LARGE_FD_SET(fd, answered.get());
        const unsigned long heard = m_session.getAnswerCount();
        snmp_sess_read2(m_session.getSession(), answered.get());
        if (m_session.isAbort())
            return true;
        if (!m_session.countsAnswers() || m_session.getAnswerCount() != heard)
            silentUntil = GetTickCount64() + timeout;
    }
}

// What net-snmp itself would allow the request: the session's time-out for
// the first try and for each retry (6 s for SSNMP's sessions).
ULONGLONG SSNMPRequest::exchangeBound()
{
    const snmp_session* record = snmp_sess_session(m_session.getSession());
    if (!record || record->timeout <= 0)
        return 0;
    return static_cast<ULONGLONG>(record->timeout) / 1000 * (static_cast<ULONGLONG>(std::max(record->retries, 0)) + 1);
}

bool SSNMPRequest::executeSync(SSNMPPDU& pdu, std::map<Inner::THFString<wchar_t>, SSNMPOidValue>& values)
{
    m_answered = false;
    if (m_type != REQUEST_SYNC)
        return false;
    try {
        SSNMPPDU response(m_session);
        snmp_pdu* request = pdu.getPDU();
        if (snmp_pdu** slot = pdu.get2PDU())
            *slot = nullptr;  // net-snmp frees the request
        const int status =
            request ? snmp_sess_synch_response(m_session.getSession(), request, response.get2PDU()) : STAT_ERROR;
        snmp_pdu* answer = response.getPDU();
        if (status == STAT_SUCCESS && answer && answer->errstat == SNMP_ERR_NOERROR) {
            m_answered = true;
            values.clear();
            const std::vector<SSNMPOidDesc>& descs = m_session.getOidDescs();
            // A variable that answers a requested OID is decoded as its
            // descriptor asks; any other (GETNEXT, an SNMPv1 error answer)
            // by its tag, under its own OID text. The first insertion wins.
            for (const variable_list* var = answer->variables; var; var = var->next_variable) {
                SSNMPOid requested;
                bool matched = false;
                for (unsigned i = 0; i < pdu.getNullValueCount() && !matched; ++i) {
                    pdu.getNullValue(i, requested);
                    SSNMPAppLock lock;
                    matched = snmp_oid_compare(var->name, var->name_length, requested.getConstOid(),
                                               requested.getSize()) == 0;
                }
                if (!matched) {
                    SSNMPOid own(var->name, static_cast<unsigned>(var->name_length));
                    SSNMPOidValue value(SSNMPOidDesc(own.getName(), SSNMPSession::typeOfTag(var, own.getName())));
                    if (SSNMPSession::getOidValue(var, value))
                        values.emplace(own.getName(), value);
                    continue;
                }
                for (const SSNMPOidDesc& desc : descs) {
                    if (desc.getName().compare(requested.getName()) != 0)
                        continue;
                    SSNMPOidValue value(desc);
                    SSNMPSession::getOidValue(var, value);
                    values.emplace(requested.getName(), value);
                    break;
                }
            }
        }
        response.close();
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace HalvernFramework::SNMPSDK
