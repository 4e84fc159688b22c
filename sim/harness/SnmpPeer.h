// A UDP peer that answers SNMPv1 and v2c requests the way a test wants: with
// the request turned into its answer (its values left null), again and
// again, from further addresses, with an error status, damaged, or with
// junk. For clients that face broken or hostile agents. It runs on a thread
// of its own until it is destroyed; create it where its addresses are (in
// the test's own network, or on loopback).
#pragma once

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tessel::harness {

class SnmpPeer {
public:
    enum class Kind {
        Answer,       // the request with the answer's PDU type
        ErrorAnswer,  // that answer with error status 5 (genErr)
        Damaged,      // that answer with a few bytes changed, cut short or of another PDU type
        Junk,         // random bytes
        NoBindings,   // that answer without any variable binding
    };
    // What the peer sends after each request: `times` datagrams of a kind
    // from address `from` (with the peer's port), the first afterMs after
    // the request, then one every everyMs. A new request starts the plan
    // over.
    struct Send {
        std::string from;
        Kind kind;
        int afterMs = 0;
        int everyMs = 0;
        int times = 1;
    };

    // Listens on address:port (port 0: a free one).
    SnmpPeer(const std::string& address, uint16_t port, std::vector<Send> plan, unsigned seed = 1);
    ~SnmpPeer();
    SnmpPeer(const SnmpPeer&) = delete;
    SnmpPeer& operator=(const SnmpPeer&) = delete;

    bool Started() const { return m_thread.joinable(); }
    uint16_t Port() const { return m_port; }
    int Requests() const { return m_requests; }

private:
    void Run();

    std::vector<Send> m_plan;
    std::vector<int> m_sockets;  // one per source address; the first listens
    std::vector<std::string> m_sources;
    uint16_t m_port = 0;
    unsigned m_seed;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// The datagram of an SNMPv1 GET request for one OID ("1.3.6.1.2.1.1.5.0")
// with a community and a request id, as a manager sends it.
std::string SnmpGetRequest(const std::string& community, const std::string& oid, uint32_t requestId);

// A v1/v2c message damaged at random: a few bytes changed, cut short, or
// another type for its PDU or for its last value.
std::string DamagedSnmpMessage(std::string message, std::mt19937& random);

}  // namespace tessel::harness
