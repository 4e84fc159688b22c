// printer-sim's answer to the maker's UDP broadcast probe on port 6000: a
// 65-byte request whose first byte is 3 gets a 65-byte reply of type 4 with
// the printer's name, description, IPv4 address and gateway.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "sim/model/PrinterModel.h"

namespace tessel::sim {

// The reply's fields; texts longer than their field are cut.
struct ProbeIdentity {
    std::string name;         // up to 19 bytes
    std::string description;  // up to 25 bytes
    std::string ipAddress;    // dotted
    std::string gateway;      // dotted
};

// The 65-byte reply to a probe.
std::string MakeProbeReply(const ProbeIdentity& identity);

class ProbeService {
public:
    ProbeService() = default;
    ~ProbeService();
    ProbeService(const ProbeService&) = delete;
    ProbeService& operator=(const ProbeService&) = delete;

    // Listens on UDP port `port` of every address.
    bool Start(const ProbeIdentity& identity, int port, std::string* why);

private:
    void Serve();

    ProbeIdentity m_identity;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace tessel::sim
