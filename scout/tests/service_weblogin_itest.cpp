// The printer web-login check against the printer simulator's web face on
// port 80 of the test's own network, and the device identity that picks
// the page it probes.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <strings.h>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/HFWrapper.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "sim/model/PrinterUsbFace.h"
#include "sim/web/WebServer.h"
#include "support/ScoutDlgHost.h"
#include "tessel/usbbus.h"

namespace scout_test {
namespace {

using tessel::harness::ChildProcess;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;
using tessel::sim::WebAnswer;
using tessel::sim::WebServer;
using tessel::sim::WebServerOptions;

// The fixture's web server, and the bare listener in the time-out test, are reached through this
// loopback address on port 80 inside the test's own network namespace.
const wchar_t kPrinter[] = L"127.0.0.1";

// The events the dialog raised to the caller; none is handled.
class EventLog : public IAppHandler {
public:
    // Returns 1 without recording anything; only control events are logged.
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    // Records each event name in the order raised and checks two things of every event these tests
    // cause: no text and a handled flag of 0 on entry.
    int OnControlEvent(const wchar_t* eventName, HGLOBAL, const wchar_t* text, int* handled) override
    {
        events.push_back(eventName);
        EXPECT_STREQ(text, L"");
        EXPECT_EQ(*handled, 0);
        return 1;
    }
    // The tests compare this whole list. For example, one failed login must leave exactly
    // {loginwindow.failauthentication} here.
    std::vector<std::wstring> events;
};

class WebLogin : public NetworkScoutDlgHost {
protected:
    // After a skipped namespace entry the searcher stays null and no test body runs.
    void SetUp() override
    {
        NetworkScoutDlgHost::SetUp();
        if (IsSkipped())
            return;
        // The log is passed in as the application handler, so events raised by failed logins land
        // in log.events.
        searcher = std::make_unique<CBrisk2_SearcherDlg>(nullptr, "EN", &out, nullptr, nullptr, nullptr, &log);
    }
    // The searcher goes first so that whatever it holds is released before the base TearDown
    // compares the open handle count with its baseline.
    void TearDown() override
    {
        searcher.reset();
        // Null when the test never called Serve.
        if (server)
            server->Stop();
        NetworkScoutDlgHost::TearDown();
    }

    // Starts a fresh simulated web face on port 80 with the given login. A failed start records a
    // failure with the server's reason but still returns the server, so the test goes on.
    WebServer& Serve(const std::string& user = "", const std::string& password = "")
    {
        WebServerOptions options;
        options.port = 80;
        options.userName = user;
        options.password = password;
        server = std::make_unique<WebServer>(options);
        std::string why;
        EXPECT_TRUE(server->Start(&why)) << why;
        return *server;
    }
    static std::string Authorization(const tessel::sim::WebRequestRecord& request)
    {
        for (const auto& [name, value] : request.headers) {
            if (strcasecmp(name.c_str(), "Authorization") == 0)
                return value;
        }
        return "<none>";
    }

    EventLog log;
    HGLOBAL out = nullptr;
    std::unique_ptr<CBrisk2_SearcherDlg> searcher;
    std::unique_ptr<WebServer> server;
};

// Three requests reach the server: the probe, the right login and the wrong one. The last call's
// final argument of 1 sends it to the /solution page, and only the failed check raises an event.
TEST_F(WebLogin, APrinterWithALoginAsksForItAndTakesTheRightOne)
{
    WebServer& printer = Serve("admin", "s3cret");
    EXPECT_EQ(searcher->IsLoginRequired(kPrinter, 0), 1);
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"admin", L"s3cret", 0), 1);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"admin", L"wrong", 1), 0);
    EXPECT_EQ(log.events, std::vector<std::wstring>{L"loginwindow.failauthentication"});

    const auto requests = printer.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.bodyBytes, 0u);
    }
    EXPECT_EQ(requests[0].path, "/FileDownload.cgi");
    EXPECT_EQ(requests[2].path, "/solution/FileDownload.cgi");
    // The probe from IsLoginRequired sends no credentials; the login checks send Basic ones.
    EXPECT_EQ(Authorization(requests[0]), "<none>");
    EXPECT_EQ(Authorization(requests[1]), "Basic YWRtaW46czNjcmV0");
}

// Only status 401 counts as a refusal. Every other status means no login is needed and any
// credentials pass, and the single 401 rejection is the only event logged.
TEST_F(WebLogin, EveryAnswerButARefusalIsAnAcceptance)
{
    WebServer& printer = Serve();
    for (int status : {200, 302, 404, 405, 500}) {
        printer.SetAnswer("/FileDownload.cgi", WebAnswer{status, {}, "page"});
        EXPECT_EQ(searcher->IsLoginRequired(kPrinter, 0), 0) << status;
        EXPECT_EQ(searcher->CheckLogin(kPrinter, L"any", L"thing", 0), 1) << status;
    }
    printer.SetAnswer("/FileDownload.cgi", WebAnswer{401, {}, "denied"});
    EXPECT_EQ(searcher->IsLoginRequired(kPrinter, 0), 1);
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"any", L"thing", 0), 0);
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(WebLogin, CredentialsOfAnyLengthAndNoneAtAll)
{
    // A 2000-character password must travel whole in the header.
    const std::string longPassword(2000, 'p');
    WebServer& printer = Serve("admin", longPassword);
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"admin", std::wstring(2000, L'p').c_str(), 0), 1);
    // An empty user and password still send a header, and the server's login refuses it.
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"", L"", 0), 0);
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"\u00e4", L"\xD83D\xDE00", 0), 0);  // U+1F600 as its surrogate pair
    const auto requests = printer.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // "Basic " is 6 characters; "admin:" plus 2000 p's is 2006 bytes, whose Base64 needs (2006 +
    // 2) / 3 = 669 groups of 4, so 2676 characters, 2682 in all.
    EXPECT_EQ(Authorization(requests[0]).size(), 6 + (2006 + 2) / 3 * 4);
    EXPECT_EQ(Authorization(requests[1]), "Basic Og==") << "the Base64 of \":\"";
    // The thread's ANSI code page is UTF-8 here.
    EXPECT_EQ(Authorization(requests[2]), "Basic w6Q68J+YgA==");
}

// Modes 3 and 4 check a Network record's address with m_strLoginId and m_strLoginPassword: the
// right password gives 1, a wrong one 0 and an empty address 0. A Local record passes even with a
// wrong password.
TEST_F(WebLogin, TheLoginModesCheckAListedNetworkPrinterWithTheDocumentsLogin)
{
    // printer-sim with a login on its web face, its identity over SNMP.
    TestNetwork network;
    std::string why;
    TestHost* host = network.AddHost(&why);
    ASSERT_NE(host, nullptr) << why;
    ChildProcess sim;
    // The sim runs on a host of its own in the test network, serves its web page on port 80 of
    // that host's address, and requires the login admin with s3cret.
    ASSERT_TRUE(tessel::harness::StartPrinterSim(sim,
                                                 {"--snmp", "--community", "public", "--device-id",
                                                  "MFG:Halvern;MDL:LX-4200;CMD:PJL;", "--http-port", "80", "--bind-any",
                                                  "--web-user", "admin", "--web-password", "s3cret"},
                                                 host));
    const CString printer(host->IPv4().c_str());
    struct Case {
        const wchar_t* iotype;
        CString address;
        const wchar_t* password;
        int expected;
    };
    const Case cases[] = {
        {L"Local", L"USB001", L"wrong", 1},
        {L"Network", printer, L"s3cret", 1},
        {L"Network", printer, L"wrong", 0},
        {L"Network", L"", L"s3cret", 0},
    };
    // Each case is run under both checking modes with the same login id.
    for (int mode : {3, 4}) {
        searcher->m_nDialogMode = mode;
        searcher->m_strLoginId = L"admin";
        for (const Case& c : cases) {
            searcher->m_strLoginPassword = c.password;
            PrinterInfo record;
            record.iotype = c.iotype;
            record.ipaddress = c.address;
            // The streamed mode, address and password name the failing case in the output.
            EXPECT_EQ(searcher->CheckLoginState(&record), c.expected)
                << mode << " " << Narrow(c.address.GetString()) << " " << Narrow(c.password);
        }
    }
    // The other modes ask no printer: a wrong login is never tried.
    for (int mode : {1, 2, 5}) {
        searcher->m_nDialogMode = mode;
        searcher->m_strLoginPassword = L"wrong";
        PrinterInfo record;
        record.iotype = L"Network";
        record.ipaddress = printer;
        EXPECT_EQ(searcher->CheckLoginState(&record), 1) << mode;
    }
}

// With nothing on port 80, IsLoginRequired reports no login and CheckLogin fails, for the loopback
// address and for an empty one alike; each failure raises one event.
TEST_F(WebLogin, NothingListeningNeedsNoLoginAndTakesNone)
{
    EXPECT_EQ(searcher->IsLoginRequired(kPrinter, 0), 0);
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"admin", L"s3cret", 0), 0);
    EXPECT_EQ(searcher->CheckLogin(L"", L"admin", L"s3cret", 0), 0);
    EXPECT_EQ(log.events.size(), 2u);
    // While a search runs a failure is not told.
    searcher->m_bSearchRunning = 1;
    // Still returns 0, but log.events stays at 2 because m_bSearchRunning holds the event back.
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"admin", L"s3cret", 0), 0);
    EXPECT_EQ(log.events.size(), 2u);
}

// The call must fail only after waiting out its time-out, between 9 and 15 seconds here: neither
// at once nor never.
TEST_F(WebLogin, APrinterThatNeverAnswersCostsTheTimeOutOnly)
{
    // Connections are accepted by the system and never answered.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes the handshake for queued connections without accept, so the client
    // connects and then waits for an HTTP answer that never comes.
    ASSERT_EQ(listen(listener, 4), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(searcher->CheckLogin(kPrinter, L"admin", L"s3cret", 0), 0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(seconds.count(), 9);
    EXPECT_LE(seconds.count(), 15);
    close(listener);
}

// GetPrinterDeviceID gives the extended identity only for the Network record whose command set
// lists EXT. Its CM3E00 selects the solution page, where each sim answers 401 through its --answer
// option; the plain page needs no login.
TEST_F(WebLogin, AnExtendedIdentityWithCM3E00PointsToTheSolutionPage)
{
    TestNetwork network;
    std::string why;
    std::vector<std::unique_ptr<ChildProcess>> sims;
    std::vector<std::string> addresses;
    // The first printer reports its extended identity, the second's command set lacks EXT.
    for (const char* commands : {"PJL,EXT", "PJL"}) {
        TestHost* host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        sims.push_back(std::make_unique<ChildProcess>());
        ASSERT_TRUE(tessel::harness::StartPrinterSim(*sims.back(),
                                                     {"--snmp", "--community", "public", "--device-id",
                                                      std::string("MFG:Halvern;MDL:LX-4200;CMD:") + commands + ";",
                                                      "--ext-device-id", "EXT;CM3E00;V2;", "--http-port", "80",
                                                      "--bind-any", "--answer", "/solution/FileDownload.cgi=401"},
                                                     host));
        addresses.push_back(host->IPv4());
    }
    PrinterInfo first;
    first.iotype = L"Network";
    first.ipaddress = CString(addresses[0].c_str());
    PrinterInfo second = first;
    second.ipaddress = CString(addresses[1].c_str());
    const CString identity = searcher->GetPrinterDeviceID(first);
    EXPECT_EQ(identity, L"EXT;CM3E00;V2;");
    EXPECT_TRUE(searcher->GetPrinterDeviceID(second).IsEmpty());
    // Here solution is 1 because the identity holds CM3E00, and 1 sends the probe to
    // /solution/FileDownload.cgi.
    const int solution = identity.Find(L"CM3E00") >= 0 ? 1 : 0;
    EXPECT_EQ(searcher->IsLoginRequired(first.ipaddress, solution), 1);
    EXPECT_EQ(searcher->IsLoginRequired(second.ipaddress, 0), 0);
    // Neither a USB nor a network device: no identity.
    PrinterInfo other = first;
    // The iotype match is case-sensitive, so lowercase "network" is treated as neither kind.
    other.iotype = L"network";
    EXPECT_TRUE(searcher->GetPrinterDeviceID(other).IsEmpty());
}

// A USB printer's identity comes over its printing interface.
class UsbIdentity : public ScoutDlgHost {
protected:
    // The bus is installed as the platform USB bus before any search runs. TearDown removes it
    // before the base class checks handles.
    void SetUp() override
    {
        ScoutDlgHost::SetUp();
        hub = bus->AddRootHub(2);
        tessel::platform::usb::InstallBus(bus);
    }
    void TearDown() override
    {
        tessel::platform::usb::InstallBus(nullptr);
        ScoutDlgHost::TearDown();
    }
    std::shared_ptr<tessel::platform::usb::Bus> bus = std::make_shared<tessel::platform::usb::Bus>();
    tessel::platform::usb::NodeId hub = 0;
};

TEST_F(UsbIdentity, TheExtendedIdentityOnlyWhenTheCommandSetListsEXT)
{
    using tessel::sim::PrinterModel;
    using tessel::sim::PrinterUsbFace;
    struct Case {
        const char* deviceId;
        const wchar_t* identity;
    };
    // The query drops the device ID's last byte, so the command set is not the last field here.
    const Case cases[] = {{"MFG:Halvern;CMD:PJL,EXT;MDL:LX-4200;", L"EXT;CM3E00;"},
                          {"MFG:Halvern;CMD:PJL;EXT:1;MDL:LX-4200;", L""},
                          {"MFG:Halvern;MDL:LX-4200;CMD:PJL,EXT;", L""}};
    HGLOBAL out = nullptr;
    CBrisk2_SearcherDlg searcher(nullptr, "EN", &out, nullptr, nullptr, nullptr, nullptr);
    for (const Case& c : cases) {
        PrinterModel::Identity identity;
        identity.deviceId = c.deviceId;
        auto face = std::make_shared<PrinterUsbFace>(std::make_shared<PrinterModel>(identity));
        // Every case offers the same answer to vendor request 0xE0, ending in a zero byte, so only
        // the device ID decides whether it is reported.
        face->SetVendorAnswer(0xE0, 0x0100, 0, {'E', 'X', 'T', ';', 'C', 'M', '3', 'E', '0', '0', ';', 0});
        // The printer goes into port 1 of the hub. It is unplugged at the end of each pass, so the
        // next search finds exactly one printer.
        const tessel::platform::usb::NodeId node = bus->Plug(hub, 1, face);
        ASSERT_NE(node, 0u);
        // The record as the USB search reports it.
        HFWrapper wrapper;
        std::vector<HalvernFramework::Common::USB::SUSBDeviceInfo> usb;
        wrapper.SearchAllUSBPrinters(&usb);
        ASSERT_EQ(usb.size(), 1u);
        const PrinterInfo record = wrapper.GetPrinterInfo(usb[0]);
        EXPECT_EQ(record.iotype, L"Local");
        // Only the first case yields the vendor answer. The other two give an empty identity: a
        // separate EXT field does not count, and neither does a command set at the end of the ID.
        EXPECT_EQ(searcher.GetPrinterDeviceID(record), c.identity) << c.deviceId;
        bus->Unplug(node);
    }
}

}  // namespace
}  // namespace scout_test
