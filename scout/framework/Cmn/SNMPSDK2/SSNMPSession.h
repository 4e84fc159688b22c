#pragma once

#include <list>

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/NetSDK/SEndpoint.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPPDU.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRes.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"

struct snmp_session;
struct snmp_pdu;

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
    // session (SSNMPReactor). An SNMPv3 session that does not know its
    // agent's engine id asks for it first, as a request of its own that the
    // reactor serves like any other; the requests sent meanwhile wait for it
    // and go out, in order, once it is known, or end as it ended (a silent
    // agent costs the time-out and retries once, the engine id's request).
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

    // Turns the user's passphrases into the master keys that opening a
    // session would derive from them (a megabyte hashed for each), so that the
    // many sessions of a search derive them once. False, with the settings
    // untouched, when they cannot be; opening reports why.
    static bool DeriveMasterKeys(SSNMPv3USMSessionSettings& settings);

    // net-snmp's call-back for every asynchronous request.
    static int SessionCallback(int operation, snmp_session* session, int requestId, struct snmp_pdu* pdu,
                               void* userData);

private:
    typedef int (*LibraryCallback)(int operation, snmp_session* session, int requestId, snmp_pdu* pdu, void* userData);
    // A request that waits for the engine id, with net-snmp's call-back.
    struct SWaitingRequest {
        snmp_pdu* pdu;
        LibraryCallback callback;
        void* data;
    };

    // Under the library lock: sends a clone of the request, or queues it
    // behind the engine id's discovery.
    SSNMPRes::E send(const SSNMPPDU& request, LibraryCallback callback, void* data, const wchar_t* operation);
    // Under the library lock, from the discovery's call-back: sends the
    // waiting requests, or ends them with the error (a net-snmp code).
    void releaseWaiting(int error);
    static int DiscoveryCallback(int operation, snmp_session* session, int requestId, snmp_pdu* pdu, void* userData);

    // Takes the library session when the open succeeded; returns opened.
    SSNMPRes::E keep(SSNMPRes::E opened, void* handle, const NetSDK::SEndpoint& remote, bool broadcast);
    template <class Settings>
    SSNMPRes::E openCommunity(const Settings& settings, long version, const NetSDK::SEndpoint& remote,
                              const NetSDK::SEndpoint& local, bool broadcast);

    void* m_handle;
    NetSDK::SEndpoint m_remote;
    bool m_broadcast;
    // The engine id's request is out; guarded by the library lock, as is the queue.
    bool m_discovering;
    std::list<SWaitingRequest> m_waiting;
};

}  // namespace HalvernFramework::SNMPSDK2
