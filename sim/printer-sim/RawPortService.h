// printer-sim's raw printing port (TCP 9100): each connection's bytes go to
// the printer's firmware update, which takes the PJL upgrade command from
// them; everything else (print data) is dropped. While the printer is
// silent a connection is closed as soon as it is accepted.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/model/PrinterUpdate.h"

namespace tessel::sim {

class RawPortService {
public:
    RawPortService() = default;
    ~RawPortService();
    RawPortService(const RawPortService&) = delete;
    RawPortService& operator=(const RawPortService&) = delete;

    // Listens on port (every address when anyAddress, else loopback).
    bool Start(std::shared_ptr<PrinterUpdate> update, uint16_t port, bool anyAddress, std::string* why);
    void Stop();
    // Waits (at most timeoutMs) until every connection made so far has been
    // read to its end: what a host sent here before it turned to the web
    // pages has then been taken.
    void Settle(int timeoutMs);

private:
    void Accept();
    void Serve(int fd);

    std::shared_ptr<PrinterUpdate> m_update;
    int m_listen = -1;
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::thread> m_connections;
    std::vector<int> m_open;
    std::atomic<bool> m_stopping{false};
};

}  // namespace tessel::sim
