// The agent a request goes to and how: address, read community, time-out
// and retries. The SNMP version follows the agent's address: v1 for IPv4,
// v2c for IPv6.
#pragma once

#include <string>

#include "NetworkAddress.h"

class VORSNMP_API Target {
public:
    Target();  // no address; community "public", time-out 1 s, 1 retry
    explicit Target(const NetworkAddress& address);

    // A NetworkAddress text, or a host name with an optional ":port"
    // (resolved at each request).
    void setAgentAddress(const char* address);
    void setReadCommunity(const char* community);
    // Seconds to wait for each try; below 1 means 1.
    void setTimeout(int seconds);
    // Tries after the first; below 0 means 0.
    void setRetryCount(int count);

    const std::string& getAgentAddress() const;
    const std::string& getReadCommunity() const;
    int getTimeout() const;
    int getRetryCount() const;

private:
    std::string address_;
    std::string community_ = "public";
    int timeout_ = 1;
    int retries_ = 1;
};
