/*
 * Runs a private snmpd for tests. Start writes a config into a fresh temporary folder that listens
 * only on the loopback addresses at port 161 for the given community, forks and execs the daemon
 * in the foreground with its output in a log file there, and then polls until it answers a GET of
 * its name. Stop terminates and reaps the child and deletes the folder, and the destructor calls
 * Stop.
 */
#include "support/Snmpd.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "VorSNMP.h"

Snmpd::~Snmpd()
{
    Stop();
}

bool Snmpd::Start(const std::string& community, const std::vector<std::string>& config, std::string* why)
{
    if (access("/usr/sbin/snmpd", X_OK) != 0) {
        *why = "snmpd is not installed";
        return false;
    }
    char pattern[] = "/tmp/engine-snmpd-XXXXXX";
    if (!mkdtemp(pattern)) {
        *why = "no temporary folder";
        return false;
    }
    folder_ = pattern;
    const std::string conf = folder_ + "/snmpd.conf";
    {
        std::ofstream out(conf);
        out << "agentAddress udp:127.0.0.1:161,udp6:[::1]:161\n"
            << "rocommunity " << community << " 127.0.0.1\n"
            << "rocommunity6 " << community << " ::1\n"
            << "sysName engine-test-agent\n";
        for (const std::string& line : config)
            out << line << "\n";
    }
    std::string persist = "SNMP_PERSISTENT_DIR=" + folder_ + "/state";
    const std::string log = folder_ + "/snmpd.log";
    pid_ = fork();
    if (pid_ == 0) {
        // In the child, stdout and stderr both go to the log, and the daemon gets a minimal
        // environment with an empty MIBS and its persistent state inside the folder.
        FILE* out = freopen(log.c_str(), "w", stdout);
        if (out)
            dup2(fileno(out), STDERR_FILENO);
        char* env[] = {const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), const_cast<char*>("MIBS="),
                       persist.data(), nullptr};
        execle("/usr/sbin/snmpd", "snmpd", "-f", "-Lo", "-C", "-c", conf.c_str(), static_cast<char*>(nullptr), env);
        // _exit reports a failed exec as 127 without running the parent's exit handlers in the
        // child.
        _exit(127);
    }
    // Ready when it answers a GET of its name.
    SNMPStartup();
    bool answering = false;
    // Up to 100 tries, each waiting one second with no retries and then sleeping 50 ms, bound the
    // wait before giving up.
    for (int i = 0; i < 100 && !answering; ++i) {
        SNMPManager manager;
        Target target;
        target.setAgentAddress("127.0.0.1");
        target.setReadCommunity(community.c_str());
        target.setTimeout(1);
        target.setRetryCount(0);
        ReqRespPDU pdu;
        VarBind binding;
        binding.setOID(OID("1.3.6.1.2.1.1.5.0"));
        pdu.setVarBindList(&binding, 1);
        answering = manager.get(pdu, target) == 0;
        if (!answering)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    SNMPCleanup();
    if (!answering)
        *why = "snmpd did not answer; see " + log;
    return answering;
}

void Snmpd::Stop()
{
    // Checking pid_ and resetting it to -1 after reaping lets Stop run twice, as it does when
    // called before the destructor.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing, including when Stop runs
        // from the destructor.
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}
