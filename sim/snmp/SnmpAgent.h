// The printer's SNMP agent: the net-snmp agent library embedded, serving one
// printer's SNMP face over SNMPv1 and v2c with the face's community and over
// SNMPv3 to the face's users (user-based security model). The
// agent runs on a thread of its own; net-snmp's agent state is process-wide,
// so a process runs one agent at a time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "sim/model/PrinterSnmpFace.h"

namespace tessel::sim {

class SnmpAgent {
public:
    explicit SnmpAgent(std::shared_ptr<PrinterSnmpFace> face);
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent&) = delete;
    SnmpAgent& operator=(const SnmpAgent&) = delete;

    // Opens the face's listening transports; false with the reason.
    // persistentDir: where net-snmp may keep state (nothing is loaded or saved).
    bool Start(const std::string& persistentDir, std::string* why);
    void Stop();

    const PrinterSnmpFace& Face() const { return *m_face; }

    // Told each requested object on the agent's thread as the request comes,
    // before any reply delay: "get OID" or "getnext OID". Set before Start.
    void OnRequest(std::function<void(const std::string&)> observer) { m_observer = std::move(observer); }

private:
    void Run(const std::string& persistentDir);

    std::shared_ptr<PrinterSnmpFace> m_face;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_state{0};  // 0 starting, 1 serving, -1 failed
    std::string m_failure;
    std::function<void(const std::string&)> m_observer;
};

}  // namespace tessel::sim
