// Debian's snmpd as an independent SNMP agent for tests, run inside a test
// host or the test's own namespace, listening on UDP 161 for IPv4 and IPv6.
// It reads only the configuration written here (MIBS empty, a temporary
// SNMP_PERSISTENT_DIR), never the machine's or the user's.
#pragma once

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"

namespace tessel::harness {

class TestHost;

struct SnmpdOptions {
    std::string community = "public";
    std::string sysName = "snmpd-host";
    std::string sysLocation = "test rack";
    std::string sysDescr = "Linux test agent";
    std::string sysContact = "tests";
    // More lines of snmpd.conf.
    std::vector<std::string> extraConfig;
};

class SnmpdAgent {
public:
    SnmpdAgent() = default;
    ~SnmpdAgent();
    SnmpdAgent(const SnmpdAgent&) = delete;
    SnmpdAgent& operator=(const SnmpdAgent&) = delete;

    // Starts snmpd in host (null: the test's namespace) and waits until it
    // listens. False with the reason; "snmpd is not installed" when absent.
    bool Start(const TestHost* host, const SnmpdOptions& options, std::string* why);
    void Stop();
    bool Running() { return m_process.Running(); }

    static bool Installed();

private:
    ChildProcess m_process;
    std::string m_folder;
};

// Waits until a UDP socket of process pid's namespace is bound to port.
bool WaitForUdpPort(int pid, unsigned port, int timeoutMs);

}  // namespace tessel::harness
