/*
 * Finds SNMP agents by sending one request to broadcast (IPv4) or a fixed IPv6 group from one or
 * more local addresses, using one SSNMPSession per address. The setters only work before open().
 * open() reads the local interfaces and builds the sessions, and registerSessions() hands them to
 * a reactor. Each sendAsync() adds an SRequest whose callbacks, one per session, share its stop
 * flag and responder set and also point at the discovery's interface list. Answers are turned into
 * responders, duplicates dropped, and each new one goes to the caller's functor until it accepts
 * one. close() drops sessions before requests and interfaces.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPDiscovery.h"

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPReactor.h"

namespace HalvernFramework::SNMPSDK2 {

using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using NetSDK::SNet;
using NetSDK::SNetInterface;
using NetSDK::SNetRes;

// Every discovery trace goes to the HF_SNMP_SDK2 channel at trace level.
#define SNMP_LOG(...) HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_TRACE, __VA_ARGS__)

namespace {

// The IPv6 destination, used wherever an IPv4 session sends to SIPAddress::Broadcast().
const SIPAddress kAllNodes(1, 0xFF02000000000000ull, 0);

}  // namespace

// endpoint is the remote peer. For an IPv6 link-local remote, sourceEndpoint keeps that original
// remote. endpoint's address is then run through stickIPv6Address with the first non-link-local
// IPv6 interface whose index equals the remote's scope id, and its scope is cleared. For example,
// a remote with scope 5 uses interface 5's global address. With no such interface, endpoint stays
// link-local.
SSNMPResponder SSNMPResponder::FromAnswer(const SEndpoint& remote, const SEndpoint& local,
                                          const std::vector<SNetInterface>& interfaces)
{
    SSNMPResponder responder;
    responder.endpoint = remote;
    responder.sourceEndpoint = SEndpoint(0, remote.family());
    SIPAddress address = remote.address();
    if (address.isIPv6() && address.isLinkLocal()) {
        responder.sourceEndpoint = remote;
        for (const SNetInterface& candidate : interfaces) {
            if (candidate.address().isIPv6() && candidate.index() == address.scopeId() &&
                !candidate.address().isLinkLocal()) {
                address.stickIPv6Address(candidate.address());
                address.setScopeId(0);
                responder.endpoint = SEndpoint(address, remote.port());
                break;
            }
        }
    }
    responder.localAddress = local.address();
    return responder;
}

bool SSNMPResponder::operator<(const SSNMPResponder& other) const
{
    // Two IPv6 responders that both carry a specified source compare by the link-local address
    // they answered from. Every other pair compares by endpoint address. The responder set uses
    // this order to decide which answers are duplicates.
    if (endpoint.family() == SNet::IPv6 && other.endpoint.family() == SNet::IPv6 &&
        !sourceEndpoint.address().isUnspecified() && !other.sourceEndpoint.address().isUnspecified())
        return sourceEndpoint.address() < other.sourceEndpoint.address();
    return endpoint.address() < other.endpoint.address();
}

SSNMPDiscovery::SFunctor::~SFunctor() = default;

bool SSNMPDiscovery::SDiscoveryCallback::operator()(SSNMPRes::E status, SSNMPSession& session, long,
                                                    const SSNMPPDU& pdu)
{
    // Once the request's stop flag is set, later answers from any of its sessions are ignored. A
    // timeout records nothing.
    if (*m_stop || status == SSNMPRes::TIMEOUT)
        return true;
    SEndpoint remote;
    if (!pdu.getRemoteEndpoint(remote)) {
        SNMP_LOG(L"SSNMPDiscovery::SDiscoveryCallback can't get pdu remote endpoint");
        if (status != SSNMPRes::SUCCESS)
            SNMP_LOG(L"SSNMPDiscovery::SDiscoveryCallback operation result: %ts", SSNMPRes::ToString(status));
        return false;
    }
    // The local endpoint serves both the trace and the responder's localAddress.
    const SEndpoint local = session.getLocalEndpoint();
    SNMP_LOG(L"SSNMPDiscovery::SDiscoveryCallback pdu from %ts to %ts", remote.toString().c_str(),
             local.toString().c_str());
    if (status != SSNMPRes::SUCCESS) {
        SNMP_LOG(L"SSNMPDiscovery::SDiscoveryCallback operation result: %ts", SSNMPRes::ToString(status));
        return false;
    }
    const SSNMPResponder responder = SSNMPResponder::FromAnswer(remote, local, *m_interfaces);
    // A responder equal to one already in the set is dropped before the functor sees it, so the
    // functor is called once per distinct responder.
    if (!m_responders->insert(responder).second)
        return false;
    // Answers the functor turns down are kept in the set but let the search go on.
    if (!(*m_functor)(responder, pdu))
        return false;
    *m_stop = 1;
    SNMP_LOG(L"SSNMPDiscovery::SDiscoveryCallback: stopping discovery");
    return true;
}

// Defaults: both families, both ports 0, and an IPv4 local address.
SSNMPDiscovery::SSNMPDiscovery()
    : m_protocol(PROTOCOL_BOTH), m_localPort(0), m_remotePort(0), m_localAddress(SNet::IPv4), m_open(false)
{
}

SSNMPDiscovery::~SSNMPDiscovery()
{
    close();
}

SSNMPRes::E SSNMPDiscovery::setProtocol(int protocol)
{
    // All setters refuse while the discovery is open, because openInternal reads these fields when
    // it builds sessions.
    if (m_open)
        return SSNMPRes::MISUSE;
    m_protocol = protocol;
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SSNMPDiscovery::setLocalPort(unsigned short port)
{
    if (m_open)
        return SSNMPRes::MISUSE;
    m_localPort = port;
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SSNMPDiscovery::setRemotePort(unsigned short port)
{
    if (m_open)
        return SSNMPRes::MISUSE;
    m_remotePort = port;
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SSNMPDiscovery::setLocalAddress(const SIPAddress& address)
{
    if (m_open)
        return SSNMPRes::MISUSE;
    m_localAddress = address;
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SSNMPDiscovery::open(const SSNMPv1SessionSettings& settings, int interfaceMode)
{
    return openInternal(settings, interfaceMode);
}

SSNMPRes::E SSNMPDiscovery::open(const SSNMPv2cSessionSettings& settings, int interfaceMode)
{
    return openInternal(settings, interfaceMode);
}

void SSNMPDiscovery::readInterfaces(SNet::Family family, bool append)
{
    std::vector<SNetInterface> read;
    const SNetRes::E result = SNetInterface::GetLocalInterfaces(family, read);
    // Clears the list unless append is set. Whatever GetLocalInterfaces returned is added even
    // when it reports a failure, which is then only logged.
    if (!append)
        m_interfaces.clear();
    m_interfaces.insert(m_interfaces.end(), read.begin(), read.end());
    if (result != SNetRes::SUCCESS)
        SNMP_LOG(L"[ERROR] SSNMPDiscovery::openInternal error: can't GetLocalInterfaces");
}

// MODE_LOCAL_ADDRESS opens one session on m_localAddress's family. The other two modes follow
// m_protocol. An unknown mode or protocol leaves result UNKNOWN, so nothing stays open.
template <class Settings> SSNMPRes::E SSNMPDiscovery::openInternal(const Settings& settings, int interfaceMode)
{
    if (m_open)
        return SSNMPRes::MISUSE;
    SSNMPRes::E result = SSNMPRes::UNKNOWN;
    if (interfaceMode == MODE_LOCAL_ADDRESS) {
        const SNet::Family family = m_localAddress.family();
        // The interface list is read here even for a single session, because the callbacks use it
        // in FromAnswer.
        readInterfaces(family, false);
        result = addSession(family == SNet::IPv4 ? SIPAddress::Broadcast() : kAllNodes, settings, m_localAddress);
    } else if (interfaceMode == MODE_UNSPECIFIED || interfaceMode == MODE_EVERY_INTERFACE) {
        const bool everyInterface = interfaceMode == MODE_EVERY_INTERFACE;
        // Every-interface mode opens a family-wide session plus one per suitable interface.
        // Otherwise one session is bound to SIPAddress(family).
        auto openFamily = [&](SNet::Family family) {
            const SIPAddress destination = family == SNet::IPv4 ? SIPAddress::Broadcast() : kAllNodes;
            if (everyInterface)
                return addSessions(destination, settings, family);
            return addSession(destination, settings, SIPAddress(family));
        };
        switch (m_protocol) {
        case PROTOCOL_IPV4:
            readInterfaces(SNet::IPv4, false);
            result = openFamily(SNet::IPv4);
            break;
        case PROTOCOL_IPV6:
            readInterfaces(SNet::IPv6, false);
            result = openFamily(SNet::IPv6);
            break;
        case PROTOCOL_BOTH: {
            readInterfaces(SNet::IPv4, false);
            // IPv6 interfaces are appended after the IPv4 ones, so both families are available to
            // the callbacks.
            readInterfaces(SNet::IPv6, true);
            const SSNMPRes::E ipv4 = openFamily(SNet::IPv4);
            const SSNMPRes::E ipv6 = openFamily(SNet::IPv6);
            // Either family succeeding is enough. If both fail, IPv4's error is reported. For
            // example, IPv4 failing and IPv6 succeeding gives SUCCESS.
            result = ipv4 == SSNMPRes::SUCCESS || ipv6 == SSNMPRes::SUCCESS ? SSNMPRes::SUCCESS : ipv4;
            break;
        }
        default:
            break;
        }
    }
    if (result != SSNMPRes::SUCCESS) {
        // Drops any sessions that were opened before the failure.
        close();
        return result;
    }
    m_open = true;
    return SSNMPRes::SUCCESS;
}

template <class Settings>
SSNMPRes::E SSNMPDiscovery::addSession(const SIPAddress& destination, const Settings& settings, const SIPAddress& local)
{
    SSharedPtr<SSNMPSession> session(new SSNMPSession);
    if (!session)
        return SSNMPRes::UNKNOWN;
    // Sends to the destination on the remote port from the local address on the local port. The
    // last argument is true only for an IPv4 destination.
    const SSNMPRes::E result = session->open(settings, SEndpoint(destination, m_remotePort),
                                             SEndpoint(local, m_localPort), destination.family() == SNet::IPv4);
    if (result != SSNMPRes::SUCCESS) {
        SNMP_LOG(L"[ERROR] SSNMPDiscovery::addSessions error: can't open session to %ts on interface %ts",
                 destination.toString().c_str(), local.toString().c_str());
        return result;
    }
    // Only sessions that opened are kept, so a failure adds nothing to m_sessions.
    m_sessions.push_back(session);
    return SSNMPRes::SUCCESS;
}

template <class Settings>
SSNMPRes::E SSNMPDiscovery::addSessions(const SIPAddress& destination, const Settings& settings, SNet::Family family)
{
    // The family-wide session's result stands unless some interface session opens.
    SSNMPRes::E result = addSession(destination, settings, SIPAddress(family));
    for (const SNetInterface& candidate : m_interfaces) {
        SIPAddress local = candidate.address();
        // Skips loopback, the other family and IPv6 addresses that are not link-local. Each IPv4
        // interface gets a session, but only link-local IPv6 addresses do.
        if (local.isLoopback() || local.family() != family || (local.isIPv6() && !local.isLinkLocal()))
            continue;
        // A link-local address is bound on its own interface.
        if (local.isIPv6() && local.scopeId() == 0)
            local.setScopeId(candidate.index());
        const SSNMPRes::E opened = addSession(destination, settings, local);
        // One interface session opening makes the whole call succeed, even if the family-wide
        // session failed.
        if (opened == SSNMPRes::SUCCESS)
            result = SSNMPRes::SUCCESS;
        else
            SNMP_LOG(L"[ERROR] SSNMPDiscovery::addSessions error: can't open session to %ts on interface %ts: %ts",
                     destination.toString().c_str(), local.toString().c_str(), SSNMPRes::ToString(opened));
    }
    return result;
}

SSNMPRes::E SSNMPDiscovery::sendAsync(const SSNMPPDU& request, SFunctor* functor)
{
    if (!m_open)
        return SSNMPRes::MISUSE;
    // One record per call; its callbacks point into it while answers arrive.
    m_requests.emplace_back();
    SRequest& record = m_requests.back();
    SSNMPRes::E last = SSNMPRes::SUCCESS;
    bool sent = false;
    for (const SSharedPtr<SSNMPSession>& session : m_sessions) {
        SSharedPtr<SDiscoveryCallback> callback(
            new SDiscoveryCallback(functor, &record.stop, &m_interfaces, &record.responders));
        // The record owns each callback, while the session receives only the raw pointer.
        record.callbacks.push_back(callback);
        const HFString remote = session->getRemoteEndpoint().address().toString();
        const HFString local = session->getLocalEndpoint().toString();
        last = session->sendAsync(request, callback.get());
        if (last == SSNMPRes::SUCCESS) {
            sent = true;
            SNMP_LOG(L"SSNMPDiscovery::sendAsync: sending PDU to %ts on %ts", remote.c_str(), local.c_str());
        } else {
            SNMP_LOG(L"SSNMPDiscovery::sendAsync: error sending PDU to %ts on %ts: %ts", remote.c_str(), local.c_str(),
                     SSNMPRes::ToString(last));
        }
    }
    // One session that sent is enough. For example, with three sessions of which two fail, the
    // result is SUCCESS. If none sent, the record is removed and the last session's error is
    // returned.
    if (sent)
        return SSNMPRes::SUCCESS;
    m_requests.pop_back();
    return last;
}

void SSNMPDiscovery::registerSessions(SSNMPReactor& reactor)
{
    // Does nothing before open(). Each session is handed to the reactor as a reference.
    if (!m_open)
        return;
    for (const SSharedPtr<SSNMPSession>& session : m_sessions)
        reactor.addSession(*session);
}

void SSNMPDiscovery::close()
{
    // Sessions first: net-snmp forgets their requests, which name the call-backs.
    m_sessions.clear();
    // Removing the requests releases their callbacks and responder sets. The interface list those
    // callbacks point at is cleared next.
    m_requests.clear();
    m_interfaces.clear();
    // Setters and open() work again after this.
    m_open = false;
}

}  // namespace HalvernFramework::SNMPSDK2
