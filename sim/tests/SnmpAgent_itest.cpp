// printer-sim answers SNMP inside a test host; checked with Debian's net-snmp
// command-line client, an implementation independent of ours.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/SnmpPeer.h"

namespace tessel::harness {
namespace {

// A folder of this test's own for the client's saved state, removed at the end.
const std::string& ClientFolder()
{
    // A function-local static, made on the first call and removed by its destructor when the
    // process exits. If mkdtemp fails the path stays empty and nothing is removed.
    static struct Folder {
        Folder()
        {
            // mkdtemp rewrites the X's in place, so the name must be a writable array.
            char name[] = "/tmp/tessel-snmpget-XXXXXX";
            if (::mkdtemp(name))
                path = name;
        }
        ~Folder()
        {
            if (!path.empty())
                RunToEnd({"rm", "-rf", path});
        }
        std::string path;
    } folder;
    return folder.path;
}

// snmpget/snmpgetnext with numeric output "OID = TYPE: value"; "" when no answer.
// The client waits timeout seconds, once.
std::string Query(const std::string& tool, const std::string& version, const std::string& community,
                  const std::string& host, const std::string& oid, const std::string& timeout = "0.5")
{
    std::string output;
    // Emptying MIBS and pointing SNMPCONFPATH nowhere keep the machine's MIBs and config files out
    // of the output. -On prints numeric OIDs, and -r 0 allows a single try. Any non-zero exit, a
    // time-out included, gives "".
    int code = RunToEnd({"env", "MIBS=", "SNMPCONFPATH=/nonexistent", "SNMP_PERSISTENT_DIR=" + ClientFolder(), tool,
                         "-v", version, "-c", community, "-On", "-t", timeout, "-r", "0", host, oid},
                        -1, 10000, &output);
    return code == 0 ? output : "";
}

// snmpget over SNMPv3 with the given security arguments ("-l", "-u", ...).
std::string QueryV3(const std::vector<std::string>& security, const std::string& host, const std::string& oid)
{
    std::vector<std::string> argv = {"env", "MIBS=", "SNMPCONFPATH=/nonexistent",
                                     "SNMP_PERSISTENT_DIR=" + ClientFolder()};
    for (const char* arg : {"snmpget", "-v", "3", "-On", "-t", "0.5", "-r", "0"})
        argv.push_back(arg);
    // The security arguments go between the fixed options and the host.
    argv.insert(argv.end(), security.begin(), security.end());
    argv.push_back(host);
    argv.push_back(oid);
    std::string output;
    return RunToEnd(argv, -1, kChildWaitMs, &output) == 0 ? output : "";
}

class SnmpAgentTest : public NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        // The namespace base may already have skipped the test, and then nothing more is set up.
        if (IsSkipped())
            return;
        if (::access("/usr/bin/snmpget", X_OK) != 0)
            GTEST_SKIP() << "the snmp client tools are not installed";
    }

    TestHost* StartSim(ChildProcess& sim, std::vector<std::string> args)
    {
        // AddHost may give null, which the tests catch with ASSERT_TRUE. A failed start is only an
        // EXPECT, so the host is still returned.
        TestHost* host = AddHost();
        if (!host)
            return nullptr;
        EXPECT_TRUE(StartPrinterSim(sim, args, host));
        return host;
    }
};

TEST_F(SnmpAgentTest, AnswersV1AndV2cWithItsCommunityOverBothFamilies)
{
    ChildProcess sim;
    TestHost* host = StartSim(sim, {"--snmp", "--community", "secret", "--serial", "SN-77", "--location", "Etage 2",
                                    "--mac", "02:00:00:00:00:2a"});
    ASSERT_TRUE(host);
    const std::string serial = "1.3.6.1.4.1.32473.11.5.1.1.1.4.0";
    EXPECT_EQ(Query("snmpget", "1", "secret", host->IPv4(), serial),
              ".1.3.6.1.4.1.32473.11.5.1.1.1.4.0 = STRING: \"SN-77\"\n");
    // Writing the host as udp6:[address] makes the client use IPv6.
    EXPECT_EQ(Query("snmpget", "2c", "secret", "udp6:[" + host->IPv6() + "]", "1.3.6.1.2.1.1.6.0"),
              ".1.3.6.1.2.1.1.6.0 = STRING: \"Etage 2\"\n");
    // The MAC comes back as six raw bytes, shown as a Hex-STRING.
    EXPECT_EQ(Query("snmpget", "2c", "secret", host->IPv4(), "1.3.6.1.2.1.2.2.1.6.1"),
              ".1.3.6.1.2.1.2.2.1.6.1 = Hex-STRING: 02 00 00 00 00 2A \n");
    // getnext from the column OID returns its first instance, .0.
    EXPECT_EQ(Query("snmpgetnext", "2c", "secret", host->IPv4(), "1.3.6.1.2.1.1.5"),
              ".1.3.6.1.2.1.1.5.0 = STRING: \"HalvernLX-4200\"\n");
    // The printer reports one interface by default.
    EXPECT_EQ(Query("snmpget", "2c", "secret", host->IPv4(), "1.3.6.1.2.1.2.1.0"), ".1.3.6.1.2.1.2.1.0 = INTEGER: 1\n");
    // A wrong community gets no answer at all.
    EXPECT_EQ(Query("snmpget", "2c", "public", host->IPv4(), serial), "");
    // A missing object: SNMPv1 answers with an error status, v2c with an exception value.
    EXPECT_EQ(Query("snmpget", "1", "secret", host->IPv4(), "1.3.6.1.2.1.1.99.0"), "");
    EXPECT_EQ(Query("snmpget", "2c", "secret", host->IPv4(), "1.3.6.1.2.1.1.99.0"),
              ".1.3.6.1.2.1.1.99.0 = No Such Object available on this agent at this OID\n");
}

TEST_F(SnmpAgentTest, AnswersItsV3UsersAtTheirSecurityLevels)
{
    ChildProcess sim;
    TestHost* host =
        StartSim(sim, {"--snmp", "--location", "Etage 3", "--v3-user", "alice:MD5:alicepass1:DES:aliceprivacy",
                       "--v3-user", "bob:SHA:bobpass12:AES:bobprivacy", "--v3-user", "carol:SHA:carolpass"});
    ASSERT_TRUE(host);
    const std::string oid = "1.3.6.1.2.1.1.6.0";
    const std::string answer = "." + oid + " = STRING: \"Etage 3\"\n";
    EXPECT_EQ(
        QueryV3({"-l", "authPriv", "-u", "alice", "-a", "MD5", "-A", "alicepass1", "-x", "DES", "-X", "aliceprivacy"},
                host->IPv4(), oid),
        answer);
    EXPECT_EQ(QueryV3({"-l", "authPriv", "-u", "bob", "-a", "SHA", "-A", "bobpass12", "-x", "AES", "-X", "bobprivacy"},
                      "udp6:[" + host->IPv6() + "]", oid),
              answer);
    EXPECT_EQ(QueryV3({"-l", "authNoPriv", "-u", "carol", "-a", "SHA", "-A", "carolpass"}, host->IPv4(), oid), answer);
    // A wrong passphrase, and a user below its level, get nothing.
    EXPECT_EQ(QueryV3({"-l", "authNoPriv", "-u", "carol", "-a", "SHA", "-A", "wrongpass"}, host->IPv4(), oid), "");
    // bob has a privacy passphrase, so a request for him at authNoPriv is refused.
    EXPECT_EQ(QueryV3({"-l", "authNoPriv", "-u", "bob", "-a", "SHA", "-A", "bobpass12"}, host->IPv4(), oid), "");
    // The community keeps working beside them.
    EXPECT_EQ(Query("snmpget", "2c", "public", host->IPv4(), oid), answer);
}

TEST_F(SnmpAgentTest, RefusesMalformedV3Users)
{
    // Each one must make printer-sim exit with code 2: the unknown auth MD4, a passphrase under
    // net-snmp's 8-character minimum, the unknown privacy RC4, a privacy protocol with no
    // passphrase, and an empty name.
    for (const char* user : {"dave:MD4:davepass1", "dave:SHA:short", "dave:SHA:davepass1:RC4:davepriv1",
                             "dave:SHA:davepass1:AES", ":SHA:davepass1"}) {
        std::string output;
        EXPECT_EQ(RunToEnd({PrinterSimPath(), "--snmp", "--v3-user", user}, -1, kChildWaitMs, &output), 2) << user;
    }
}

TEST_F(SnmpAgentTest, SilentPrinterNeverAnswers)
{
    ChildProcess sim;
    // Even the public community gets nothing.
    TestHost* host = StartSim(sim, {"--snmp", "--snmp-silent"});
    ASSERT_TRUE(host);
    EXPECT_EQ(Query("snmpget", "1", "public", host->IPv4(), "1.3.6.1.2.1.1.1.0"), "");
}

// A slow printer: the answers for its status object leave 600 ms late, the
// others at once; every requested object is traced as it comes.
TEST_F(SnmpAgentTest, ASlowPrinterAnswersItsSlowObjectsLateAndTracesEachRequest)
{
    ChildProcess sim;
    const std::string status = "1.3.6.1.4.1.32473.11.5.1.1.9.15.0";
    // The delay covers objects under the given prefix, and the status OID lies beneath it. Status
    // byte 03 comes back as one byte.
    TestHost* host = StartSim(sim, {"--snmp", "--snmp-delay", "600", "--snmp-delay-object",
                                    "1.3.6.1.4.1.32473.11.5.1.1.9", "--snmp-trace", "--status-byte", "03"});
    ASSERT_TRUE(host);
    const std::string name = "1.3.6.1.2.1.1.5.0";
    const std::string nameAnswer = "." + name + " = STRING: \"HalvernLX-4200\"\n";
    const std::string statusAnswer = "." + status + " = Hex-STRING: 03 \n";
    struct Case {
        const char* what;
        std::string oid;
        const char* timeout;
        std::string answer;  // empty: none within the time-out
        int atLeastMs;
    };
    // The miss case has no lower bound. Only the prompt answer is held under 600 ms.
    const Case cases[] = {
        {"another object at once", name, "0.3", nameAnswer, 0},
        {"the slow object misses a short time-out", status, "0.3", "", 0},
        {"the slow object within a long one", status, "3", statusAnswer, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Query("snmpget", "2c", "public", host->IPv4(), c.oid, c.timeout), c.answer);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(took, c.atLeastMs);
        if (c.atLeastMs == 0 && !c.answer.empty())
            EXPECT_LT(took, 600);
        std::string line;
        // Every query produces one trace line, even the one that times out, since requests are
        // traced as they arrive and before any delay.
        ASSERT_TRUE(sim.ReadLine(line, kChildWaitMs));
        EXPECT_EQ(line, "snmp get " + c.oid);
    }
    // A wrong option value is refused.
    for (const char* delay : {"soon", "-5", "60001"}) {
        std::string output;
        EXPECT_EQ(RunToEnd({PrinterSimPath(), "--snmp", "--snmp-delay", delay}, -1, kChildWaitMs, &output), 2) << delay;
    }
}

TEST_F(SnmpAgentTest, PrintersInSeparateHostsKeepTheirOwnIdentity)
{
    ChildProcess first, second;
    // Each simulator is a separate process in its own test host; since net-snmp agent state is
    // process-wide, this keeps the two identities apart.
    TestHost* one = StartSim(first, {"--snmp", "--serial", "ONE"});
    TestHost* two = StartSim(second, {"--snmp", "--serial", "TWO"});
    ASSERT_TRUE(one && two);
    const std::string oid = "1.3.6.1.2.1.43.5.1.1.17.1";
    EXPECT_EQ(Query("snmpget", "1", "public", one->IPv4(), oid), "." + oid + " = STRING: \"ONE\"\n");
    EXPECT_EQ(Query("snmpget", "1", "public", two->IPv4(), oid), "." + oid + " = STRING: \"TWO\"\n");
}

TEST_F(SnmpAgentTest, DamagedRequestsLeaveStandardErrorEmpty)
{
    ChildProcess sim;
    const std::string errors = ClientFolder() + "/printer-sim.stderr";
    // Standard error goes to a file in the client folder, which is checked at the end.
    sim.SendStandardErrorTo(errors);
    TestHost* host = StartSim(sim, {"--snmp"});
    ASSERT_TRUE(host);
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in agent{};
    agent.sin_family = AF_INET;
    // Port 161 is the standard SNMP agent port.
    agent.sin_port = htons(161);
    ASSERT_EQ(::inet_pton(AF_INET, host->IPv4().c_str(), &agent.sin_addr), 1);
    // Damaged requests, and junk.
    std::mt19937 random(11);
    for (uint32_t id = 1; id <= 300; ++id) {
        std::string request = SnmpGetRequest("public", "1.3.6.1.2.1.1.5.0", id);
        // Three of every four IDs send a damaged copy of a valid get. Every fourth is overwritten
        // with random bytes of the same length.
        if (id % 4)
            request = DamagedSnmpMessage(request, random);
        else
            for (char& c : request)
                c = static_cast<char>(random());
        ::sendto(sender, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent);
    }
    ::close(sender);
    // Still answering, so it has read them all. The queue of junk can hold the
    // answer past one client time-out on a busy machine: a few tries.
    std::string answer;
    // Up to ten queries of 0.5 seconds each.
    for (int attempt = 0; attempt < 10 && answer.empty(); ++attempt)
        answer = Query("snmpget", "1", "public", host->IPv4(), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(answer, ".1.3.6.1.2.1.1.5.0 = STRING: \"HalvernLX-4200\"\n");
    std::ifstream in(errors);
    // Reads the whole file. Any diagnostic printed for the damaged requests fails this check.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
}

}  // namespace
}  // namespace tessel::harness
