// A printer's side of the maker's broadcast probe for the tests: it answers
// each request with datagrams of the sizes it is given.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/discovery/CSetipSocket.h"

// Answers each probe request with what the given sizes say: a datagram of
// that many bytes (a 65-byte one is a printer's reply, naming replyAddress
// as the printer's when that is given), to the request's source when it is
// `only` (or to every source when `only` is empty), with `pause` between two
// datagrams.
class ProbeResponder {
public:
    // Listens on UDP port 6000 of every address of the caller's network.
    ProbeResponder(std::vector<size_t> sizes, std::string only,
                   std::chrono::milliseconds pause = std::chrono::milliseconds(0), std::string replyAddress = "");
    ~ProbeResponder();
    ProbeResponder(const ProbeResponder&) = delete;
    ProbeResponder& operator=(const ProbeResponder&) = delete;

    bool Bound() const { return bound_; }
    int Requests() const { return requests_; }
    // Whether it has sent every datagram of an answer: a wait that ends
    // before this did not wait for the stream's end.
    bool StreamEnded() const { return streamEnded_; }

private:
    void Serve();

    std::vector<size_t> sizes_;
    std::string only_;
    std::chrono::milliseconds pause_;
    std::string replyAddress_;
    int socket_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<bool> streamEnded_{false};
    std::thread thread_;
};

// The child mode "probe-responder": in a test host, a printer that answers
// with a short, an oversized and a whole reply; it says "ready" and runs
// until the test stops it.
extern const char kProbeResponderMode[];
// The child mode "probe-streamer": in a test host, a device that answers a
// probe with a one-byte datagram every 2 ms for a minute; it says "ready"
// and runs until the test stops it.
extern const char kProbeStreamerMode[];
