#pragma once

#include <cstdint>
#include <set>

#include "scout/framework/Cmn/Common/SNoncopyable.h"

struct WinsockFdSet;

namespace HalvernFramework::SNMPSDK2 {

class SSNMPSession;

namespace Inner {

// The select loop over net-snmp single sessions, in two halves so that a
// synchronous request can drive its own session with it.
class SSNMPReactorImpl : private SNoncopyable {
public:
    static const unsigned kMaxSessions = 64;

    // Under the library lock: the sockets of every session into the set and
    // the earliest time-out of their requests into the wait limit (lowered,
    // never raised). False when no session has a request waiting.
    bool prepare(WinsockFdSet& readSet, uint32_t& waitLimitMs);
    // Waits on the sockets at most waitLimitMs; the number of ready sockets
    // (0 after the time-out) or -1 when the wait failed.
    static int wait(WinsockFdSet& readSet, uint32_t waitLimitMs);
    // Under the library lock: lets net-snmp read the ready sockets, or, with
    // none ready, retransmit and expire what timed out. The sessions' call-backs
    // run inside.
    void process(const WinsockFdSet* ready);

    bool run(uint32_t budgetMs);

    std::set<void*> handles;
};

}  // namespace Inner

// Drives the asynchronous requests of up to 64 open sessions on the caller's
// thread. The sessions stay owned by the caller and must stay open while
// registered.
class SSNMPReactor : private SNoncopyable {
public:
    SSNMPReactor();
    ~SSNMPReactor();

    // False when the session is not open or 64 sessions are registered.
    bool addSession(const SSNMPSession& session);
    bool removeSession(const SSNMPSession& session);
    unsigned getSessionCount() const;
    // Serves the sessions for at most the budget: false at once when no
    // request is waiting, true when the budget is spent.
    bool run(unsigned long milliseconds);

private:
    Inner::SSNMPReactorImpl* m_impl;
};

}  // namespace HalvernFramework::SNMPSDK2
