#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <vector>

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/NetSDK/SEndpoint.h"
#include "scout/framework/Cmn/NetSDK/SNetInterface.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSession.h"

namespace HalvernFramework::SNMPSDK2 {

class SSNMPReactor;

// An agent that answered a discovery request.
struct SSNMPResponder {
    // The agent's address and port for further requests; a link-local IPv6
    // sender is rewritten to the address it has under the prefix of the
    // receiving interface, when that interface has one.
    NetSDK::SEndpoint endpoint;
    // The sender as received when it was link-local IPv6; otherwise the
    // unspecified address of its family, port 0.
    NetSDK::SEndpoint sourceEndpoint;
    // The address of the local socket that received the answer.
    NetSDK::SIPAddress localAddress;

    // The responder for an answer from remote to the local endpoint.
    static SSNMPResponder FromAnswer(const NetSDK::SEndpoint& remote, const NetSDK::SEndpoint& local,
                                     const std::vector<NetSDK::SNetInterface>& interfaces);

    // By source addresses when both are IPv6 with a source, else by the
    // endpoints' addresses; ports never count.
    bool operator<(const SSNMPResponder& other) const;
};

// Finds agents by one request to 255.255.255.255 and ff02::1, sent from the
// unspecified address and from every suitable local interface; reports each
// responder once per request. SNMPv1 and SNMPv2c.
class SSNMPDiscovery : private SNoncopyable {
public:
    enum Protocol { PROTOCOL_IPV4 = 0, PROTOCOL_IPV6 = 1, PROTOCOL_BOTH = 2 };
    enum InterfaceMode { MODE_UNSPECIFIED = 0, MODE_LOCAL_ADDRESS = 1, MODE_EVERY_INTERFACE = 2 };

    // Receives each new responder with its answer; true stops the request.
    class SFunctor {
    public:
        virtual ~SFunctor();
        virtual bool operator()(const SSNMPResponder& responder, const SSNMPPDU& response) = 0;
    };

    // One per request and session; they share the request's stop flag and
    // responder set.
    class SDiscoveryCallback : public SSNMPCallback {
    public:
        SDiscoveryCallback(SFunctor* functor, uint32_t* stop, const std::vector<NetSDK::SNetInterface>* interfaces,
                           std::set<SSNMPResponder>* responders)
            : m_functor(functor), m_stop(stop), m_interfaces(interfaces), m_responders(responders)
        {
        }
        bool operator()(SSNMPRes::E status, SSNMPSession& session, long requestId, const SSNMPPDU& pdu) override;

    private:
        SFunctor* m_functor;
        uint32_t* m_stop;
        const std::vector<NetSDK::SNetInterface>* m_interfaces;
        std::set<SSNMPResponder>* m_responders;
    };

    SSNMPDiscovery();
    ~SSNMPDiscovery();

    // MISUSE while open.
    SSNMPRes::E setProtocol(int protocol);
    SSNMPRes::E setLocalPort(unsigned short port);
    SSNMPRes::E setRemotePort(unsigned short port);
    // The local address of interface mode 1.
    SSNMPRes::E setLocalAddress(const NetSDK::SIPAddress& address);

    SSNMPRes::E open(const SSNMPv1SessionSettings& settings, int interfaceMode);
    SSNMPRes::E open(const SSNMPv2cSessionSettings& settings, int interfaceMode);
    SSNMPRes::E sendAsync(const SSNMPPDU& request, SFunctor* functor);
    void registerSessions(SSNMPReactor& reactor);
    void close();

private:
    struct SRequest {
        uint32_t stop = 0;
        std::set<SSNMPResponder> responders;
        std::vector<SSharedPtr<SDiscoveryCallback>> callbacks;
    };

    template <class Settings> SSNMPRes::E openInternal(const Settings& settings, int interfaceMode);
    template <class Settings>
    SSNMPRes::E addSessions(const NetSDK::SIPAddress& destination, const Settings& settings,
                            NetSDK::SNet::Family family);
    template <class Settings>
    SSNMPRes::E addSession(const NetSDK::SIPAddress& destination, const Settings& settings,
                           const NetSDK::SIPAddress& local);
    void readInterfaces(NetSDK::SNet::Family family, bool append);

    int m_protocol;
    unsigned short m_localPort;
    unsigned short m_remotePort;
    NetSDK::SIPAddress m_localAddress;
    std::vector<NetSDK::SNetInterface> m_interfaces;
    std::list<SRequest> m_requests;
    std::vector<SSharedPtr<SSNMPSession>> m_sessions;
    bool m_open;
};

}  // namespace HalvernFramework::SNMPSDK2
