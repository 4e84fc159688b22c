// Debian's snmpd as the printer's SNMP agent for a test: on 127.0.0.1 and
// ::1 port 161 inside the test's own network namespace (support/OwnNetwork.h),
// reading only the configuration written here.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class Snmpd {
public:
    Snmpd() = default;
    ~Snmpd();
    Snmpd(const Snmpd&) = delete;
    Snmpd& operator=(const Snmpd&) = delete;

    // config: more lines of snmpd.conf (values of the maker's objects, as
    // "override OID octet_str 0x0602..."). True once the agent answers.
    bool Start(const std::string& community, const std::vector<std::string>& config, std::string* why);
    void Stop();

private:
    pid_t pid_ = -1;
    std::string folder_;
};
