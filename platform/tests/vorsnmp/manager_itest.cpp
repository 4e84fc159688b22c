// Requests to Debian's snmpd, started by the test on 127.0.0.1 and ::1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "VorSNMP.h"

namespace {

// These names match the lines StartAgent writes into snmpd.conf: kSysName answers "tessel-agent"
// and kSysServices answers 72. kMissing has no object on the agent, and MissingObjects uses it.
const char* const kSysName = "1.3.6.1.2.1.1.5.0";
const char* const kSysLocation = "1.3.6.1.2.1.1.6.0";
const char* const kSysServices = "1.3.6.1.2.1.1.7.0";
const char* const kSysUpTime = "1.3.6.1.2.1.1.3.0";
const char* const kMissing = "1.3.6.1.2.1.1.99.0";
// This value is written into snmpd.conf as sysLocation and compared byte for byte with what comes
// back, so its non-ASCII bytes must pass through unchanged.
const char* const kLocation = "Lab Z\xC3\xBCrich";  // UTF-8 bytes

// A UDP port free on both loopback addresses; 0 when none was found.
uint16_t FreePort()
{
    // The IPv4 socket binds port 0 so the kernel picks a free port, and the same port is then
    // tried on ::1. Because both sockets are closed before returning, the port is only known to be
    // free at that moment, which is why SetUpTestSuite tries again with a new port.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int v4 = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // If bind fails, the && skips getsockname and ok stays false.
        bool ok = bind(v4, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  getsockname(v4, reinterpret_cast<sockaddr*>(&a), &size) == 0;
        int v6 = socket(AF_INET6, SOCK_DGRAM, 0);
        sockaddr_in6 b{};
        b.sin6_family = AF_INET6;
        b.sin6_addr = in6addr_loopback;
        // getsockname already filled sin_port in network byte order, so it is copied without
        // conversion.
        b.sin6_port = a.sin_port;
        ok = ok && bind(v6, reinterpret_cast<sockaddr*>(&b), sizeof b) == 0;
        close(v4);
        close(v6);
        if (ok)
            return ntohs(a.sin_port);
    }
    // This is reached only after 20 tries with no port free on both addresses.
    return 0;
}

std::string Location(uint16_t port)
{
    // The "udp:host:port" form sends to the agent over IPv4.
    return "udp:127.0.0.1:" + std::to_string(port);
}

// One GET; the PDU keeps the answer.
int Get(ReqRespPDU& pdu, const std::string& address, const std::vector<const char*>& oids,
        const char* community = "secret", int timeout = 1, int retries = 0)
{
    // A new manager and target are built for every call. The default community "secret" is the one
    // snmpd.conf allows from loopback, and the time-out counts seconds.
    SNMPManager manager;
    Target target;
    target.setAgentAddress(address.c_str());
    target.setReadCommunity(community);
    target.setTimeout(timeout);
    target.setRetryCount(retries);
    // There is one binding per OID in the same order, so the answer at index i belongs to oids[i].
    std::vector<VarBind> bindings(oids.size());
    for (size_t i = 0; i < oids.size(); ++i) {
        OID oid(oids[i]);
        bindings[i].setOID(oid);
    }
    pdu.setVarBindList(bindings.data(), static_cast<int>(bindings.size()));
    return manager.get(pdu, target);
}

// snmpd for the whole test program, with its own configuration and state.
class Agent : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/tessel-vorsnmp-XXXXXX";
        // mkdtemp replaces the XXXXXX inside pattern, so pattern then holds the path of the folder
        // it created.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // What net-snmp must not read: a client configuration that would break
        // every request (a source address this host does not have), and MIBS.
        std::filesystem::create_directories(dir_ + "/conf");
        std::ofstream(dir_ + "/conf/snmp.conf") << "clientaddr 192.0.2.77\n";
        setenv("SNMPCONFPATH", (dir_ + "/conf").c_str(), 1);
        // TearDown checks after each test that this value is still "+ALL".
        setenv("MIBS", "+ALL", 1);
        // Where the library's private folder goes.
        std::filesystem::create_directories(dir_ + "/tmp");
        // TearDown expects exactly one folder to appear here, with nothing but folders inside it.
        setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);

        // Up to three ports are tried, and the loop stops as soon as an agent answers.
        for (int attempt = 0; attempt < 3 && !answering_; ++attempt) {
            port_ = FreePort();
            // An ASSERT in a void function returns from it. answering_ then stays false, and every
            // test's SetUp fails.
            ASSERT_NE(port_, 0);
            StartAgent();
            // The library has to be started before Get, or the request is refused without being
            // sent.
            SNMPStartup();
            // There are at most 50 tries, with a 100 ms pause after each unanswered one, while
            // snmpd starts up.
            for (int i = 0; i < 50 && !answering_; ++i) {
                ReqRespPDU pdu;
                answering_ = Get(pdu, Location(port_), {kSysName}) == 0;
                if (!answering_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // This is paired with the SNMPStartup above, so the use count is back to zero before
            // any test runs.
            SNMPCleanup();
            if (!answering_)
                StopAgent();
        }
        ASSERT_TRUE(answering_) << "snmpd did not answer; see " << dir_ << "/snmpd.log";
    }
    static void TearDownTestSuite()
    {
        // StopAgent comes before remove_all, so the agent is no longer writing its log or state
        // into the folder being deleted.
        StopAgent();
        std::filesystem::remove_all(dir_);
    }
    // If the suite's setup never got an answer, every test fails here at once.
    void SetUp() override { ASSERT_TRUE(answering_); }
    void TearDown() override
    {
        // Each test must call SNMPCleanup as many times as SNMPStartup.
        EXPECT_EQ(SNMPStartup::getUseCount(), 0);
        // net-snmp's private folder: the one folder under TMPDIR, and nothing written into it.
        size_t folders = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/tmp")) {
            ++folders;
            for (const auto& inside : std::filesystem::recursive_directory_iterator(entry.path()))
                EXPECT_TRUE(inside.is_directory()) << inside.path();
        }
        EXPECT_EQ(folders, 1u);
        EXPECT_STREQ(getenv("MIBS"), "+ALL") << "the environment is left as it was";
    }

    // Both transports listen on the same port, and the communities are accepted only from the
    // loopback addresses. The configuration is rewritten for each port that is tried.
    static void StartAgent()
    {
        std::string conf = dir_ + "/snmpd.conf";
        std::string p = std::to_string(port_);
        std::ofstream(conf) << "agentAddress udp:127.0.0.1:" << p << ",udp6:[::1]:" << p << "\n"
                            << "rocommunity secret 127.0.0.1\n"
                            << "rocommunity6 secret ::1\n"
                            << "sysLocation " << kLocation << "\n"
                            << "sysContact ops@example.test\n"
                            << "sysName tessel-agent\n"
                            << "sysServices 72\n";
        std::string persist = "SNMP_PERSISTENT_DIR=" + dir_ + "/agent-state";
        std::string log = dir_ + "/snmpd.log";
        // The parent returns at once; SetUpTestSuite finds out the agent is ready by polling. If
        // fork fails, pid_ is -1 and StopAgent does nothing.
        pid_ = fork();
        if (pid_ == 0) {
            // stdout goes to the log, and stderr is pointed at the same file, so snmpd's -Lo
            // output and any other errors all end up in snmpd.log.
            FILE* out = freopen(log.c_str(), "w", stdout);
            if (out)
                dup2(fileno(out), STDERR_FILENO);
            // The agent gets its own environment: an empty MIBS instead of the "+ALL" set for the
            // library, and a persistent folder inside dir_.
            char* env[] = {const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), const_cast<char*>("MIBS="),
                           persist.data(), nullptr};
            // -f keeps snmpd in the foreground, so pid_ is the agent itself. -C skips the default
            // configuration files, so only the -c file is read.
            execle("/usr/sbin/snmpd", "snmpd", "-f", "-Lo", "-C", "-c", conf.c_str(), static_cast<char*>(nullptr), env);
            // This runs only if exec failed. _exit leaves without running the copied test
            // program's exit handlers, and the parent then sees no answer.
            _exit(127);
        }
    }
    static void StopAgent()
    {
        if (pid_ > 0) {
            // SIGTERM stops the agent, and waitpid reaps it so no zombie is left. Resetting pid_
            // makes a second call harmless.
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    // These are static because a single agent and its folder serve the whole suite.
    static std::string dir_;
    static uint16_t port_;
    static pid_t pid_;
    static bool answering_;
};

std::string Agent::dir_;
uint16_t Agent::port_ = 0;
pid_t Agent::pid_ = -1;
bool Agent::answering_ = false;

}  // namespace

TEST_F(Agent, ValuesOverIPv4)
{
    SNMPStartup();
    ReqRespPDU pdu;
    ASSERT_EQ(Get(pdu, Location(port_), {kSysName, kSysLocation, kSysServices, kSysUpTime}), 0);
    ASSERT_EQ(pdu.getVarBindCount(), 4);

    SNMPDataType& name = pdu.getVarBind(0).getValue();
    ASSERT_EQ(name.getDataType(), SNMP_SYNTAX_OCTET_STRING);
    OctetString text;
    // The value is read through its base type. An octet string is taken as it is.
    text = name;
    EXPECT_EQ(text.toString(), "tessel-agent");

    text = pdu.getVarBind(1).getValue();
    EXPECT_EQ(text.toString(), kLocation);
    // This is the same bytes as kLocation, written as two upper-case hex digits each.
    EXPECT_EQ(text.toHexString(), "4C6162205AC3BC72696368");

    ASSERT_EQ(pdu.getVarBind(2).getValue().getDataType(), SNMP_SYNTAX_INTEGER);
    Integer services;
    services = pdu.getVarBind(2).getValue();
    EXPECT_EQ(services.getValue(), 72);

    // The uptime's text is its tick count.
    const SNMPDataType& uptime = pdu.getVarBind(3).getValue();
    EXPECT_EQ(uptime.getDataType(), SNMP_SYNTAX_TIMETICKS);
    EXPECT_FALSE(uptime.toString().empty());
    // The tick count is only checked to be all digits, because the agent's uptime keeps changing.
    EXPECT_EQ(uptime.toString().find_first_not_of("0123456789"), std::string::npos) << uptime.toString();

    // The target may also come from an address object.
    SNMPManager manager;
    // No timeout or retry count is set here, so the target's own settings are used.
    Target target(IPAddress(("127.0.0.1:" + std::to_string(port_)).c_str()));
    target.setReadCommunity("secret");
    EXPECT_EQ(manager.get(pdu, target), 0);
    SNMPCleanup();
}

TEST_F(Agent, ValuesOverIPv6)
{
    SNMPStartup();
    ReqRespPDU pdu;
    // Both names and values must arrive the same way over IPv6 as over IPv4.
    ASSERT_EQ(Get(pdu, "udp6:[::1]:" + std::to_string(port_), {kSysName, kSysServices}), 0);
    OctetString text;
    text = pdu.getVarBind(0).getValue();
    EXPECT_EQ(text.toString(), "tessel-agent");
    Integer services;
    services = pdu.getVarBind(1).getValue();
    EXPECT_EQ(services.getValue(), 72);
    // The bracketed form without a "udp6:" prefix is also taken as IPv6.
    ASSERT_EQ(Get(pdu, "[::1]:" + std::to_string(port_), {kSysName}), 0);
    SNMPCleanup();
}

TEST_F(Agent, MissingObjects)
{
    SNMPStartup();
    // v1: the whole request fails with noSuchName; no value is an octet string.
    ReqRespPDU pdu;
    int rc = Get(pdu, Location(port_), {kSysName, kMissing});
    // 2 is the agent's noSuchName status, returned as the result.
    EXPECT_EQ(rc, 2);
    EXPECT_STREQ(SNMPManager::errorToString(rc), "Agent error: noSuchName");
    EXPECT_EQ(pdu.getErrorStatus(), 2);
    // The error index counts from 1, so 2 points at kMissing, the second binding.
    EXPECT_EQ(pdu.getErrorIndex(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(pdu.getVarBind(i).getValue().getDataType(), SNMP_SYNTAX_OCTET_STRING);

    // v2c: answered, the missing object with an exception value.
    ASSERT_EQ(Get(pdu, "[::1]:" + std::to_string(port_), {kSysName, kMissing}), 0);
    EXPECT_EQ(pdu.getVarBind(0).getValue().getDataType(), SNMP_SYNTAX_OCTET_STRING);
    EXPECT_EQ(pdu.getVarBind(1).getValue().getDataType(), SNMP_SYNTAX_NO_SUCH_OBJECT);
    // The exception value has no text.
    EXPECT_EQ(pdu.getVarBind(1).getValue().toString(), "");
    SNMPCleanup();
}

TEST_F(Agent, SilenceAndAWrongCommunityTimeOut)
{
    // Nothing listens on this port, so the request can only time out.
    uint16_t silent = FreePort();
    ASSERT_NE(silent, 0);
    SNMPStartup();
    struct {
        std::string address;
        const char* community;
        int retries;
    } cases[] = {
        {Location(silent), "secret-silent", 0},  // no agent of these tests would answer it either
        {Location(port_), "wrong", 1},
        {"[::1]:" + std::to_string(port_), "wrong", 0},
    };
    for (const auto& c : cases) {
        ReqRespPDU pdu;
        auto start = std::chrono::steady_clock::now();
        int rc = Get(pdu, c.address, {kSysName}, c.community, 1, c.retries);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A wrong community gets no answer at all, so it looks the same as a silent port.
        EXPECT_EQ(rc, SNMP_RESULT_TIMEOUT) << c.address << " " << c.community;
        EXPECT_STREQ(SNMPManager::errorToString(rc), "Timeout: no answer from the agent");
        // One second a try: the time-out is in seconds and retries add tries.
        EXPECT_GE(seconds, 0.9 * (c.retries + 1)) << c.address;
        EXPECT_LT(seconds, 1.0 * (c.retries + 1) + 1.5) << c.address;
        // After a time-out the value stays null.
        EXPECT_EQ(pdu.getVarBind(0).getValue().getDataType(), SNMP_SYNTAX_NULL);
    }
    SNMPCleanup();
}

TEST_F(Agent, StartupAndCleanupFromTwoThreadsAtOnce)
{
    // Each thread brackets every request with its own startup and cleanup,
    // as the engine's helpers do, so net-snmp starts and stops many times
    // while the other thread may be in the middle of a request.
    auto worker = [](int& answered) {
        for (int i = 0; i < 25; ++i) {
            SNMPStartup();
            ReqRespPDU pdu;
            if (Get(pdu, Location(port_), {kSysName}) == 0) {
                OctetString text;
                text = pdu.getVarBind(0).getValue();
                // A request counts only when it answers with the expected name.
                answered += text.toString() == "tessel-agent";
            }
            SNMPCleanup();
        }
    };
    int first = 0, second = 0;
    std::thread a(worker, std::ref(first));
    std::thread b(worker, std::ref(second));
    a.join();
    b.join();
    // Every request in both threads must succeed, even while the other thread starts and stops the
    // library.
    EXPECT_EQ(first, 25);
    EXPECT_EQ(second, 25);
}
