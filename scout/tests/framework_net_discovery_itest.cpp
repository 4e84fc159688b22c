// Network discovery and the device-information filler against printer-sim
// hosts (and snmpd, which serves no Printer MIB) in a network of the test's
// own.
#include <gtest/gtest.h>

#include <dirent.h>
#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "scout/framework/Cmn/DiscoverySDK/SNetDiscovery.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/SnmpdAgent.h"
#include "support/framework_log_capture.h"
#include "support/framework_name_files.h"

using namespace HalvernFramework;
using namespace HalvernFramework::DiscoverySDK;
using Common::Net::SNetDeviceInfo;
using framework_test::LogCapture;
using tessel::harness::ChildProcess;
using tessel::harness::TestHost;

namespace {

// The three device-ID OIDs that DeviceIdsOfTheMakerFirst sets on the simulator, listed in the
// order of preference that test expects from the filler.
const char kMakerDeviceIdOid[] = "1.3.6.1.4.1.32473.11.5.1.1.1.26.0";
const char kSecondDeviceIdOid[] = "1.3.6.1.4.1.11.2.3.9.1.1.7.0";
const char kThirdDeviceIdOid[] = "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1";
// A value set on every Identity printer and read back as getMakerText.
const char kMakerTextOid[] = "1.3.6.1.4.1.32473.11.5.11.53.33.4.1.2.1.0";
const uint32_t kEverything = 0x1FB;

std::wstring Text(const HFString& text)
{
    return std::wstring(text.c_str());
}

// Widens one byte at a time, which is right only for ASCII. The addresses and names used here are
// all ASCII.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Two uppercase hex digits per byte with no separators, used for the simulator's "hex:" values.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The sockets this process holds.
size_t SocketCount()
{
    // Counts the entries of /proc/self/fd whose link target begins with "socket:". When the
    // directory cannot be opened, the count is 0. The "." and ".." entries are not links, so
    // readlink fails on them and they are not counted.
    size_t count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (dirent* entry = fds ? readdir(fds) : nullptr) {
        char target[64] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        // The buffer is cleared and readlink is given one byte less than its size, so the target
        // always stays NUL-terminated.
        if (readlink(path.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0)
            ++count;
    }
    if (fds)
        closedir(fds);
    return count;
}

class Collect : public ISNetForEachFunctor {
public:
    bool operator()(const SNetDeviceInfo& device) override
    {
        found.push_back(device);
        // Keeps the highest socket count seen during any report, for the session-limit check in
        // the range test.
        sockets = std::max(sockets, SocketCount());
        return true;
    }
    // By IP address; a device reported twice fails the test.
    std::map<std::wstring, SNetDeviceInfo> byAddress() const
    {
        std::map<std::wstring, SNetDeviceInfo> out;
        for (const SNetDeviceInfo& device : found)
            EXPECT_TRUE(out.emplace(Text(device.getIpAddress()), device).second) << Text(device.getIpAddress());
        return out;
    }
    std::vector<SNetDeviceInfo> found;
    size_t sockets = 0;
};

// Counts the calls and remembers the latest elapsed time and the highest socket count. execute
// returns true for the first answerTrueTimes calls and false from then on, so Cancel(0) answers
// false at once.
class Cancel : public Common::ISCallback {
public:
    explicit Cancel(int answerTrueTimes) : m_true(answerTrueTimes) {}
    bool execute(const Parameters& parameters) override
    {
        ++calls;
        lastElapsed = parameters.elapsedMs;
        sockets = std::max(sockets, SocketCount());
        return calls <= m_true;
    }
    int calls = 0;
    uint32_t lastElapsed = 0;
    size_t sockets = 0;

private:
    int m_true;
};

class NetDiscovery : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        // Names are looked up in the files only.
        static std::string why;
        // Being static, the name files are set up once per process. Later tests reuse the result
        // and the reason for a skip.
        static const bool ownNames = framework_test::UseOwnNameFiles("127.0.0.1 localhost\n", &why);
        if (!ownNames)
            GTEST_SKIP() << why;
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        // The simulators are stopped before the log capture is released, so anything logged while
        // they shut down is still captured.
        sims.clear();
        log.reset();
    }

    // A host with printer-sim serving SNMP with the arguments.
    TestHost* AddPrinter(std::vector<std::string> arguments)
    {
        TestHost* host = AddHost();
        if (!host)
            return nullptr;
        // "--snmp" is placed first; the caller's arguments follow it in their order.
        arguments.insert(arguments.begin(), "--snmp");
        sims.push_back(std::make_unique<ChildProcess>());
        EXPECT_TRUE(tessel::harness::StartPrinterSim(*sims.back(), arguments, host));
        return host;
    }

    // The MAC's last digit is the serial's last character. "P1" gives 02:00:00:00:00:01, which the
    // tests expect back as "02 00 00 00 00 01".
    static std::vector<std::string> Identity(const std::string& serial)
    {
        return {"--serial",     serial,
                "--model",      "Halvern TQ-5100",
                "--device-id",  "MFG:Halvern Printing;MDL:TQ-5100;CMD:PJL;",
                "--location",   "Room " + serial,
                "--sys-name",   "name-" + serial,
                "--if-number",  "2",
                "--mac",        "02:00:00:00:00:0" + serial.substr(serial.size() - 1),
                "--snmp-value", std::string(kMakerTextOid) + "=maker " + serial};
    }

    std::unique_ptr<LogCapture> log;
    std::vector<std::unique_ptr<ChildProcess>> sims;
};

TEST_F(NetDiscovery, BroadcastFindsEveryPrinterWithEveryField)
{
    TestHost* first = AddPrinter(Identity("P1"));
    TestHost* second = AddPrinter(Identity("P2"));
    TestHost* linux = AddHost();
    ASSERT_TRUE(first && second && linux);
    tessel::harness::SnmpdAgent snmpd;
    std::string why;
    ASSERT_TRUE(snmpd.Start(linux, tessel::harness::SnmpdOptions(), &why)) << why;

    // Each of the two version numbers runs a full broadcast search, with a fresh SNetDiscovery and
    // Collect each time.
    for (uint32_t version : {0u, 1u}) {
        SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_BOTH);
        discovery.setSNMPVersion(version);
        Collect collect;
        EXPECT_FALSE(discovery.forEachDevice(collect, true, kEverything)) << "a completed search";
        const auto found = collect.byAddress();
        // Two printers, each reported once per address family, make four entries. snmpd answers
        // but is not reported.
        ASSERT_EQ(found.size(), 4u) << "each printer once per family, and not snmpd";
        for (TestHost* host : {first, second}) {
            const std::string serial = host == first ? "P1" : "P2";
            for (const std::string& address : {host->IPv4(), host->IPv6()}) {
                auto it = found.find(Wide(address));
                ASSERT_NE(it, found.end()) << address;
                const SNetDeviceInfo& device = it->second;
                EXPECT_EQ(Text(device.getDeviceId()), L"MFG:Halvern Printing;MDL:TQ-5100;CMD:PJL;");
                EXPECT_EQ(Text(device.getModelName()), L"TQ-5100");
                EXPECT_EQ(Text(device.getVendorName()), L"Halvern");
                EXPECT_EQ(Text(device.getSerialNumber()), Wide(serial));
                EXPECT_EQ(Text(device.getDescription()), L"Halvern TQ-5100 network printer");
                EXPECT_EQ(Text(device.getSysName()), Wide("name-" + serial));
                EXPECT_EQ(Text(device.getSysLocation()), Wide("Room " + serial));
                EXPECT_EQ(device.getIfNumber(), 2);
                // serial.substr(1) is the digit after "P", the same character Identity put at the
                // end of the MAC.
                EXPECT_EQ(Text(device.getMacAddress()), Wide("02 00 00 00 00 0" + serial.substr(1)));
                EXPECT_EQ(Text(device.getMakerText()), Wide("maker " + serial));
                const bool ipv6 = address == host->IPv6();
                // The IPv6 answer comes from the link-local address.
                EXPECT_EQ(Text(device.getLinkLocalIpAddress()), ipv6 ? Wide(host->LinkLocal()) : L"") << address;
            }
        }
    }

    // With no information asked for, each printer is reported with its
    // addresses only.
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_IPV4);
    Collect collect;
    // An info mask of 0 asks for no fields: only the addresses are filled. snmpd's answer still
    // gets the "not a printer" record.
    EXPECT_FALSE(discovery.forEachDevice(collect, true, 0));
    const auto found = collect.byAddress();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found.at(Wide(first->IPv4())).getSerialNumber().empty());
    EXPECT_TRUE(found.at(Wide(first->IPv4())).getDescription().empty());
    EXPECT_FALSE(log->matching("DiscoverySDK DiscoveryFunctor: not a printer").empty());
}

TEST_F(NetDiscovery, ALinkLocalResponderIsAskedWhereItAnswered)
{
    // The printer's global address does not follow its link-local one, as
    // with privacy or stable addresses.
    TestHost* printer = AddPrinter(Identity("L1"));
    ASSERT_TRUE(printer);
    // The global address the harness expects is removed, and a different one is added with nodad
    // so that it is usable at once.
    ASSERT_EQ(printer->Run({"ip", "-6", "addr", "del", printer->IPv6() + "/64", "dev", "eth0"}), 0);
    ASSERT_EQ(printer->Run({"ip", "-6", "addr", "add", "fd77::abcd/64", "dev", "eth0", "nodad"}), 0);
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_IPV6);
    Collect collect;
    EXPECT_FALSE(discovery.forEachDevice(collect, true, kEverything));
    ASSERT_EQ(collect.found.size(), 1u);
    // Reported under the address guessed from the interface's prefix.
    EXPECT_EQ(Text(collect.found[0].getIpAddress()), Wide(printer->IPv6()));
    EXPECT_EQ(Text(collect.found[0].getLinkLocalIpAddress()), Wide(printer->LinkLocal()));
    // The serial number arrives, so the information requests went to the link-local address the
    // printer answered from, not to the reported global one.
    EXPECT_EQ(Text(collect.found[0].getSerialNumber()), L"L1");
}

TEST_F(NetDiscovery, VersionsThatCannotBroadcast)
{
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_BOTH);
    Collect collect;
    discovery.setSNMPVersion(SNetDiscovery::SNMP_V3);
    // SNMPv3 broadcast is refused and logged once as an error.
    EXPECT_FALSE(discovery.forEachDevice(collect, true, kEverything));
    EXPECT_EQ(log->matching("[ERROR] SNetDiscovery::forEachDevice: SNMPv3 does not support broadcast discovery").size(),
              1u);
    const size_t lines = log->records().size();
    // After setSNMPVersion(3), all three entry points fail without writing any record and without
    // reporting a device.
    discovery.setSNMPVersion(3);
    SNetDeviceInfo out;
    EXPECT_FALSE(discovery.forEachDevice(collect, true, kEverything));
    EXPECT_FALSE(discovery.findDevicesByRange(collect, NetSDK::SIPAddressRange(), true, kEverything));
    EXPECT_FALSE(discovery.findDeviceByIP(L"127.0.0.1", out, kEverything));
    EXPECT_EQ(log->records().size(), lines) << "silently";
    EXPECT_TRUE(collect.found.empty());
}

TEST_F(NetDiscovery, DeviceIdsOfTheMakerFirst)
{
    const std::string other = "MFG:Other Maker;MDL:Other 1;";
    // The maker's ID names a model: the others are not used.
    TestHost* makers = AddPrinter({"--snmp-value", std::string(kSecondDeviceIdOid) + "=" + other});
    // The maker's ID names none: the second maker's is taken.
    TestHost* seconds = AddPrinter({"--snmp-value", std::string(kMakerDeviceIdOid) + "=CMD:PJL;", "--snmp-value",
                                    std::string(kSecondDeviceIdOid) + "=" + other});
    // An all-0xFF ID is no text; the third is behind a two-byte prefix.
    TestHost* thirds = AddPrinter({"--snmp-value", std::string(kMakerDeviceIdOid) + "=hex:FFFFFFFF", "--snmp-value",
                                   std::string(kThirdDeviceIdOid) + "=hex:FFFE" + Hex("MFG:Third;MDL:T 3;")});
    ASSERT_TRUE(makers && seconds && thirds);
    struct {
        TestHost* host;
        const wchar_t* deviceId;
        const wchar_t* model;
        const wchar_t* vendor;
    } cases[] = {
        {makers, nullptr, L"Halvern LX-4200", L"Halvern"},
        {seconds, L"MFG:Other Maker;MDL:Other 1;", L"Other 1", L"Other Maker"},
        {thirds, L"MFG:Third;MDL:T 3;", L"T 3", L"Third"},
    };
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_BOTH);
    for (const auto& c : cases) {
        SNetDeviceInfo out;
        // Only the device ID is asked for. The model and vendor come from its MDL and MFG fields:
        // "MFG:Other Maker;MDL:Other 1;" gives the vendor "Other Maker" and the model "Other 1".
        ASSERT_TRUE(discovery.findDeviceByIP(Wide(c.host->IPv4()).c_str(), out, SNetDeviceInfo::INFO_DEVICE_ID))
            << c.host->IPv4();
        if (c.deviceId)
            EXPECT_EQ(Text(out.getDeviceId()), c.deviceId);
        else
            EXPECT_NE(Text(out.getDeviceId()).find(L"MDL:Halvern LX-4200;"), std::wstring::npos);
        EXPECT_EQ(Text(out.getModelName()), c.model);
        EXPECT_EQ(Text(out.getVendorName()), c.vendor);
    }
}

TEST_F(NetDiscovery, FindOneDeviceByItsAddress)
{
    // The simulator drops the sysLocation value and knows two SNMPv3 users, each with its own
    // authentication and privacy passwords.
    TestHost* printer =
        AddPrinter({"--snmp-drop", "1.3.6.1.2.1.1.6.0", "--v3-user", "md5des:MD5:md5password:DES:despassword",
                    "--v3-user", "shaaes:SHA:shapassword:AES:aespassword"});
    ASSERT_TRUE(printer);
    struct {
        uint32_t version;
        SSNMPv3Credentials credentials;
    } cases[] = {
        {SNetDiscovery::SNMP_V1, {}},
        {SNetDiscovery::SNMP_V2C, {}},
        {SNetDiscovery::SNMP_V3,
         SSNMPv3Credentials(HFString(L"md5des"), 0, 0, HFString(L"md5password"), HFString(L"despassword"))},
        {SNetDiscovery::SNMP_V3,
         SSNMPv3Credentials(HFString(L"shaaes"), 1, 1, HFString(L"shapassword"), HFString(L"aespassword"))},
    };
    for (const auto& c : cases) {
        SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_BOTH);
        discovery.setSNMPVersion(c.version);
        discovery.setSNMPv3Settings(c.credentials);
        SNetDeviceInfo out;
        // Without sysLocation the description keeps what it had.
        out.setSysLocation(HFString(L"as before"));
        ASSERT_TRUE(discovery.findDeviceByIP(Wide(printer->IPv6()).c_str(), out, kEverything))
            << c.version << " " << Text(c.credentials.userName);
        EXPECT_EQ(Text(out.getIpAddress()), Wide(printer->IPv6()));
        // These values come from the simulator's defaults, since no Identity is passed to it.
        EXPECT_EQ(Text(out.getSerialNumber()), L"HLX4200000001");
        EXPECT_EQ(Text(out.getSysLocation()), L"as before");
        EXPECT_EQ(Text(out.getMacAddress()), L"02 00 00 00 00 01");
    }

    // A user the printer does not know: the request fails.
    SNetDiscovery wrong(1, L"public", SNetDiscovery::PROTOCOL_BOTH);
    wrong.setSNMPVersion(SNetDiscovery::SNMP_V3);
    wrong.setSNMPv3Settings(
        SSNMPv3Credentials(HFString(L"stranger"), 0, 0, HFString(L"md5password"), HFString(L"despassword")));
    SNetDeviceInfo out;
    // With a user the printer does not know, findDeviceByIP returns false.
    EXPECT_FALSE(wrong.findDeviceByIP(Wide(printer->IPv4()).c_str(), out, kEverything));

    // A link-local address fills both address fields.
    const std::string scoped = printer->LinkLocal() + "%" + std::to_string(if_nametoindex("br0"));
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_BOTH);
    SNetDeviceInfo linkLocal;
    ASSERT_TRUE(discovery.findDeviceByIP(Wide(scoped).c_str(), linkLocal, SNetDeviceInfo::INFO_SERIAL_NUMBER));
    EXPECT_EQ(Text(linkLocal.getIpAddress()), Wide(scoped));
    EXPECT_EQ(Text(linkLocal.getLinkLocalIpAddress()), Wide(scoped));
}

TEST_F(NetDiscovery, AddressesThatGiveNothing)
{
    TestHost* silent = AddPrinter({"--snmp-silent"});
    ASSERT_TRUE(silent);
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_BOTH);

    SNetDeviceInfo untouched;
    untouched.setSerialNumber(HFString(L"kept"));
    // A name that does not resolve leaves the info entirely untouched. No address is written and
    // the serial set beforehand stays.
    EXPECT_FALSE(discovery.findDeviceByIP(L"no-such-host", untouched, kEverything));
    EXPECT_TRUE(untouched.getIpAddress().empty());
    EXPECT_EQ(Text(untouched.getSerialNumber()), L"kept");
    const auto unresolved = log->matching("SNetDiscovery::findDeviceByIP: can't convert 'no-such-host' to IP address");
    ASSERT_EQ(unresolved.size(), 1u);
    EXPECT_EQ(unresolved[0].category, "HF_SNMP_SDK");

    // Nobody answers: three tries of a third of 500 ms, the address written.
    SNetDeviceInfo out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(discovery.findDeviceByIP(Wide(silent->IPv4()).c_str(), out, kEverything));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(3 * 166));
    // Room for a busy machine, short of three tries of a second.
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
    // Unlike the unresolved name, an address that gets no answer is still written into the result.
    EXPECT_EQ(Text(out.getIpAddress()), Wide(silent->IPv4()));
    EXPECT_EQ(log->matching("SNetDeviceInfoFiller::getDeviceInfo: request failed").size(), 1u);
}

TEST_F(NetDiscovery, AFailedPrinterCheckEndsTheInterfaceWalk)
{
    // The first interface has no physical address: the walk goes on to the second.
    const std::vector<std::string> noFirstMac = {"--if-number", "2", "--snmp-value", "1.3.6.1.2.1.2.2.1.6.1="};
    std::vector<std::string> noPrinterMib = noFirstMac;
    // This host's simulator also drops this OID. The test relies on that to make the printer check
    // fail.
    noPrinterMib.insert(noPrinterMib.end(), {"--snmp-drop", "1.3.6.1.2.1.43.5.1.1.17.1"});
    TestHost* printer = AddPrinter(noFirstMac);
    TestHost* other = AddPrinter(noPrinterMib);
    ASSERT_TRUE(printer && other);
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_BOTH);

    SNetDeviceInfo out;
    ASSERT_TRUE(discovery.findDeviceByIP(Wide(printer->IPv4()).c_str(), out, SNetDeviceInfo::INFO_MAC_ADDRESS));
    EXPECT_EQ(Text(out.getMacAddress()), L"02 00 00 00 00 02");
    // Two successful responses were enough for the first printer's check and its two-interface MAC
    // walk.
    EXPECT_EQ(log->matching("[SUCCESS] SSNMPSession::SessionCallback: response").size(), 2u);

    EXPECT_FALSE(discovery.findDeviceByIP(Wide(other->IPv4()).c_str(), out, SNetDeviceInfo::INFO_MAC_ADDRESS));
    EXPECT_EQ(log->matching("[SUCCESS] SSNMPSession::SessionCallback: response").size(), 3u)
        << "nothing more is asked of a device that is no printer";
    EXPECT_EQ(log->matching("SNetDeviceInfoFiller::getDeviceInfo: not a printer").size(), 1u);
}

TEST_F(NetDiscovery, RangeOverTwelveAgentsWithAtMostTenHostSessions)
{
    for (int n = 2; n <= 13; ++n) {
        sims.push_back(std::make_unique<ChildProcess>());
        // Every 127.0.0.x address is on the loopback interface, so twelve simulators can each
        // listen on port 161 at an address of their own.
        const std::string address = "127.0.0." + std::to_string(n);
        ASSERT_TRUE(tessel::harness::StartPrinterSim(
            *sims.back(), {"--snmp", "--snmp-listen", "udp:" + address + ":161", "--serial", "R" + std::to_string(n)}));
    }
    NetSDK::SIPAddress first, last;
    ASSERT_TRUE(NetSDK::SIPAddress::FromString(L"127.0.0.1", first));
    ASSERT_TRUE(NetSDK::SIPAddress::FromString(L"127.0.0.14", last));
    const size_t before = SocketCount();
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_BOTH);
    // Cancel(1000000) never answers false in this run, so the search is not cancelled. It is
    // polled every 20 ms only to sample the socket count during the search.
    Cancel polls(1000000);
    discovery.setCancelCallback(&polls, 20);
    Collect collect;
    EXPECT_FALSE(discovery.findDevicesByRange(collect, NetSDK::SIPAddressRange(first, last), true, 0x13B));
    const auto found = collect.byAddress();
    ASSERT_EQ(found.size(), 12u);
    EXPECT_EQ(Text(found.at(L"127.0.0.7").getSerialNumber()), L"R7");
    // Never more than ten host sessions besides the five of the range.
    EXPECT_LE(std::max(polls.sockets, collect.sockets) - before, 15u);
    // At least one poll took place, so the socket samples above were taken while the search ran.
    EXPECT_GT(polls.calls, 0);
}

TEST_F(NetDiscovery, ACancelEndsTheSearchAfterOneSlice)
{
    TestHost* printer = AddPrinter(Identity("C1"));
    ASSERT_TRUE(printer);
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_IPV4);
    Cancel cancel(0);
    // Shorter than the broadcast request's own life (three tries of 166 ms).
    EXPECT_EQ(discovery.setCancelCallback(&cancel, 300), nullptr);
    Collect collect;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(discovery.forEachDevice(collect, true, kEverything));
    // That it ended at the first slice shows in the one call; the time only
    // rules out a search that went on regardless, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    EXPECT_EQ(cancel.calls, 1);
    // The single call came only after the whole 300 ms slice had passed.
    EXPECT_GE(cancel.lastElapsed, 300u);
    ASSERT_EQ(collect.found.size(), 1u) << "reported within the slice, and kept";
    EXPECT_EQ(Text(collect.found[0].getSerialNumber()), L"C1");
}

}  // namespace
