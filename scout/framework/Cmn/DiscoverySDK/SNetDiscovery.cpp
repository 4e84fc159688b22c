/*
 * Searches for printers over SNMP from the caller's thread, by broadcast, by an address range, or
 * at a single address. Each public search builds session settings for the chosen SNMP version and
 * hands every answering host to a DiscoveryFunctor. That functor checks the answer for the Printer
 * MIB, then opens a session per host with a SessionCallback whose filler issues requests and
 * collects the device description. The reactor runs in slices; between slices, finished host
 * sessions are removed, queued hosts are started and the cancel call-back is polled. All callbacks
 * share one stop flag, so a search functor that returns true ends every session and the outer
 * loop.
 */
#include "scout/framework/Cmn/DiscoverySDK/SNetDiscovery.h"

#include <list>
#include <new>
#include <utility>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStopwatch.h"
#include "scout/framework/Cmn/DiscoverySDK/Inner/SNetDeviceInfoFiller.h"
#include "scout/framework/Cmn/DiscoverySDK/SDiscoveryOids.h"
#include "scout/framework/Cmn/NetSDK/SResolver.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPDiscovery.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPDiscoveryByIPRange.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPReactor.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSession.h"

// Tags each log line of this file with the discovery subsystem.
#define HF_DISCOVERY_LOG(level, ...) HF_LOG(L"HF_DISCOVERY_SDK", level, __VA_ARGS__)

namespace HalvernFramework::DiscoverySDK {

namespace {

using Common::Net::SNetDeviceInfo;
using Logger::LEVEL_TRACE;
using Logger::LEVEL_WARN;
using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using SNMPSDK2::SSNMPPDU;
using SNMPSDK2::SSNMPReactor;
using SNMPSDK2::SSNMPRes;
using SNMPSDK2::SSNMPResponder;
using SNMPSDK2::SSNMPSession;

// In milliseconds, since it is also passed directly to reactor.run.
constexpr uint32_t kDefaultAsyncTimeout = 500;
// Reactor slice in milliseconds used when there is no cancel call-back; queued hosts are started
// between slices.
constexpr uint32_t kSearchSlice = 250;
// Retry count handed to every session's settings; each try gets a third of the time-out.
constexpr uint32_t kRetries = 2;
constexpr unsigned kMaxReactorSessions = 64;
// Upper limit on host sessions running alongside the discovery's own sessions.
constexpr unsigned kMaxHostSessions = 10;

// Used by findDeviceByIP: copies the filled device into the caller's object and returns true,
// which sets the stop flag that serves as that search's result.
class AssigningNetSearchFunctor : public ISNetSearchFunctor {
public:
    explicit AssigningNetSearchFunctor(SNetDeviceInfo* target) : m_target(target) {}
    bool operator()(const SNetDeviceInfo& device) override
    {
        *m_target = device;
        return true;
    }

private:
    SNetDeviceInfo* m_target;
};

// Passes every device on to the caller and returns false, so a broadcast or range search never
// stops early on a device.
class DelegatingNetSearchFunctor : public ISNetSearchFunctor {
public:
    explicit DelegatingNetSearchFunctor(ISNetForEachFunctor* target) : m_target(target) {}
    bool operator()(const SNetDeviceInfo& device) override
    {
        (*m_target)(device);
        return false;
    }

private:
    ISNetForEachFunctor* m_target;
};

// The answers of one host's session, through its device-information filler.
class SessionCallback : public SNMPSDK2::SSNMPCallback {
public:
    SessionCallback(ISNetSearchFunctor* functor, bool* stop, uint32_t what, uint32_t info,
                    const SNetDeviceInfo& deviceTemplate, bool printerCheck)
        : m_functor(functor), m_stop(stop), m_filler(what, info, deviceTemplate, printerCheck), m_done(false)
    {
    }

    bool operator()(SSNMPRes::E result, SSNMPSession& session, long requestId, const SSNMPPDU& pdu) override
    {
        // Once any callback has set the shared stop flag, further answers are ignored and this
        // session only reports that it is done.
        if (*m_stop) {
            m_done = true;
            return true;
        }
        if (result != SSNMPRes::SUCCESS) {
            m_filler.onRequestFailed(requestId);
        } else {
            // The filler can ask for further requests, such as the next step of a get-next walk;
            // these go out on the same session with this same callback.
            std::list<SSNMPPDU> followUps;
            m_filler.processResponse(pdu, followUps);
            for (const SSNMPPDU& followUp : followUps) {
                const SSNMPRes::E sent = session.sendAsync(followUp, this);
                if (sent != SSNMPRes::SUCCESS) {
                    HF_DISCOVERY_LOG(LEVEL_TRACE, L"DiscoverySDK SessionCallback: unable to send PDU to %ts: %ts",
                                     session.getRemoteEndpoint().toString().c_str(), SSNMPRes::ToString(sent));
                    // A follow-up that could not be sent counts as failed, so the filler can still
                    // reach completion.
                    m_filler.onRequestFailed(followUp.getRequestId());
                }
            }
        }
        // The session stays in the reactor until the filler has every answer or failure it waits
        // for.
        if (!m_filler.isComplete())
            return true;
        SNetDeviceInfo info;
        // Reports the device only when the filler could produce one; a true result from the
        // functor stops every session of the search.
        if (m_filler.getDeviceInfo(info) && (*m_functor)(info))
            *m_stop = true;
        m_done = true;
        return true;
    }

    Inner::SNetDeviceInfoFiller& filler() { return m_filler; }
    bool isDone() const { return m_done; }

private:
    ISNetSearchFunctor* m_functor;
    bool* m_stop;
    Inner::SNetDeviceInfoFiller m_filler;
    bool m_done;
};

// Sends a host's first requests on its session; false when one could not be
// sent (the filler has been told).
bool SendFirstRequests(SSNMPSession& session, SessionCallback& callback, const wchar_t* failureFormat,
                       const HFString& target)
{
    std::list<SSNMPPDU> requests;
    callback.filler().getRequests(requests);
    bool allSent = true;
    // Keeps going after a failed send so the remaining requests still go out.
    for (const SSNMPPDU& request : requests) {
        const SSNMPRes::E sent = session.sendAsync(request, &callback);
        if (sent != SSNMPRes::SUCCESS) {
            HF_DISCOVERY_LOG(LEVEL_TRACE, failureFormat, target.c_str(), SSNMPRes::ToString(sent));
            callback.filler().onRequestFailed(request.getRequestId());
            allSent = false;
        }
    }
    return allSent;
}

// Every responder of a broadcast or range discovery: tested for a printer,
// then queried over a session of its own, at most ten at a time.
template <class Discovery, class Settings> class DiscoveryFunctor : public Discovery::SFunctor {
public:
    DiscoveryFunctor(uint32_t what, uint32_t info, const Settings& settings, SSNMPReactor* reactor,
                     ISNetSearchFunctor* functor)
        : m_baseSessionCount(0), m_what(what), m_info(info), m_settings(settings), m_reactor(reactor),
          m_functor(functor), m_stop(false), m_refused(false)
    {
    }

    bool operator()(const SSNMPResponder& responder, const SSNMPPDU& response) override
    {
        // The discovery's own sessions already fill the reactor, so no host session could be
        // added.
        if (m_baseSessionCount >= kMaxReactorSessions) {
            HF_DISCOVERY_LOG(LEVEL_WARN, L"DiscoverySDK DiscoveryFunctor: Too many sessions on the reactor !!!");
            return true;
        }
        if (m_stop)
            return true;
        // Hosts whose first answer is not under the Printer MIB are dropped without a session.
        if (!IsPrinterAnswer(response)) {
            HF_DISCOVERY_LOG(LEVEL_WARN, L"DiscoverySDK DiscoveryFunctor: not a printer");
            return false;
        }
        if (canAddSession())
            return processHost(responder, response);
        // No free slot: the host waits here until processPending runs between reactor slices.
        m_pending.push_back(std::make_pair(responder, response));
        return false;
    }

    // Frees the sessions of finished hosts first, so the slots they release can go to queued hosts
    // in the same round.
    void processPending()
    {
        for (auto entry = m_hostSessions.begin(); entry != m_hostSessions.end();) {
            if (entry->second->isDone()) {
                m_reactor->removeSession(*entry->first);
                entry = m_hostSessions.erase(entry);
            } else {
                ++entry;
            }
        }
        // Reset every round. Without it, a host that processHost puts back at the front after a
        // refusal would be taken out again at once, and the loop would never end.
        m_refused = false;
        while (!m_pending.empty() && canAddSession() && !m_refused) {
            // Copied before pop_front, which destroys the front element.
            const std::pair<SSNMPResponder, SSNMPPDU> host = m_pending.front();
            m_pending.pop_front();
            processHost(host.first, host.second);
        }
    }

    // Called after the discovery's own sessions are on the reactor, so canAddSession counts only
    // host sessions above this base.
    void setBaseSessionCount(unsigned count) { m_baseSessionCount = count; }
    bool stopped() const { return m_stop; }
    bool hasPending() const { return !m_pending.empty(); }

private:
    typedef std::pair<SSharedPtr<SSNMPSession>, SSharedPtr<SessionCallback>> HostSession;

    static bool IsPrinterAnswer(const SSNMPPDU& response)
    {
        // An error status or an empty answer means the host is not taken as a printer.
        if (response.getErrorStatus() != SSNMPPDU::NO_ERROR_STATUS || response.getVarBinds().empty())
            return false;
        const SNMPSDK2::SSNMPVarBindList::const_iterator first = response.getVarBinds().begin();
        // A get-next on the Printer MIB base returns the first object after it. An answer at
        // 1.3.6.1.2.1.43.5.1.1.1.1 starts with the base and passes; an answer outside the subtree,
        // or an exception value, fails.
        return first->oid.startsWith(Oids::PrinterMib) && !first->value.isException();
    }

    // Room for one more host session: at most ten besides the discovery's own,
    // and a free slot in the reactor.
    bool canAddSession() const
    {
        // Example with a base of 3: 12 sessions on the reactor leaves room, because 12 − 3 = 9 is
        // below ten; 13 sessions does not. Fewer sessions than the base also gives false.
        const unsigned n = m_reactor->getSessionCount();
        const unsigned b = m_baseSessionCount;
        return n >= b && n - b < kMaxHostSessions && n - b + 1 <= kMaxReactorSessions && n < kMaxReactorSessions;
    }

    bool processHost(const SSNMPResponder& responder, const SSNMPPDU& response)
    {
        // The stop flag can already be set when a queued host comes up in processPending.
        if (m_stop)
            return true;
        // The answering address with its scope; the other two as plain text.
        SNetDeviceInfo deviceTemplate;
        if (!responder.endpoint.address().isUnspecified())
            deviceTemplate.setIpAddress(responder.endpoint.address().toString(true));
        if (!responder.sourceEndpoint.address().isUnspecified())
            deviceTemplate.setLinkLocalIpAddress(responder.sourceEndpoint.address().toString(false));
        if (!responder.localAddress.isUnspecified())
            deviceTemplate.setLocalIpAddress(responder.localAddress.toString(false));

        // Allocation uses nothrow; if either object could not be created, the host is dropped.
        HostSession entry(SSharedPtr<SSNMPSession>(new (std::nothrow) SSNMPSession()),
                          SSharedPtr<SessionCallback>(new (std::nothrow) SessionCallback(
                              m_functor, &m_stop, m_what, m_info, deviceTemplate, false)));
        if (!entry.first || !entry.second)
            return false;
        // A link-local responder is asked over the endpoint it answered from:
        // the address rewritten to the interface's prefix is only a guess.
        const SEndpoint& target =
            responder.sourceEndpoint.address().isUnspecified() ? responder.endpoint : responder.sourceEndpoint;
        // The local address is the unspecified address of the target's family.
        const SSNMPRes::E opened = entry.first->open(m_settings, target, SIPAddress(target.family()), false);
        if (opened != SSNMPRes::SUCCESS) {
            HF_DISCOVERY_LOG(LEVEL_TRACE, L"DiscoverySDK DiscoveryFunctor: unable to open session to %ts: %ts",
                             target.toString().c_str(), SSNMPRes::ToString(opened));
            return false;
        }
        const bool allSent =
            SendFirstRequests(*entry.first, *entry.second,
                              L"DiscoverySDK DiscoveryFunctor: unable to send PDU to %ts: %ts", target.toString());
        // A filler that is complete right after sending has nothing left to wait for. The template
        // alone is reported only when every request went out, and the session is then released
        // without entering the reactor.
        if (entry.second->filler().isComplete()) {
            if (allSent && (*m_functor)(deviceTemplate))
                m_stop = true;
            return false;
        }
        if (!m_reactor->addSession(*entry.first)) {
            // Refused: the host waits for a free slot instead of being lost.
            m_pending.push_front(std::make_pair(responder, response));
            m_refused = true;
            return false;
        }
        // The list keeps the session and its callback alive until processPending sees the callback
        // done and removes both.
        m_hostSessions.push_back(entry);
        return false;
    }

    unsigned m_baseSessionCount;
    uint32_t m_what;
    uint32_t m_info;
    Settings m_settings;
    SSNMPReactor* m_reactor;
    ISNetSearchFunctor* m_functor;
    bool m_stop;
    bool m_refused;  // the reactor turned a host away in this round
    std::list<std::pair<SSNMPResponder, SSNMPPDU>> m_pending;
    std::list<HostSession> m_hostSessions;
};

// The probe sent by broadcast and range discovery; IsPrinterAnswer examines its answer.
SSNMPPDU PrinterMibRequest()
{
    SSNMPPDU request(SSNMPPDU::GETNEXT);
    request.addVarBind(Oids::PrinterMib, SNMPSDK2::SSNMPValue::makeNull());
    return request;
}

Common::ISCallback::Parameters CancelParameters(const SStopwatch& stopwatch)
{
    Common::ISCallback::Parameters parameters{};
    // Time since the search loop began, passed to the cancel call-back.
    parameters.elapsedMs = stopwatch.elapsed();
    return parameters;
}

}  // namespace

// Starts on SNMPv1 with a 500 ms time-out, ports of 0 and no cancel call-back.
SNetDiscovery::SNetDiscovery(uint32_t what, const wchar_t* community, uint32_t protocol)
    : m_what(what), m_community(community), m_protocol(protocol), m_localPort(0), m_remotePort(0),
      m_asyncTimeout(kDefaultAsyncTimeout), m_version(SNMP_V1), m_cancel(nullptr), m_cancelInterval(0)
{
}

Common::ISCallback* SNetDiscovery::setCancelCallback(Common::ISCallback* callback, uint32_t intervalMs)
{
    Common::ISCallback* previous = m_cancel;
    m_cancel = callback;
    m_cancelInterval = intervalMs;
    return previous;
}

bool SNetDiscovery::fillSettings(SNMPSDK2::SSNMPv1SessionSettings& settings, uint32_t timeout) const
{
    // With the default 500 ms, each try waits 166 ms.
    settings = SNMPSDK2::SSNMPv1SessionSettings(m_community, timeout / 3, kRetries);
    return true;
}

bool SNetDiscovery::fillSettings(SNMPSDK2::SSNMPv2cSessionSettings& settings, uint32_t timeout) const
{
    settings = SNMPSDK2::SSNMPv2cSessionSettings(m_community, timeout / 3, kRetries);
    return true;
}

bool SNetDiscovery::fillSettings(SNMPSDK2::SSNMPv3USMSessionSettings& settings, uint32_t timeout) const
{
    using SNMPSDK2::SUSMSecurityParams;
    // Any authentication protocol other than SHA or MD5 is only logged and falls back to MD5.
    int32_t auth = SUSMSecurityParams::HMAC_MD5_96;
    if (m_credentials.authProtocol == SSNMPv3Credentials::SHA)
        auth = SUSMSecurityParams::HMAC_SHA_96;
    else if (m_credentials.authProtocol != SSNMPv3Credentials::MD5)
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"[ERROR] SNetDiscovery::fillSettings: Wrong Authentication protocol");
    // Likewise, any privacy protocol other than DES or AES is logged and falls back to 128-bit
    // AES.
    int32_t priv = SUSMSecurityParams::CFB128_AES_128;
    if (m_credentials.privProtocol == SSNMPv3Credentials::DES)
        priv = SUSMSecurityParams::CBC_DES;
    else if (m_credentials.privProtocol != SSNMPv3Credentials::AES)
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"[ERROR] SNetDiscovery::fillSettings: Wrong Private protocol");
    SUSMSecurityParams usm;
    // The security level decides which of the password-based parameters are used; an unknown level
    // fails the whole search before any network traffic.
    switch (m_credentials.securityLevel) {
    case SSNMPv3Credentials::NO_AUTH_NO_PRIV:
        usm = SUSMSecurityParams(m_credentials.userName);
        break;
    case SSNMPv3Credentials::AUTH_NO_PRIV:
        usm = SUSMSecurityParams(m_credentials.userName, auth, m_credentials.authPassword);
        break;
    case SSNMPv3Credentials::AUTH_PRIV:
        usm = SUSMSecurityParams(m_credentials.userName, auth, priv, m_credentials.authPassword,
                                 m_credentials.privPassword);
        break;
    default:
        HF_DISCOVERY_LOG(
            LEVEL_TRACE,
            L"[ERROR] SNetDiscovery::fillSettings: Wrong state of DiscoverySDK::SSNMPv3Credentials object");
        return false;
    }
    settings =
        SNMPSDK2::SSNMPv3USMSessionSettings(usm, timeout / 3, kRetries, 0, 0, HFString(), HFString(), HFString());
    return true;
}

// The bool argument is ignored; SNMPv3 is refused because this search works by broadcast.
bool SNetDiscovery::forEachDevice(ISNetForEachFunctor& functor, bool, uint32_t info)
{
    DelegatingNetSearchFunctor delegating(&functor);
    switch (m_version) {
    case SNMP_V1:
        return findDevicesInternal<SNMPSDK2::SSNMPv1SessionSettings>(delegating, info, m_asyncTimeout);
    case SNMP_V2C:
        return findDevicesInternal<SNMPSDK2::SSNMPv2cSessionSettings>(delegating, info, m_asyncTimeout);
    case SNMP_V3:
        HF_DISCOVERY_LOG(LEVEL_TRACE,
                         L"[ERROR] SNetDiscovery::forEachDevice: SNMPv3 does not support broadcast discovery");
        return false;
    default:
        return false;
    }
}

bool SNetDiscovery::findDevicesByRange(ISNetForEachFunctor& functor, const NetSDK::SIPAddressRange& range, bool,
                                       uint32_t info)
{
    DelegatingNetSearchFunctor delegating(&functor);
    switch (m_version) {
    case SNMP_V1:
        return findDevicesByRangeInternal<SNMPSDK2::SSNMPv1SessionSettings>(range, delegating, info, m_asyncTimeout);
    case SNMP_V2C:
        return findDevicesByRangeInternal<SNMPSDK2::SSNMPv2cSessionSettings>(range, delegating, info, m_asyncTimeout);
    case SNMP_V3:
        // Unlike broadcast, range discovery also takes SNMPv3, since each address is asked
        // directly.
        return findDevicesByRangeInternal<SNMPSDK2::SSNMPv3USMSessionSettings>(range, delegating, info, m_asyncTimeout);
    default:
        return false;
    }
}

bool SNetDiscovery::findDeviceByIP(const wchar_t* address, SNetDeviceInfo& out, uint32_t info)
{
    switch (m_version) {
    case SNMP_V1:
        return findDeviceByIPInternal<SNMPSDK2::SSNMPv1SessionSettings>(address, out, info);
    case SNMP_V2C:
        return findDeviceByIPInternal<SNMPSDK2::SSNMPv2cSessionSettings>(address, out, info);
    case SNMP_V3:
        return findDeviceByIPInternal<SNMPSDK2::SSNMPv3USMSessionSettings>(address, out, info);
    default:
        return false;
    }
}

template <class Settings>
bool SNetDiscovery::findDeviceByIPInternal(const wchar_t* address, SNetDeviceInfo& out, uint32_t info)
{
    NetSDK::SHostEntry entry;
    // Accepts a host name or an address literal of either family; only the first resolved endpoint
    // is used.
    if (NetSDK::SResolver(NetSDK::SNet::PROTOCOL_ANY).resolveHostSingle(HFString(address), entry) !=
        NetSDK::SNetRes::SUCCESS) {
        HF_LOG(L"HF_SNMP_SDK", LEVEL_TRACE, L"SNetDiscovery::findDeviceByIP: can't convert '%ts' to IP address",
               address);
        return false;
    }
    const SIPAddress ip = entry.endpoint.address();
    Settings settings;
    if (!fillSettings(settings, m_asyncTimeout)) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDevicesInternal: cannot fill settings");
        return false;
    }
    SSNMPSession session;
    const SSNMPRes::E opened = session.open(settings, SEndpoint(ip, m_remotePort), SIPAddress(ip.family()), false);
    if (opened != SSNMPRes::SUCCESS) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDeviceByIP: cannot open session to %ts: %ts",
                         ip.toString().c_str(), SSNMPRes::ToString(opened));
        return false;
    }
    out.setIpAddress(ip.toString());
    // An IPv6 link-local address is also recorded as the link-local address.
    if (ip.isIPv6() && ip.isLinkLocal())
        out.setLinkLocalIpAddress(ip.toString());

    AssigningNetSearchFunctor assigning(&out);
    bool found = false;
    // found is both this search's stop flag and its result. It turns true only when the filler
    // yields a device, because the assigning functor always returns true.
    SessionCallback callback(&assigning, &found, m_what, info, out, true);
    std::list<SSNMPPDU> requests;
    callback.filler().getRequests(requests);
    for (const SSNMPPDU& request : requests) {
        const SSNMPRes::E sent = session.sendAsync(request, &callback);
        if (sent != SSNMPRes::SUCCESS) {
            HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDeviceByIP: cannot send PDU to %ts: %ts",
                             ip.toString().c_str(), SSNMPRes::ToString(sent));
            // Unlike SendFirstRequests, the first send failure abandons the lookup.
            return false;
        }
    }
    // Complete before any answer arrives means no device can be reported.
    if (callback.filler().isComplete())
        return false;
    SSNMPReactor reactor;
    reactor.addSession(session);
    const SStopwatch stopwatch;
    if (m_cancel) {
        // Runs until the reactor has no more work or the cancel call-back returns false.
        while (reactor.run(m_cancelInterval) && m_cancel->execute(CancelParameters(stopwatch))) {
        }
    } else {
        while (reactor.run(m_asyncTimeout)) {
        }
    }
    return found;
}

template <class Settings>
bool SNetDiscovery::findDevicesInternal(ISNetSearchFunctor& searchFunctor, uint32_t info, uint32_t timeout)
{
    Settings settings;
    if (!fillSettings(settings, timeout)) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDevicesInternal: cannot fill settings");
        return false;
    }
    SSNMPReactor reactor;
    // The functor refers to this stack reactor and must outlive every run of it below.
    DiscoveryFunctor<SNMPSDK2::SSNMPDiscovery, Settings> functor(m_what, info, settings, &reactor, &searchFunctor);
    SNMPSDK2::SSNMPDiscovery discovery;
    // Maps the protocol to the discovery's family setting; any value other than IPv4 or IPv6
    // searches both.
    const int protocol = m_protocol == PROTOCOL_IPV4 ? 0 : m_protocol == PROTOCOL_IPV6 ? 1 : 2;
    const SSNMPRes::E protocolSet = discovery.setProtocol(protocol);
    if (protocolSet != SSNMPRes::SUCCESS || discovery.setLocalPort(m_localPort) != SSNMPRes::SUCCESS) {
        HF_DISCOVERY_LOG(LEVEL_TRACE,
                         L"SNetDiscovery::findDevicesInternal: cannot set discovery protocol: %ts; or port : %d",
                         SSNMPRes::ToString(protocolSet), static_cast<int>(m_localPort));
        return false;
    }
    if (discovery.setRemotePort(m_remotePort) != SSNMPRes::SUCCESS) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDevicesInternal: cannot set remote port: %d",
                         static_cast<int>(m_remotePort));
        return false;
    }
    SSNMPRes::E result = discovery.open(settings, SNMPSDK2::SSNMPDiscovery::MODE_EVERY_INTERFACE);
    if (result != SSNMPRes::SUCCESS) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDevicesInternal: cannot start discovery: %ts",
                         SSNMPRes::ToString(result));
        return false;
    }
    const SSNMPPDU request = PrinterMibRequest();
    result = discovery.sendAsync(request, &functor);
    if (result != SSNMPRes::SUCCESS) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDevicesInternal: cannot send PDU: %ts",
                         SSNMPRes::ToString(result));
        return false;
    }
    // The discovery's own sessions go onto the reactor before the base count is taken.
    discovery.registerSessions(reactor);
    functor.setBaseSessionCount(reactor.getSessionCount());
    const SStopwatch stopwatch;
    for (;;) {
        const bool busy = reactor.run(m_cancel ? m_cancelInterval : kSearchSlice);
        // Ends once the reactor is idle and either a stop was asked for or no host is still
        // queued; queued hosts keep the loop alive even while the reactor is idle.
        if (!busy && (functor.stopped() || !functor.hasPending()))
            break;
        if (m_cancel && !m_cancel->execute(CancelParameters(stopwatch)))
            break;
        functor.processPending();
    }
    // Reports the stop flag, not whether any device was found.
    return functor.stopped();
}

template <class Settings>
bool SNetDiscovery::findDevicesByRangeInternal(const NetSDK::SIPAddressRange& range, ISNetSearchFunctor& searchFunctor,
                                               uint32_t info, uint32_t timeout)
{
    Settings settings;
    if (!fillSettings(settings, timeout)) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDevicesInternal: cannot fill settings");
        return false;
    }
    SSNMPReactor reactor;
    DiscoveryFunctor<SNMPSDK2::SSNMPDiscoveryByIPRange, Settings> functor(m_what, info, settings, &reactor,
                                                                          &searchFunctor);
    SNMPSDK2::SSNMPDiscoveryByIPRange discovery;
    // The remote port is changed only when one was set; otherwise the discovery keeps its own
    // default.
    if (m_remotePort != 0 && discovery.setRemotePort(m_remotePort) != SSNMPRes::SUCCESS) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDevicesInternal: cannot set remote port");
        return false;
    }
    const SSNMPPDU request = PrinterMibRequest();
    const SSNMPRes::E result = discovery.open(settings, range, request, &functor);
    if (result != SSNMPRes::SUCCESS) {
        HF_DISCOVERY_LOG(LEVEL_TRACE, L"SNetDiscovery::findDevicesInternal: cannot start discovery: %ts",
                         SSNMPRes::ToString(result));
        return false;
    }
    // Read before pollNextIPAddresses has put any probes on the reactor.
    functor.setBaseSessionCount(reactor.getSessionCount());
    const SStopwatch stopwatch;
    for (;;) {
        const bool busy = reactor.run(m_cancel ? m_cancelInterval : kSearchSlice);
        // A range search also keeps running while the discovery still has addresses left to probe.
        if (!busy && (functor.stopped() || (!functor.hasPending() && !discovery.isInProgress())))
            break;
        if (m_cancel && !m_cancel->execute(CancelParameters(stopwatch)))
            break;
        functor.processPending();
        // Puts the next batch of address probes on the reactor; the cancel call-back is handed
        // over too. Any failure ends the search.
        if (discovery.pollNextIPAddresses(reactor, m_cancel) != SSNMPRes::SUCCESS)
            break;
    }
    return functor.stopped();
}

}  // namespace HalvernFramework::DiscoverySDK
