// The headless network exports as TesselApp calls them, against printers and
// an agent that is no printer in test hosts of the test's own network.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include "scout/service/HFWrapper.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/SnmpPeer.h"
#include "sim/harness/SnmpdAgent.h"
#include "sim/harness/TestNetwork.h"
#include "sim/model/PrinterUsbFace.h"
#include "support/ScoutDlgHost.h"
#include "support/framework_name_files.h"
#include "tessel/usbbus.h"
#include "win/registry.h"

namespace scout_test {
namespace {

using Exports = ScoutDlgExports;
using tessel::harness::ChildProcess;
using tessel::harness::SnmpdAgent;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;

// Each device element must have exactly these children, in this order.
const std::vector<std::string> kChildren = {
    "devicename", "modelname",   "location",          "ipaddress",    "status",   "macaddress", "deviceid",
    "ext",        "ipv6address", "systemdescription", "serialnumber", "iotype",   "devicepath", "port",
    "drivername", "printername", "listedprintername", "mode",         "iodetail", "vid",        "pid",
    "vendor",     "productname", "scannerport"};

// Widens byte by byte, which is right only for ASCII text such as addresses.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class NetworkExports : public NetworkScoutDlgHost {
protected:
    // Three printers with the status bytes 0x01, 0x03 and 0x07, the second
    // with an extended device ID, and snmpd, which is no printer.
    void StartPrinters(const std::string& community)
    {
        const std::vector<std::vector<std::string>> printers = {
            {"--status-byte", "01", "--mac", "02:ab:cd:00:01:01", "--sys-name", "P1"},
            {"--status-byte", "03", "--mac", "02:ab:cd:00:01:02", "--sys-name", "P2", "--device-id",
             "MFG:Halvern;MDL:Halvern LX-4200;CMD:PJL,EXT;", "--ext-device-id", "EXT-ID-2"},
            {"--status-byte", "07", "--mac", "02:ab:cd:00:01:03", "--sys-name", "P3"},
        };
        std::string why;
        for (const auto& extra : printers) {
            TestHost* host = network.AddHost(&why);
            ASSERT_NE(host, nullptr) << why;
            sims.push_back(std::make_unique<ChildProcess>());
            std::vector<std::string> arguments = {"--snmp", "--community", community, "--location", "Room 4"};
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            ASSERT_TRUE(tessel::harness::StartPrinterSim(*sims.back(), arguments, host));
            printers_.push_back(host->IPv4());
        }
        if (!SnmpdAgent::Installed())
            return;
        TestHost* host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        tessel::harness::SnmpdOptions options;
        options.community = community;
        ASSERT_TRUE(snmpd.Start(host, options, &why)) << why;
    }

    // Keyed by ipaddress: at() throws for an entry without one, and a later entry replaces an
    // earlier one at the same address.
    std::map<std::string, DeviceEntry> Search(const wchar_t* key, std::wstring* text = nullptr)
    {
        HGLOBAL out = nullptr;
        EXPECT_EQ(Call(&Exports::GetConnectedNWDevices, &out, key), 0);
        const std::wstring document = Take(out);
        if (text)
            *text = document;
        std::map<std::string, DeviceEntry> found;
        for (const DeviceEntry& entry : ParseDeviceList(document).entries)
            found[entry.text.at("ipaddress")] = entry;
        return found;
    }

    static DWORD StoredVersion()
    {
        // 0 when the value is missing or is not a DWORD.
        DWORD version = 0;
        DWORD size = sizeof version;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\SNMP", L"SNMP", RRF_RT_REG_DWORD, nullptr, &version, &size) !=
            ERROR_SUCCESS)
            return 0;
        return version;
    }
    static std::wstring StoredCommunity()
    {
        wchar_t text[64] = {};
        // RegGetValueW takes the size in bytes, so this is sizeof, not the character count.
        DWORD size = sizeof text;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\SNMP", L"CommunityName", RRF_RT_REG_SZ, nullptr, text, &size) !=
            ERROR_SUCCESS)
            return L"";
        return text;
    }

    TestNetwork network;
    std::vector<std::unique_ptr<ChildProcess>> sims;
    std::vector<std::string> printers_;
    SnmpdAgent snmpd;
};

TEST_F(NetworkExports, EveryPrinterAnswersTheSearchWithItsStatusAndAddress)
{
    StartPrinters("public");
    std::wstring text;
    std::map<std::string, DeviceEntry> found = Search(L"ORRIN", &text);
    ASSERT_EQ(found.size(), 3u);
    const char* const statuses[] = {"Normal", "Warning", "Error"};
    for (size_t i = 0; i < printers_.size(); ++i) {
        ASSERT_EQ(found.count(printers_[i]), 1u) << printers_[i];
        DeviceEntry& entry = found[printers_[i]];
        EXPECT_EQ(entry.element, "device");
        EXPECT_EQ(entry.children, kChildren);
        EXPECT_EQ(entry.text["status"], statuses[i]);
        // The simulator's "02:ab:cd:00:01:01" comes back as "02ABCD000101", with the colons gone
        // and the letters in upper case.
        EXPECT_EQ(entry.text["macaddress"], "02ABCD00010" + std::to_string(i + 1));  // upper case
        EXPECT_EQ(entry.text["devicename"], "P" + std::to_string(i + 1));
        EXPECT_EQ(entry.text["location"], "Room 4");
        EXPECT_EQ(entry.text["ipv6address"], printers_[i]);
        EXPECT_EQ(entry.text["devicepath"], printers_[i]);
        EXPECT_EQ(entry.text["iotype"], "Network");
        EXPECT_EQ(entry.text["port"], "");
        EXPECT_EQ(entry.text["mode"], "1");
        EXPECT_EQ(entry.text["ext"], i == 1 ? "EXT-ID-2" : "");
    }
    // A second parser reads the same document.
    std::vector<std::string> lines = ParseWithPython(text);
    // Three devices, 25 lines each.
    ASSERT_EQ(lines.size(), 75u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "status=Warning"), 1);
    // The key names no value: the search used "public", now the vendor's SNMPv1 setting.
    EXPECT_EQ(StoredVersion(), 1u);
    EXPECT_EQ(StoredCommunity(), L"public");
}

TEST_F(NetworkExports, TheCommunityComesFromTheNamedValue)
{
    StartPrinters("private");
    // The community is the value named by the key under this registry path, and the search stores
    // the community it used.
    SetRegistryText(L"Software\\SNMPCommunityName", L"ORRIN", L"private");
    EXPECT_EQ(Search(L"ORRIN").size(), 3u);
    EXPECT_EQ(StoredCommunity(), L"private");
    SetRegistryText(L"Software\\SNMPCommunityName", L"ORRIN", L"nobody");
    HGLOBAL out = nullptr;
    EXPECT_EQ(Call(&Exports::GetConnectedNWDevices, &out, L"ORRIN"), 0);
    // With a wrong community no printer answers: the call still returns 0, but no document is
    // made.
    EXPECT_EQ(out, nullptr);
}

TEST_F(NetworkExports, OneAddressOrPortAtATime)
{
    StartPrinters("public");
    auto bus = std::make_shared<tessel::platform::usb::Bus>();
    auto face = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>());
    ASSERT_NE(bus->Plug(bus->AddRootHub(2), 1, face), 0u);
    tessel::platform::usb::InstallBus(bus);

    HGLOBAL out = nullptr;
    const std::wstring printer = Wide(printers_[1]);
    ASSERT_EQ(Call(&Exports::GetDeviceInformation, printer.c_str(), &out, L"ORRIN"), 0);
    std::vector<DeviceEntry> one = ParseDeviceList(Take(out)).entries;
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text["status"], "Warning");
    EXPECT_EQ(one[0].text["ext"], "EXT-ID-2");
    int online = -1;
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, printer.c_str(), L"ORRIN", &online), 0);
    EXPECT_EQ(online, 1);
    if (snmpd.Running()) {
        EXPECT_EQ(Call(&Exports::IsOnlineDevice, Wide(network.Hosts().back()->IPv4()).c_str(), L"ORRIN", &online), 0);
        // snmpd answers SNMP but is no printer, so IsOnlineDevice reports 0 while still
        // succeeding.
        EXPECT_EQ(online, 0);  // answers, but is no printer
    }

    // The USB printer, then the network printer once.
    const std::wstring ports =
        L"<ports><port>USB001</port><port>" + printer + L"</port><port>" + printer + L"</port></ports>";
    // Ports are answered in the order given, and the repeated network port gives one entry.
    ASSERT_EQ(Call(&Exports::GetMultiDeviceInformation, ports.c_str(), L"ORRIN", &out, L"ORRIN", 0), 0);
    std::vector<DeviceEntry> two = ParseDeviceList(Take(out)).entries;
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].text["ipaddress"], "USB001");
    EXPECT_EQ(two[1].text["ipaddress"], printers_[1]);
    tessel::platform::usb::InstallBus(nullptr);
}

TEST_F(NetworkExports, TheWrapperPutsUsbRecordsFirstAndLeavesOtherIoTypesAlone)
{
    StartPrinters("public");
    auto bus = std::make_shared<tessel::platform::usb::Bus>();
    auto face = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>());
    ASSERT_NE(bus->Plug(bus->AddRootHub(2), 1, face), 0u);
    tessel::platform::usb::InstallBus(bus);

    HFWrapper wrapper;
    NetForEachFunctor collector;
    std::vector<PrinterInfo*> found;
    // "aLL" is mixed case on purpose. The result is one USB record plus two per network printer: 1
    // + 2 × 3 = 7.
    wrapper.SearchAllPrinters(L"public", L"aLL", &found, &collector);
    // One USB printer, then each network printer once per IP family it answered on.
    ASSERT_EQ(found.size(), 1u + 2 * printers_.size());
    EXPECT_EQ(found[0]->iotype, L"Local");
    EXPECT_EQ(found[0]->port, L"USB001");
    for (size_t i = 1; i < found.size(); ++i) {
        EXPECT_EQ(found[i]->iotype, L"Network");
        EXPECT_EQ(found[i]->macaddress.GetLength(), 12);
        EXPECT_EQ(found[i]->status, L"") << "no extra query in the pointer form";
    }
    const size_t before = found.size();
    // A second search with "USB" leaves the vector at its earlier size.
    wrapper.SearchAllPrinters(L"public", L"USB", &found, &collector);
    EXPECT_EQ(found.size(), before);
    // The records are heap objects that the caller owns.
    for (PrinterInfo* record : found)
        delete record;
    tessel::platform::usb::InstallBus(nullptr);
}

// Listens on UDP port 161 of ::1 and tells whether anything arrived.
class Udp6Listener {
public:
    Udp6Listener()
    {
        // Non-blocking, so Received returns at once: recv gives -1 when no datagram is queued.
        m_fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(161);
        address.sin6_addr = in6addr_loopback;
        // Bound is false if the socket or the bind on port 161 fails; the test asserts it before
        // relying on Received.
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Udp6Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Bound() const { return m_bound; }
    bool Received() const
    {
        char byte;
        return ::recv(m_fd, &byte, 1, 0) >= 0;
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

TEST_F(NetworkExports, TextsThatAreNoIPv4AddressSendNothing)
{
    std::string why;
    // The name files resolve both test names to loopback, so any request they caused would reach
    // the peer or the listener.
    if (!framework_test::UseOwnNameFiles("127.0.0.1 printer.test\n::1 printer6.test\n", &why))
        GTEST_SKIP() << why;
    tessel::harness::SnmpPeer peer("127.0.0.1", 161, {});
    Udp6Listener six;
    ASSERT_TRUE(peer.Started());
    ASSERT_TRUE(six.Bound());
    // An octet above 255, host names, an IPv6 literal and a five-part address are all refused
    // without a request.
    for (const wchar_t* text : {L"1.2.3.256", L"printer.test", L"printer6.test", L"::1", L"127.0.0.1.5"}) {
        HGLOBAL out = nullptr;
        EXPECT_EQ(Call(&Exports::GetDeviceInformation, text, &out, L"ORRIN"), 0);
        EXPECT_EQ(out, nullptr) << Narrow(text);
        int online = -1;
        EXPECT_EQ(Call(&Exports::IsOnlineDevice, text, L"ORRIN", &online), 0);
        EXPECT_EQ(online, 0);
    }
    EXPECT_EQ(peer.Requests(), 0);
    EXPECT_FALSE(six.Received());
    // An address is asked.
    int online = -1;
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"127.0.0.1", L"ORRIN", &online), 0);
    // The peer counts requests, so the zero count above shows that nothing was sent, not that the
    // peer was deaf.
    EXPECT_GT(peer.Requests(), 0);
}

}  // namespace
}  // namespace scout_test
