// A web server of a test's own that misbehaves as no printer should: it
// answers one kind of request with a head that never ends (a status line,
// then one short header line every 100 ms, for as long as the client stays),
// and every other request at once with a short page. It listens on a port of
// every address, inside a test host or in the test's own namespace.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessel::harness {

class TestHost;

class TricklingWebServer {
public:
    // Which requests get the endless head: GETs, or POSTs once their body
    // (as long as its Content-Length says) has arrived.
    enum class Trickle { Get, Post };

    explicit TricklingWebServer(Trickle trickle) : m_trickle(trickle) {}
    // Stops: every connection is closed and every thread joined.
    ~TricklingWebServer();
    TricklingWebServer(const TricklingWebServer&) = delete;
    TricklingWebServer& operator=(const TricklingWebServer&) = delete;

    // Listens on the port in the host's namespace (null: this process's);
    // false with the reason when it cannot.
    bool Start(const TestHost* host, uint16_t port, std::string* why = nullptr);
    // Requests that were answered with the endless head so far.
    int Trickled() const { return m_trickled.load(); }

private:
    void Accept();
    void Serve(int connection);

    const Trickle m_trickle;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_trickled{0};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::thread> m_connections;
};

}  // namespace tessel::harness
