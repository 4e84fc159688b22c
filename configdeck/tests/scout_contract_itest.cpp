// What ConfigDeck writes is what ScoutDlg reads: in a network of the test's
// own, printer-sim serves an SNMPv3 user (SHA, DES) and no community the
// search could guess; ConfigDeck's page stores that user, typed in as a
// person would, and ScoutDlg's GetMultiDeviceInformation (option document
// naming the vendor, ports document naming the printer's address) finds the
// printer through the stored record. With a wrong password stored it finds
// nothing. Each search runs in a process of its own, as ScoutDlg's host is
// another program: net-snmp keeps the keys of a user name for the process,
// so a process that has searched once goes on with the first password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "scout/service/ScoutDlg.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "support/ConfigDeckHost.h"
#include "tessel/ui.h"
#include "win/globalmem.h"
#include "win/input.h"
#include "win/module.h"

using namespace tessel::platform;

namespace configdeck_test {
namespace {

// The search's process: ScoutDlg loaded by name, the device list of the
// address in CONFIGDECK_SEARCH_ADDRESS told to the parent as one line.
int SearchMode()
{
    const char* address = std::getenv("CONFIGDECK_SEARCH_ADDRESS");
    HMODULE scout = LoadLibraryW(L"ScoutDlg.dll");
    if (!scout || !address)
        return 1;
    auto get = reinterpret_cast<GetMultiDeviceInformation_FN>(
        reinterpret_cast<void (*)()>(GetProcAddress(scout, "GetMultiDeviceInformation")));
    auto release =
        reinterpret_cast<FreeDeviceList_FN>(reinterpret_cast<void (*)()>(GetProcAddress(scout, "FreeDeviceList")));
    const std::string narrow(address);
    const std::wstring ports = L"<ports><port>" + std::wstring(narrow.begin(), narrow.end()) + L"</port></ports>";
    HGLOBAL out = nullptr;
    const int result = get(ports.c_str(), L"<option><vendor>Halvern</vendor></option>", &out, nullptr, 0);
    std::wstring text = out ? static_cast<const wchar_t*>(out) : L"";
    if (out)
        release(&out);
    std::string line = "result " + std::to_string(result) + " ";
    for (wchar_t c : text)
        line += c == L'\n' || c == L'\r' ? ' ' : static_cast<char>(c < 0x80 ? c : '?');
    tessel::harness::TellParent(line);
    return 0;
}

const bool kSearchMode = tessel::harness::RegisterChildMode("scoutdlg-search", SearchMode);

class ScoutReadsConfigDeck : public ConfigDeckHost {
protected:
    void SetUp() override
    {
        std::string why;
        if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
            GTEST_SKIP() << why;
        ConfigDeckHost::SetUp();
        host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        ASSERT_TRUE(tessel::harness::StartPrinterSim(
            sim, {"--snmp", "--community", "unguessable", "--v3-user", "deckuser:SHA:deckAuth1:DES:deckPriv1"}, host));
    }

    // ConfigDeck's SNMP page with SNMPv3, the user and the passwords typed in.
    void StoreWithTheSheet(const std::wstring& authPassword)
    {
        Then([] { Click(9019); });
        Then([] { TypeInto(9020, L"deckuser"); });
        Then([=] { TypeInto(9021, authPassword); });
        Then([] { TypeInto(9024, L"deckPriv1"); });
        Then([] {
            SetFocus(Item(9023));
            InjectKeyPress(VK_DOWN);  // SHA
        });
        Then([] { Click(9040); });
        const std::string options = OptionDocument({{"dialogmode", "6"}, {"vendor", "Halvern"}});
        EXPECT_EQ(Show("EN", options.c_str()), 0);
        EXPECT_EQ(RecordNumber(L"SNMP"), 3);
    }

    // ScoutDlg's device list of the printer's address, from a process of
    // its own on the test's registry.
    std::string Search()
    {
        tessel::harness::ChildProcess search("scoutdlg-search",
                                             {registry->Environment(), "CONFIGDECK_SEARCH_ADDRESS=" + host->IPv4()});
        const std::string line = search.Hear();
        EXPECT_EQ(search.Wait(60000), 0);
        EXPECT_EQ(line.rfind("result 0 ", 0), 0u) << line;
        return line;
    }

    tessel::harness::TestNetwork network;
    tessel::harness::TestHost* host = nullptr;
    tessel::harness::ChildProcess sim;
};

TEST_F(ScoutReadsConfigDeck, TheStoredUserFindsThePrinterAndAWrongPasswordDoesNot)
{
    StoreWithTheSheet(L"deckAuth1");
    const std::string found = Search();
    EXPECT_NE(found.find("<ipaddress>" + host->IPv4() + "</ipaddress>"), std::string::npos) << found;

    StoreWithTheSheet(L"wrongAuth1");
    const std::string missed = Search();
    EXPECT_EQ(missed.find(host->IPv4()), std::string::npos) << missed;
}

}  // namespace
}  // namespace configdeck_test
