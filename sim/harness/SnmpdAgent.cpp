/*
 * Runs snmpd as a child with a configuration of its own in a temporary folder. It treats the agent
 * as up once its network namespace has UDP port 161 bound for both IPv4 and IPv6, as read from
 * /proc. Stop ends the process and deletes the folder.
 */
#include "sim/harness/SnmpdAgent.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "sim/harness/TestNetwork.h"

namespace tessel::harness {

namespace {

const char* const kSnmpd = "/usr/sbin/snmpd";

bool PortBoundIn(const std::string& table, unsigned port)
{
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    char wanted[8];
    // The local address column ends in the port as four uppercase hex digits, so 161 is matched as
    // :00A1.
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool WaitForUdpPort(int pid, unsigned port, int timeoutMs)
{
    // /proc/<pid>/net shows the network namespace of that process, so this also works for a child
    // inside a test host.
    std::string base = "/proc/" + std::to_string(pid) + "/net/";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Both tables are checked, since the configuration listens on udp:161 and udp6:161. They
        // are polled every 20 ms until the deadline.
        if (PortBoundIn(base + "udp", port) && PortBoundIn(base + "udp6", port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool SnmpdAgent::Installed()
{
    return ::access(kSnmpd, X_OK) == 0;
}

SnmpdAgent::~SnmpdAgent()
{
    Stop();
}

void SnmpdAgent::Stop()
{
    m_process.Stop();
    if (!m_folder.empty()) {
        // The folder name is cleared after removal, so a second Stop, including the one from the
        // destructor, removes nothing.
        RunToEnd({"rm", "-rf", m_folder});
        m_folder.clear();
    }
}

bool SnmpdAgent::Start(const TestHost* host, const SnmpdOptions& options, std::string* why)
{
    std::string reason;
    if (!why)
        why = &reason;
    if (!Installed()) {
        *why = "snmpd is not installed";
        return false;
    }
    char folder[] = "/tmp/tessel-snmpd-XXXXXX";
    if (!::mkdtemp(folder)) {
        *why = "cannot make a temporary folder";
        return false;
    }
    // Recorded before anything else can fail, so Stop or the destructor removes the folder after
    // any later failure.
    m_folder = folder;
    std::string config = m_folder + "/snmpd.conf";
    {
        std::ofstream out(config);
        out << "agentAddress udp:161,udp6:161\n"
            << "rocommunity " << options.community << " default\n"
            << "rocommunity6 " << options.community << " default\n"
            << "sysName " << options.sysName << "\n"
            << "sysLocation " << options.sysLocation << "\n"
            << "sysDescr " << options.sysDescr << "\n"
            << "sysContact " << options.sysContact << "\n"
            << "sysServices 72\n";
        for (auto& line : options.extraConfig)
            out << line << "\n";
        if (!out) {
            *why = "cannot write " + config;
            return false;
        }
    }
    // -f keeps snmpd in the foreground, so the child's pid is snmpd's own, which WaitForUdpPort
    // reads. -C skips the default configuration files.
    std::vector<std::string> argv = {
        kSnmpd, "-f", "-C", "-c", config, "-Lf", m_folder + "/snmpd.log", "-p", m_folder + "/snmpd.pid"};
    // An empty MIBS loads no MIB modules. The other variables keep every lookup and persistent
    // file inside the temporary folder.
    std::vector<std::string> env = {"MIBS=", "MIBDIRS=" + m_folder, "SNMPCONFPATH=" + m_folder,
                                    "SNMP_PERSISTENT_DIR=" + m_folder + "/persist"};
    bool started = host ? host->Spawn(m_process, argv, env) : m_process.Start(argv, env);
    if (!started) {
        *why = "cannot start snmpd";
        return false;
    }
    if (!WaitForUdpPort(m_process.Pid(), 161, kChildWaitMs)) {
        std::ifstream log(m_folder + "/snmpd.log");
        std::stringstream text;
        text << log.rdbuf();
        *why = "snmpd did not start listening: " + text.str();
        Stop();
        return false;
    }
    return true;
}

}  // namespace tessel::harness
