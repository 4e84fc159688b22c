// A network of the test's own: the test process moves into a network
// namespace of its own (as "unshare -rn" would), with loopback up, and can add
// test hosts, each a namespace of its own joined to the test's bridge by a veth
// pair. Traffic, broadcasts and multicasts of the test stay inside.
//
// Addresses: the test's side is 10.77.0.1/24, fd77::1/64 and fe80::1 on
// "br0" (the default route of both families, so that 255.255.255.255 and
// ff02::1 reach every host); host n (1, 2, ...) is 10.77.0.(n+1)/24,
// fd77::(n+1)/64 and fe80::(n+1) on its "eth0".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"

namespace tessel::harness {

class TestHost {
public:
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;
    ~TestHost();

    unsigned Number() const { return m_number; }
    const std::string& IPv4() const { return m_ipv4; }
    const std::string& IPv6() const { return m_ipv6; }
    const std::string& LinkLocal() const { return m_linkLocal; }
    // The host's network namespace, for setns or ChildProcess::Start.
    int NamespaceFd() const { return m_nsFd; }

    // Starts a program inside the host.
    bool Spawn(ChildProcess& child, const std::vector<std::string>& argv,
               const std::vector<std::string>& env = {}) const;
    // Runs a program inside the host to its end; its exit code.
    int Run(const std::vector<std::string>& argv, std::string* output = nullptr) const;

private:
    friend class TestNetwork;
    TestHost() = default;

    unsigned m_number = 0;
    std::string m_ipv4;
    std::string m_ipv6;
    std::string m_linkLocal;
    int m_nsFd = -1;
    ChildProcess m_holder;  // keeps the namespace alive
};

class TestNetwork {
public:
    // Moves this process into a network namespace of its own with loopback up,
    // once per process (later calls answer as the first). False, with the
    // reason, when namespaces are unavailable here. Call it before the test
    // starts threads: the threads that exist stay in the old namespace.
    static bool EnterOwnNamespace(std::string* why = nullptr);
    static bool InOwnNamespace();
    // An X display name (":n") that no server serves to this process: no
    // socket file of that number, and no abstract socket of it in this
    // network namespace. A program told DISPLAY=<it> cannot open it.
    static std::string UnservedDisplay();

    TestNetwork() = default;
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    // Creates the bridge on first use, then a host joined to it. Null, with
    // the reason, on failure (also when the namespace was not entered).
    TestHost* AddHost(std::string* why = nullptr);
    const std::vector<std::unique_ptr<TestHost>>& Hosts() const { return m_hosts; }

    static const char* LocalIPv4() { return "10.77.0.1"; }
    static const char* LocalIPv6() { return "fd77::1"; }
    static const char* LocalLinkLocal() { return "fe80::1"; }

private:
    bool SetUpBridge(std::string* why);

    bool m_bridgeUp = false;
    std::vector<std::unique_ptr<TestHost>> m_hosts;
};

// Runs a command in this process's namespace (through ChildProcess); false
// with the command and its output in why when it fails.
bool RunCommand(const std::vector<std::string>& argv, int netnsFd, std::string* why);

// Runs body in a child process with a network namespace of its own (loopback
// up and the default route over it, so that broadcasts stay inside) and
// returns its result; kNoOwnNetwork when the namespace could not be made.
// For a piece of a test, where the test process itself keeps its network.
constexpr int kNoOwnNetwork = 77;
int RunInOwnNetwork(int (*body)());

}  // namespace tessel::harness
