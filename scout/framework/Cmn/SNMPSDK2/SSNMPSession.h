#pragma once

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/NetSDK/SEndpoint.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPPDU.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRes.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"

struct snmp_session;

namespace HalvernFramework::SNMPSDK2 {

class SSNMPSession;
class SSNMPConfigStorage;

// Receives the answer, report or time-out of one asynchronous request, on the
// thread that runs the reactor. Returning true finishes the request; false
// keeps it open for further answers until its time-out.
class SSNMPCallback {
public:
    virtual ~SSNMPCallback();
    virtual bool operator()(SSNMPRes::E status, SSNMPSession& session, long requestId, const SSNMPPDU& pdu) = 0;
};

// One SNMP conversation with an agent, or with a broadcast or multicast
// destination, over one net-snmp single session.
class SSNMPSession : private SNoncopyable {
public:
    SSNMPSession();
    ~SSNMPSession();

    // The local endpoint's port 0 means any; a remote port 0 means 161.
    SSNMPRes::E open(const SSNMPv1SessionSettings& settings, const NetSDK::SEndpoint& remote,
                     const NetSDK::SEndpoint& local, bool broadcast);
    SSNMPRes::E open(const SSNMPv2cSessionSettings& settings, const NetSDK::SEndpoint& remote,
                     const NetSDK::SEndpoint& local, bool broadcast);
    SSNMPRes::E open(const SSNMPv3USMSessionSettings& settings, const NetSDK::SEndpoint& remote,
                     const NetSDK::SEndpoint& local, bool broadcast);
    SSNMPRes::E open(const SSNMPv1SessionSettings& settings, const NetSDK::SEndpoint& remote,
                     const NetSDK::SIPAddress& local, bool broadcast);
    SSNMPRes::E open(const SSNMPv2cSessionSettings& settings, const NetSDK::SEndpoint& remote,
                     const NetSDK::SIPAddress& local, bool broadcast);
    SSNMPRes::E open(const SSNMPv3USMSessionSettings& settings, const NetSDK::SEndpoint& remote,
                     const NetSDK::SIPAddress& local, bool broadcast);

    bool isOpen() const { return m_handle != nullptr; }

    // Waits for the answer with the session's time-out and retries. An
    // answer that carries an SNMP error status is a SUCCESS.
    SSNMPRes::E sendSync(const SSNMPPDU& request, SSNMPPDU& response);
    // The answer goes to the callback from inside a reactor that runs this
    // session (SSNMPReactor).
    SSNMPRes::E sendAsync(const SSNMPPDU& request, SSNMPCallback* callback);

    NetSDK::SEndpoint getLocalEndpoint() const;
    const NetSDK::SEndpoint& getRemoteEndpoint() const { return m_remote; }

    // net-snmp's single-session handle; null while closed.
    void* getLibraryHandle() const { return m_handle; }

    // Opens a closed session to the device (port 161) with the stored
    // settings; with none stored, SNMPv1 "public", which is stored when
    // saveDefault is set.
    static SSNMPRes::E Create(SSNMPSession& session, const NetSDK::SIPAddress& device,
                              const SSharedPtr<SSNMPConfigStorage>& storage, uint32_t timeout, uint32_t retries,
                              bool saveDefault);

    // net-snmp's call-back for every asynchronous request.
    static int SessionCallback(int operation, snmp_session* session, int requestId, struct snmp_pdu* pdu,
                               void* userData);

private:
    // Takes the library session when the open succeeded; returns opened.
    SSNMPRes::E keep(SSNMPRes::E opened, void* handle, const NetSDK::SEndpoint& remote, bool broadcast);
    template <class Settings>
    SSNMPRes::E openCommunity(const Settings& settings, long version, const NetSDK::SEndpoint& remote,
                              const NetSDK::SEndpoint& local, bool broadcast);

    void* m_handle;
    NetSDK::SEndpoint m_remote;
    bool m_broadcast;
};

}  // namespace HalvernFramework::SNMPSDK2
