// Sending one PDU on a session and collecting the answers: asynchronously
// (each answer to the session's functor, until a silence as long as the
// timeout) or synchronously (one answer into a map).
#pragma once

#include <map>
#include <vector>

#include "hfdll/HFDLLExport.h"
#include "hfdll/SNMPSDK/SSNMPOidValue.h"
#include "hfdll/SNMPSDK/SSNMPPDU.h"
#include "hfdll/SNMPSDK/SSNMPSession.h"
#include "hfdll/THFString.h"
#include "win/types.h"

namespace HalvernFramework::SNMPSDK {

class HFDLL_API SSNMPRequest {
public:
    class CreateFailedException {};
    enum Type {
        REQUEST_BROADCAST = 0,  // asynchronous, broadcast always enabled
        REQUEST_ASYNC = 1,      // asynchronous, broadcast only to 255.255.255.255
        REQUEST_SYNC = 2,       // synchronous; the session has no call-back
    };

    SSNMPRequest(SSNMPSession& session, Type type);

    // timeout (ms) bounds the silence between new answers (a sender heard
    // again, an answer with an error or junk is silence). The whole exchange
    // ends after the session's time-out times its tries (retries + 1), or
    // after timeout when that is longer, whatever the peers send.
    bool executeAsync(SSNMPPDU& pdu, unsigned long timeout);
    bool executeSync(SSNMPPDU& pdu, std::map<Inner::THFString<wchar_t>, SSNMPOidValue>& values);

    // Whether executeSync received a valid answer (error status 0).
    bool isAnswered() const { return m_answered; }

private:
    bool prepareToBroadcast();
    static bool isBroadcastIpAddress(const Inner::THFString<wchar_t>& address);
    void collectSockets();
    ULONGLONG exchangeBound();

    SSNMPSession& m_session;
    std::vector<int> m_sockets;  // the session's sockets, as net-snmp reports them
    int m_block;
    Type m_type;
    bool m_answered;
};

}  // namespace HalvernFramework::SNMPSDK
