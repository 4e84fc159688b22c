#pragma once

#include <list>
#include <vector>

#include "scout/framework/Cmn/Common/ISCallback.h"
#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/NetSDK/SIPAddressRange.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPDiscovery.h"

namespace HalvernFramework::SNMPSDK2 {

class SSNMPReactor;

// Sends one request to each address of a range in turn, one unicast session
// per address, at most five in flight, and reports every agent that answers.
// The caller alternates pollNextIPAddresses and the reactor until the range
// is done (isInProgress) or it stops the search.
class SSNMPDiscoveryByIPRange : private SNoncopyable {
public:
    static const unsigned kRequestsInFlight = 5;
    static const unsigned kReactorSessions = 63;

    // Receives each agent with its answer; true asks to stop the search. The
    // broadcast discovery's functor, so one functor serves both searches.
    typedef SSNMPDiscovery::SFunctor SFunctor;

    class SDiscoveryCallback : public SSNMPCallback {
    public:
        SDiscoveryCallback(SFunctor* functor, const std::vector<NetSDK::SNetInterface>* interfaces)
            : m_functor(functor), m_interfaces(interfaces), m_answered(false)
        {
        }
        bool operator()(SSNMPRes::E status, SSNMPSession& session, long requestId, const SSNMPPDU& pdu) override;
        bool isAnswered() const { return m_answered; }

    private:
        SFunctor* m_functor;
        const std::vector<NetSDK::SNetInterface>* m_interfaces;
        bool m_answered;
    };

    // Opens the session of one address with the settings it holds.
    class Impl {
    public:
        virtual ~Impl();
        virtual SSNMPRes::E getSession(const NetSDK::SEndpoint& remote, SSharedPtr<SSNMPSession>& out) = 0;
    };

    template <class Settings> class ImplT : public Impl {
    public:
        explicit ImplT(const Settings& settings) : m_settings(settings) {}
        SSNMPRes::E getSession(const NetSDK::SEndpoint& remote, SSharedPtr<SSNMPSession>& out) override;

    private:
        Settings m_settings;
    };

    SSNMPDiscoveryByIPRange();
    ~SSNMPDiscoveryByIPRange();

    // MISUSE while open.
    SSNMPRes::E setRemotePort(unsigned short port);

    SSNMPRes::E open(const SSNMPv1SessionSettings& settings, const NetSDK::SIPAddressRange& range,
                     const SSNMPPDU& request, SFunctor* functor);
    SSNMPRes::E open(const SSNMPv2cSessionSettings& settings, const NetSDK::SIPAddressRange& range,
                     const SSNMPPDU& request, SFunctor* functor);
    SSNMPRes::E open(const SSNMPv3USMSessionSettings& settings, const NetSDK::SIPAddressRange& range,
                     const SSNMPPDU& request, SFunctor* functor);

    // Drops the finished requests, then sends to the next addresses while
    // fewer than five are in flight, the reactor has room and the cancel
    // call-back (when given) answers true.
    SSNMPRes::E pollNextIPAddresses(SSNMPReactor& reactor, Common::ISCallback* cancel);
    bool isInProgress() const;

private:
    // The session is declared last so that it closes first.
    struct SEntry {
        SSharedPtr<SDiscoveryCallback> callback;
        SSharedPtr<SSNMPSession> session;
    };

    template <class Settings>
    SSNMPRes::E openWith(const Settings& settings, const NetSDK::SIPAddressRange& range, const SSNMPPDU& request,
                         SFunctor* functor);
    SSNMPRes::E openInternal(const NetSDK::SIPAddressRange& range);
    SSNMPRes::E addSessionsAndSendAsync(const NetSDK::SIPAddress& address, unsigned short port);

    unsigned short m_remotePort;
    SSharedPtr<Impl> m_impl;
    NetSDK::SIPAddressRange m_range;
    NetSDK::SIPAddressRange::iterator m_position;
    std::list<SEntry> m_outstanding;
    std::vector<NetSDK::SNetInterface> m_interfaces;
    SFunctor* m_functor;
    SSNMPPDU m_request;
    bool m_open;
};

}  // namespace HalvernFramework::SNMPSDK2
