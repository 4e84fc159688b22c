/*
 * Runs the range search. open keeps the typed session settings inside an ImplT, along with the
 * range, the request and the functor. pollNextIPAddresses then walks m_position through the range.
 * For each address it opens a unicast session through getSession, sends the request asynchronously
 * and adds the session to the caller's reactor. Each outstanding entry pairs that session with its
 * own SDiscoveryCallback, which marks itself answered on its first invocation; the next poll takes
 * answered entries out of the reactor and the list. The callbacks build responders from
 * m_interfaces, read once at open, so open must come before any poll.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPDiscoveryByIPRange.h"

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStopwatch.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPReactor.h"

namespace HalvernFramework::SNMPSDK2 {

using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using NetSDK::SIPAddressRange;
using NetSDK::SNet;
using NetSDK::SNetInterface;
using NetSDK::SNetRes;

#define SNMP_LOG(...) HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_TRACE, __VA_ARGS__)

SSNMPDiscoveryByIPRange::Impl::~Impl() = default;

template <class Settings>
SSNMPRes::E SSNMPDiscoveryByIPRange::ImplT<Settings>::getSession(const SEndpoint& remote, SSharedPtr<SSNMPSession>& out)
{
    out = SSharedPtr<SSNMPSession>(new SSNMPSession);
    // Each session binds the unspecified IPv4 address locally. A null allocation yields UNKNOWN
    // instead of a call through null, and on any failure out is reset, so the caller never
    // receives a session that did not open.
    SSNMPRes::E result = out ? out->open(m_settings, remote, SIPAddress(SNet::IPv4), false) : SSNMPRes::UNKNOWN;
    if (result != SSNMPRes::SUCCESS) {
        out.reset();
        SNMP_LOG(L"[ERROR] SSNMPDiscoveryByIPRange::addSessions error: can't open session to %ts: %ts",
                 remote.address().toString().c_str(), SSNMPRes::ToString(result));
    }
    return result;
}

bool SSNMPDiscoveryByIPRange::SDiscoveryCallback::operator()(SSNMPRes::E status, SSNMPSession& session, long,
                                                             const SSNMPPDU& pdu)
{
    // Only the first invocation reaches the functor; later ones return true at once. Setting
    // m_answered before anything else means the next pollNextIPAddresses drops this entry whatever
    // the outcome below.
    if (m_answered)
        return true;
    m_answered = true;
    // A timeout means nothing answered at this address; the entry still counts as answered, so it
    // is freed on the next poll.
    if (status == SSNMPRes::TIMEOUT)
        return false;
    SEndpoint remote;
    // Without the sender there is no responder to build, so the answer is dropped; the status is
    // logged only when it is an error.
    if (!pdu.getRemoteEndpoint(remote)) {
        SNMP_LOG(L"SSNMPDiscoveryByIPRange::SDiscoveryCallback can't get pdu remote endpoint");
        if (status != SSNMPRes::SUCCESS)
            SNMP_LOG(L"SSNMPDiscoveryByIPRange::SDiscoveryCallback operation result: %ts", SSNMPRes::ToString(status));
        return false;
    }
    const SEndpoint local = session.getLocalEndpoint();
    SNMP_LOG(L"SSNMPDiscoveryByIPRange::SDiscoveryCallback pdu from %ts to %ts", remote.toString().c_str(),
             local.toString().c_str());
    if (status != SSNMPRes::SUCCESS) {
        SNMP_LOG(L"SSNMPDiscoveryByIPRange::SDiscoveryCallback operation result: %ts", SSNMPRes::ToString(status));
        return false;
    }
    // The responder is built from the interfaces read at open, and the functor's result is passed
    // back as the stop request.
    const bool stop = (*m_functor)(SSNMPResponder::FromAnswer(remote, local, *m_interfaces), pdu);
    if (stop)
        SNMP_LOG(L"SSNMPDiscoveryByIPRange::SDiscoveryCallback: stop discovery");
    return stop;
}

// m_position first points into the empty range; openInternal sets it again after copying the real
// range.
SSNMPDiscoveryByIPRange::SSNMPDiscoveryByIPRange()
    : m_remotePort(0), m_position(m_range.begin()), m_functor(nullptr), m_open(false)
{
}

// The sessions close before the call-backs and the interfaces they name go; a
// reactor that still holds them is not run again.
SSNMPDiscoveryByIPRange::~SSNMPDiscoveryByIPRange()
{
    m_outstanding.clear();
}

SSNMPRes::E SSNMPDiscoveryByIPRange::setRemotePort(unsigned short port)
{
    if (m_open)
        return SSNMPRes::MISUSE;
    m_remotePort = port;
    return SSNMPRes::SUCCESS;
}

template <class Settings>
SSNMPRes::E SSNMPDiscoveryByIPRange::openWith(const Settings& settings, const SIPAddressRange& range,
                                              const SSNMPPDU& request, SFunctor* functor)
{
    // Checked before m_impl and m_functor are replaced, so an open search keeps its settings;
    // openInternal repeats the check.
    if (m_open)
        return SSNMPRes::MISUSE;
    // ImplT keeps its own copy of the settings, so the caller's settings need not outlive open.
    m_impl = SSharedPtr<Impl>(new ImplT<Settings>(settings));
    m_functor = functor;
    m_request = request;
    return openInternal(range);
}

SSNMPRes::E SSNMPDiscoveryByIPRange::open(const SSNMPv1SessionSettings& settings, const SIPAddressRange& range,
                                          const SSNMPPDU& request, SFunctor* functor)
{
    return openWith(settings, range, request, functor);
}

SSNMPRes::E SSNMPDiscoveryByIPRange::open(const SSNMPv2cSessionSettings& settings, const SIPAddressRange& range,
                                          const SSNMPPDU& request, SFunctor* functor)
{
    return openWith(settings, range, request, functor);
}

// Each address's session would derive the same keys from the passphrases, on
// the thread that runs the reactor.
SSNMPRes::E SSNMPDiscoveryByIPRange::open(const SSNMPv3USMSessionSettings& settings, const SIPAddressRange& range,
                                          const SSNMPPDU& request, SFunctor* functor)
{
    // The keys are derived on a copy, so the caller's settings stay as given and openWith stores
    // the keyed copy.
    SSNMPv3USMSessionSettings keyed = settings;
    SSNMPSession::DeriveMasterKeys(keyed);
    return openWith(keyed, range, request, functor);
}

SSNMPRes::E SSNMPDiscoveryByIPRange::openInternal(const SIPAddressRange& range)
{
    if (m_open)
        return SSNMPRes::MISUSE;
    m_range = range;
    m_position = m_range.begin();
    // m_range and m_position are set even for an invalid range, but m_open stays false, so open
    // may be called again.
    if (!m_range.isValid()) {
        SNMP_LOG(L"[ERROR] SSNMPDiscoveryByIPRange::openInternal error: IP range is not valid");
        return SSNMPRes::ADDRESS_ERROR;
    }
    // A failed interface read is only logged and does not stop the search.
    if (SNetInterface::GetLocalInterfaces(m_interfaces) != SNetRes::SUCCESS)
        SNMP_LOG(L"[ERROR] SSNMPDiscoveryByIPRange::openInternal error: can't GetLocalInterfaces");
    if (!m_impl) {
        SNMP_LOG(L"[ERROR] SSNMPDiscoveryByIPRange::openInternal error: settings not initialized");
        return SSNMPRes::IO_ERROR;
    }
    m_open = true;
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SSNMPDiscoveryByIPRange::addSessionsAndSendAsync(const SIPAddress& address, unsigned short port)
{
    if (!m_functor) {
        SNMP_LOG(L"[ERROR] SSNMPDiscoveryByIPRange::addSessionsAndSendAsync error: functor is not set");
        return SSNMPRes::MISUSE;
    }
    // The entry is pushed before the send so its callback and session are held while the request
    // is outstanding; a failed send removes it again.
    SEntry entry;
    SSNMPRes::E result = m_impl->getSession(SEndpoint(address, port), entry.session);
    if (result != SSNMPRes::SUCCESS)
        return result;
    // Each address gets its own callback, so m_answered tracks a single request; all of them share
    // the functor and the interfaces vector.
    entry.callback = SSharedPtr<SDiscoveryCallback>(new SDiscoveryCallback(m_functor, &m_interfaces));
    if (!entry.callback)
        return SSNMPRes::UNKNOWN;
    m_outstanding.push_back(entry);
    const HFString remote = address.toString();
    const HFString local = entry.session->getLocalEndpoint().toString();
    result = entry.session->sendAsync(m_request, entry.callback.get());
    if (result != SSNMPRes::SUCCESS) {
        SNMP_LOG(L"SSNMPDiscoveryByIPRange::sendAsync: error sending PDU to %ts on %ts: %ts", remote.c_str(),
                 local.c_str(), SSNMPRes::ToString(result));
        m_outstanding.pop_back();
        return result;
    }
    SNMP_LOG(L"SSNMPDiscoveryByIPRange::sendAsync: sending PDU to %ts on %ts", remote.c_str(), local.c_str());
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SSNMPDiscoveryByIPRange::pollNextIPAddresses(SSNMPReactor& reactor, Common::ISCallback* cancel)
{
    if (!m_open || !m_functor)
        return SSNMPRes::MISUSE;
    // Answered sessions leave the reactor before erase drops the entry, so the reactor never keeps
    // the handle of a session this search has released.
    for (auto entry = m_outstanding.begin(); entry != m_outstanding.end();) {
        if (entry->callback->isAnswered()) {
            reactor.removeSession(*entry->session);
            entry = m_outstanding.erase(entry);
        } else {
            ++entry;
        }
    }
    SStopwatch stopwatch;
    // Requests still waiting from earlier rounds count against the limit: with three unanswered,
    // only two new addresses are sent this round.
    size_t inFlight = m_outstanding.size();
    while (inFlight < kRequestsInFlight) {
        // The reactor's whole session count is checked, including sessions other users added,
        // against 63.
        if (m_position == m_range.end() || reactor.getSessionCount() >= kReactorSessions)
            break;
        if (cancel) {
            // The second field carries the time spent in this round; a false answer ends the round
            // before the next address.
            const Common::ISCallback::Parameters parameters = {0, stopwatch.elapsed(), 0};
            if (!cancel->execute(parameters))
                break;
        }
        const SIPAddress address = *m_position;
        const SSNMPRes::E result = addSessionsAndSendAsync(address, m_remotePort);
        // A failed open or send is logged and the address is skipped; it still uses one of this
        // round's slots, and the position still advances, so a run of failures cannot stall the
        // loop.
        if (result != SSNMPRes::SUCCESS) {
            SNMP_LOG(L"SSNMPDiscoveryByIPRange::sendAsync: problem with add sessions for %ts: %ts",
                     address.toString().c_str(), SSNMPRes::ToString(result));
        } else if (!reactor.addSession(*m_outstanding.back().session)) {
            // A full reactor would never serve the request: the address is
            // tried again in a later round.
            m_outstanding.pop_back();
            break;
        }
        ++inFlight;
        ++m_position;
    }
    return SSNMPRes::SUCCESS;
}

bool SSNMPDiscoveryByIPRange::isInProgress() const
{
    // The search stays in progress until every address has been sent and every answer or timeout
    // has been polled away; answers arrive only while the reactor runs.
    return m_position != m_range.end() || !m_outstanding.empty();
}

}  // namespace HalvernFramework::SNMPSDK2
